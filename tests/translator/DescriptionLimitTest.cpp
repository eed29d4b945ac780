// Descriptions nested beyond the limit the translator's scripts read with:
// refused where they enter the translator, with a text that says so, before
// anything recurses over them.
#include <gtest/gtest.h>

#include <string>

#include "errors/ErrorDescription.h"
#include "errors/Status.h"
#include "errors/translator/TranslatorSession.h"

namespace hsdig::translator {
namespace {

constexpr int32_t kInvalidOption = static_cast<int32_t>(0xBFFA004C);

// A description whose member "deep" makes it `levels` deep (the description
// object is the first level). Its prefix is 37 bytes long, so the bracket
// that opens level 201 is at byte 236.
std::string describedAt(int levels) {
  return R"({"translator":"mxlator_hsdig","deep":)" + std::string(levels - 1, '[') +
         std::string(levels - 1, ']') + "}";
}

class DescriptionLimit : public testing::Test {
 protected:
  std::string staticText(int32_t code) { return session.staticDescription(code, 0); }
  TranslatorSession session{TranslatorOptions{"/nonexistent"}};
};

// The library refuses exactly what the scripts would refuse: 200 levels are
// rendered in one attempt, 201 are refused before the translator sees them,
// and so are 100000 (200 KB of brackets): a text, not a crash.
TEST_F(DescriptionLimit, TheLibraryRefusesWhatTheScriptsWouldRefuse) {
  const std::string why = "error description unreadable at byte 236: nested deeper than 200 levels";
  ASSERT_EQ(describedAt(100000).size(), 200036u);
  struct Case {
    const char* name;
    int levels;
    uint32_t flags;
    int attempts;
    bool complete;
    std::string text;
    std::string firstFailure;
  };
  const Case cases[] = {
      {"200 levels", 200, 0, 1, true, staticText(kInvalidOption), ""},
      {"201 levels", 201, 0, 1, false, "Error description not found\n\n" + why, why},
      {"100000 levels, fallbacks allowed: the code's text", 100000, kFlagPlain, 3, true,
       staticText(kInvalidOption), why},
      {"100000 levels, no fallbacks: what went wrong", 100000, 0, 1, false,
       "Error description not found\n\n" + why, why},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Translation t = session.render(kInvalidOption, describedAt(c.levels), 0, c.flags);
    EXPECT_EQ(t.attempts, c.attempts);
    EXPECT_EQ(t.complete, c.complete);
    EXPECT_EQ(t.text, c.text);
    EXPECT_EQ(t.firstFailure, c.firstFailure);
  }
}

// The entry point of the error conversion takes a Status, whose description
// may have been built in memory: it is checked before it is written out.
TEST_F(DescriptionLimit, StatusWithADescription100000LevelsDeepIsRefusedNotACrash) {
  Status status(kInvalidOption);
  description::prepare(status);
  auto& alloc = status.description().GetAllocator();
  rapidjson::Value deep(rapidjson::kArrayType);
  for (int level = 2; level < 100000; ++level) {
    rapidjson::Value outer(rapidjson::kArrayType);
    outer.PushBack(deep, alloc);
    deep = outer;
  }
  status.description().AddMember("deep", deep, alloc);
  struct Case {
    const char* name;
    uint32_t flags;
    std::string text;
  };
  const Case cases[] = {
      {"conversion flags: the code's text", kConversionFlags, staticText(kInvalidOption)},
      {"no fallbacks: what went wrong", 0,
       "Error description not found\n\nerror description nested deeper than 200 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    Status result;
    session.translate(status, 0, c.flags, text, result);
    EXPECT_EQ(result.code(), 0);
    EXPECT_EQ(text, c.text);
  }
}

}  // namespace
}  // namespace hsdig::translator
