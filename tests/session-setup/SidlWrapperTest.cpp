// The specific-driver initialization on the stand-in IVI engine: the
// session's language from the driver setup, stored in the session.
#include <gtest/gtest.h>

#include <string>

#include "conversion/RemoteErrorConverter.h"
#include "errors/Exception.h"
#include "session/IviWrapper.h"
#include "session/SidlWrapper.h"
#include "support/DescriptionItems.h"

namespace hsdig {
namespace {

using test::describe;

// The supported-language list ends at kLanguageListEnd; it holds 0, 1 and 2, which the cases below
// settle on for English, French and German.
constexpr uint32_t kEnglishFrenchGerman[] = {0, 1, 2, kLanguageListEnd};

struct Outcome {
  Status status;
  SpecificDriverResult result;
  // Goes in as the requested language and comes back as the language specificDriverInitialize
  // settled on.
  uint32_t language;
};

Outcome initialize(const char* options, uint32_t requested,
                   const uint32_t* supported = kEnglishFrenchGerman) {
  Outcome outcome{{}, {}, requested};
  // Each call goes through the one process-wide wrapper and creates a session for resource
  // "PXI1Slot3".
  outcome.status = SidlWrapperSingleton::get().specificDriverInitialize(
      "hsdig", "PXI1Slot3", options, outcome.result, outcome.language, supported);
  return outcome;
}

ViInt32 storedLanguage(ViSession session) {
  IviWrapper wrapper(session);
  // The -1 start shows when the attribute read wrote nothing.
  ViInt32 value = -1;
  wrapper.getAttributeViInt32("", kLanguageAttribute, 0, &value);
  return value;
}

TEST(SpecificDriverInitialization, SettlesAndStoresTheSessionsLanguage) {
  struct Case {
    const char* options;
    uint32_t requested;
    uint32_t expected;
  };
  // A Language tag naming a supported language wins over the request, in any case: "fr" gives 1
  // and "DE" gives 2. Without the tag the request stands if it is in the supported list; 4 and 99
  // are not, so they fall back to 0.
  const Case cases[] = {
      {"Simulate=1, DriverSetup=Model:HSD-1; Language:fr", 0, 1},
      {"Simulate=1, DriverSetup=language:DE", 1, 2},
      {"Simulate=1", 2, 2},
      {"Simulate=1", 4, 0},   // Korean is not supported: English
      {"Simulate=1", 99, 0},  // beyond "none": English
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    Outcome outcome = initialize(c.options, c.requested);
    ASSERT_EQ(outcome.status.code(), 0) << describe(outcome.status);
    EXPECT_EQ(outcome.language, c.expected);
    EXPECT_EQ(outcome.result.newResourceName, "PXI1Slot3");
    ASSERT_NE(outcome.result.session, 0u);
    EXPECT_EQ(storedLanguage(outcome.result.session), ViInt32(c.expected));
    // Disposing each session keeps the cases independent.
    IviWrapper(outcome.result.session).dispose(1);
  }
}

TEST(SpecificDriverInitialization, InvalidLanguagesFailAndLeaveNoSession) {
  struct Case {
    const char* options;
    const char* expected;
  };
  const Case cases[] = {
      {"Simulate=1, DriverSetup=Language:ko",
       "elaboration:kSidlInvalidLanguage | usage:kUsageTypeRequestedValue=Korean"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    Outcome outcome = initialize(c.options, 0);
    EXPECT_EQ(outcome.status.code(), int32_t(0xBFFA004C));
    EXPECT_EQ(describe(outcome.status), c.expected);
    EXPECT_NE(RemoteErrorConverter::render(outcome.status, 0)
                  .find("The language specified in DriverSetup is invalid."),
              std::string::npos);
    EXPECT_NE(
        RemoteErrorConverter::render(outcome.status, 5).find("DriverSetup 中指定的语言无效。"),
        std::string::npos);
    EXPECT_EQ(outcome.result.session, 0u);
    EXPECT_EQ(outcome.language, 0u);
    // The failure is left in the thread's error information.
    ViStatus primary = 0;
    // Session 0 reads the thread's error information; the clear after it keeps the error from
    // reaching the next case.
    IviWrapper(0).getAttributeViInt32(nullptr, IVI_ATTR_PRIMARY_ERROR, 0, &primary, 1);
    EXPECT_EQ(primary, int32_t(0xBFFA004C));
    IviWrapper(0).clearErrorInfo(1);
  }
}

// A language name that is none of the six keeps the language asked for.
TEST(SpecificDriverInitialization, AnUnknownLanguageNameKeepsTheRequestedOne) {
  // With the unrecognised "xx", the requested 2 is stored unchanged.
  Outcome outcome = initialize("Simulate=1, DriverSetup=Language:xx", 2);
  ASSERT_EQ(outcome.status.code(), 0);
  EXPECT_EQ(outcome.language, 2u);
  EXPECT_EQ(storedLanguage(outcome.result.session), 2);
  IviWrapper(outcome.result.session).dispose(1);
}

TEST(SpecificDriverInitialization, MalformedDriverSetupEndsTheCall) {
  // The repeated tag ends the call before any session is created.
  Outcome outcome = initialize("Simulate=1, DriverSetup=Language:fr;Language:de", 0);
  EXPECT_EQ(outcome.status.code(), int32_t(0xBFFA004C));
  EXPECT_EQ(describe(outcome.status),
            "elaboration:kSidlRepeatedTag | usage:kUsageTypeRequestedValue=Language");
  EXPECT_EQ(outcome.result.session, 0u);
}

}  // namespace
}  // namespace hsdig
