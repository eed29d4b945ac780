// The Status replacement rule, its source locations, value semantics, and the
// exceptions that carry a Status or a driver code.
#include <gtest/gtest.h>

#include <cstring>

#include "errors/Exception.h"
#include "errors/Status.h"

namespace hsdig {
namespace {

// In the cases below, the two positive constants act as warnings and the two negative ones as
// errors; zero is success.
constexpr int32_t kWarning = 0x3FFA4001;
constexpr int32_t kOtherWarning = 0x3FFA4002;
constexpr int32_t kError = -1074097790;
constexpr int32_t kOtherError = -52003;

// set returns whether the incoming code took the held one's place, and the static replaces gives
// the same answer from the two codes alone. A code replaces only one of lower rank (success, then
// warning, then error), so the first warning or error held stays.
TEST(Status, ReplacementRule) {
  struct Case {
    const char* name;
    int32_t held;
    int32_t incoming;
    bool replaced;
  };
  const Case cases[] = {
      {"success takes a warning", 0, kWarning, true},
      {"success takes an error", 0, kError, true},
      {"success ignores success", 0, 0, false},
      {"a warning gives way to an error", kWarning, kError, true},
      {"a warning keeps against another warning", kWarning, kOtherWarning, false},
      {"a warning keeps against success", kWarning, 0, false},
      {"an error is never replaced by an error", kError, kOtherError, false},
      {"an error is never replaced by a warning", kError, kWarning, false},
      {"an error is never cleared by success", kError, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Status s;
    // Putting held in place first: a zero held code leaves the Status at success.
    s.set(c.held);
    EXPECT_EQ(s.set(c.incoming), c.replaced);
    EXPECT_EQ(s.code(), c.replaced ? c.incoming : c.held);
    EXPECT_EQ(Status::replaces(c.held, c.incoming), c.replaced);
  }
}

// A set that replaces writes component, the file's base name and the caller's line into the
// description; a refused set leaves them as they were.
TEST(Status, RecordsTheSetterOnlyWhenItReplaces) {
  Status s;
  EXPECT_FALSE(s.hasDescription());
  // __LINE__ + 1 is the line of the set call below; the source location is taken at the caller.
  int firstLine = __LINE__ + 1;
  s.set(kWarning);
  ASSERT_TRUE(s.hasDescription());
  EXPECT_STREQ(s.description()["component"].GetString(), "hsdigRemote");
  EXPECT_STREQ(s.description()["file"].GetString(), "StatusTest.cpp");
  EXPECT_EQ(s.description()["line"].GetInt(), firstLine);

  s.set(kOtherWarning);  // refused: the location stays the first setter's
  EXPECT_EQ(s.description()["line"].GetInt(), firstLine);

  int errorLine = __LINE__ + 1;
  // An explicit location and expression text are passed, and the expression is stored as its own
  // member.
  s.set(kError, std::source_location::current(), "(driverCallReturnCode)");
  EXPECT_EQ(s.description()["line"].GetInt(), errorLine);
  EXPECT_STREQ(s.description()["expression"].GetString(), "(driverCallReturnCode)");
  // component, file, line and expression make four members, so the replacing set overwrote the
  // location members instead of adding copies.
  EXPECT_EQ(s.description().MemberCount(), 4u) << "members are replaced, not repeated";
}

// Copying duplicates the description, so a member added to b does not appear in a. A moved-from
// Status is left at code 0.
TEST(Status, CopiesAreDeepAndMovesLeaveSuccess) {
  Status a(kError);
  Status b = a;
  b.description().AddMember("extra", 1, b.description().GetAllocator());
  EXPECT_FALSE(a.description().HasMember("extra"));
  EXPECT_EQ(b.code(), kError);

  Status c;
  c = b;
  EXPECT_TRUE(c.description().HasMember("extra"));
  c = c;  // self-assignment keeps the value
  EXPECT_TRUE(c.description().HasMember("extra"));

  Status d = std::move(c);
  EXPECT_EQ(d.code(), kError);
  EXPECT_EQ(c.code(), 0);
  EXPECT_TRUE(d.description().HasMember("extra"));

  d.reset();
  EXPECT_EQ(d.code(), 0);
  EXPECT_FALSE(d.hasDescription());
  // After reset there is no description, and descriptionJson gives an empty string.
  EXPECT_EQ(d.descriptionJson(), "");
}

// setDescriptionJson accepts only a JSON object; for an array or unparsable text it returns false
// and keeps the previous description.
TEST(Status, DescriptionJsonRoundTrip) {
  Status s(kError);
  std::string json = s.descriptionJson();
  EXPECT_NE(json.find("\"component\":\"hsdigRemote\""), std::string::npos);
  Status t;
  EXPECT_TRUE(t.setDescriptionJson(json));
  EXPECT_EQ(t.descriptionJson(), json);
  EXPECT_FALSE(t.setDescriptionJson("[1,2]"));
  EXPECT_FALSE(t.setDescriptionJson("{\"unterminated\":"));
  EXPECT_EQ(t.descriptionJson(), json) << "a refused text leaves the description";
}

// Objects and arrays nested `levels` deep: an object holding arrays.
std::string nestedObject(int levels) {
  // For 3 levels this gives {"deep":[[]]}: the object plus two arrays.
  return "{\"deep\":" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
}

TEST(Status, SetDescriptionJsonRefusesNestingBeyond200Levels) {
  struct Case {
    const char* name;
    int levels;
    bool accepted;
  };
  const Case cases[] = {
      {"200 levels", 200, true},
      {"201 levels", 201, false},
      {"100000 levels (200 KB)", 100000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Status s;
    // The preset description lets a refused text be seen leaving it in place.
    ASSERT_TRUE(s.setDescriptionJson("{\"kept\":1}"));
    EXPECT_EQ(s.setDescriptionJson(nestedObject(c.levels)), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(s.descriptionJson(), nestedObject(c.levels));
    } else {
      EXPECT_EQ(s.descriptionJson(), "{\"kept\":1}") << "a refused text leaves the description";
    }
  }
}

// Exception(code) records the line where it is constructed, and what() contains the code as
// decimal text.
TEST(Exception, CarriesTheStatusWithItsThrowSite) {
  int line = 0;
  try {
    line = __LINE__ + 1;
    throw Exception(kOtherError);
  } catch (const ExceptionBase& e) {
    EXPECT_EQ(e.status().code(), kOtherError);
    EXPECT_EQ(e.status().description()["line"].GetInt(), line);
    EXPECT_NE(std::strstr(e.what(), "-52003"), nullptr);
  }
}

// An Exception made from a Status that already has a line keeps that line; one whose description
// lacks a line gets the construction site added beside the members already there.
TEST(Exception, FromAStatusKeepsItsDescriptionAndAddsAMissingThrowSite) {
  Status located(kError);
  int locatedLine = located.description()["line"].GetInt();
  Exception keeps(located);
  EXPECT_EQ(keeps.status().description()["line"].GetInt(), locatedLine);

  // A status whose description carries no location (replaced wholesale).
  Status withCode(kError);
  // Replaces the whole description, dropping file and line but keeping the code.
  withCode.setDescriptionJson("{\"translator\":\"mxlator_hsdig\"}");
  int line = __LINE__ + 1;
  Exception adds(withCode);
  EXPECT_EQ(adds.status().code(), kError);
  EXPECT_EQ(adds.status().description()["line"].GetInt(), line);
  EXPECT_STREQ(adds.status().description()["translator"].GetString(), "mxlator_hsdig");
}

// Of these three codes, only the negative error code throws.
TEST(Exception, ThrowIfErrorThrowsOnlyOnErrors) {
  EXPECT_NO_THROW(throwIfError(0));
  EXPECT_NO_THROW(throwIfError(kWarning));
  EXPECT_THROW(throwIfError(kError), Exception);
}

// HostErrorException copies the C string it is given, so later changes to the source do not reach
// it. A null pointer reads as empty text, and a copy owns a separate buffer.
TEST(HostErrorException, OwnsItsTextAndReadsAnAbsentTextAsEmpty) {
  std::string source = "overload on channel 0";
  HostErrorException e(kError, source.c_str());
  // Overwrites the source buffer in place, at the same length.
  source.assign(source.size(), 'x');
  EXPECT_EQ(e.text(), "overload on channel 0");
  EXPECT_STREQ(e.what(), "overload on channel 0");
  EXPECT_EQ(e.code(), kError);

  HostErrorException empty(kError, static_cast<const char*>(nullptr));
  EXPECT_EQ(empty.text(), "");

  HostErrorException copy = e;
  EXPECT_EQ(copy.text(), e.text());
  EXPECT_NE(copy.what(), e.what()) << "a copy owns its own text";
}

}  // namespace
}  // namespace hsdig
