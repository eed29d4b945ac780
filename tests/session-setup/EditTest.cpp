// Adding to and setting tags in the "DriverSetup" item of an option string,
// with the per-instrument "ResourceName" groups.
#include <gtest/gtest.h>

#include <string>

#include "conversion/RemoteErrorConverter.h"
#include "session/DriverSetupEdit.h"
#include "support/DescriptionItems.h"

namespace hsdig {
namespace {

using test::describe;

// Text is appended to an existing DriverSetup item after a ';'. When there is none,
// ",DriverSetup=" is added, with no leading comma when the options are empty. Empty text changes
// nothing. The item name matches regardless of case, and spacing is kept.
TEST(DriverSetupMerge, AddsTextToTheDriverSetupItem) {
  struct Case {
    const char* options;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"Simulate=1", "", "Simulate=1"},
      {"", "Language:fr", "DriverSetup=Language:fr"},
      {"Simulate=1", "Language:fr", "Simulate=1,DriverSetup=Language:fr"},
      {"Simulate=1, DriverSetup=Model:A", "Language:fr",
       "Simulate=1, DriverSetup=Model:A;Language:fr"},
      {"driversetup=", "Language:fr", "driversetup=Language:fr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    Status status;
    EXPECT_EQ(mergeDriverSetup(c.options, c.text, status), c.expected);
    EXPECT_EQ(status.code(), 0);
  }
}

TEST(DriverSetupMerge, AResultThatWouldNotParseIsRefused) {
  // Both results would not parse, so the original string is returned with a nonzero status.
  for (const char* text : {"Language:fr", "Model=x"}) {
    SCOPED_TRACE(text);
    Status status;
    EXPECT_EQ(mergeDriverSetup("DriverSetup=Language:de", text, status), "DriverSetup=Language:de");
    EXPECT_EQ(status.code(), int32_t(0xBFFA004A));
  }
}

// An existing tag is replaced in place, whatever its case, keeping the name as written, and its
// trailing ';' goes. With ResourceName groups, the tag is set in each group after that group's
// fields, and it is added where a group lacks it.
TEST(DriverSetupTag, SetsTheTagInEveryInstrumentGroup) {
  struct Case {
    const char* options;
    const char* expected;
  };
  const Case cases[] = {
      {"Simulate=1", "Simulate=1,DriverSetup=Language:fr"},
      {"DriverSetup=Model:A;language:de;", "DriverSetup=Model:A;language:fr"},
      {"DriverSetup=ResourceName:Dev1;Model:A;ResourceName:Dev2",
       "DriverSetup=ResourceName:Dev1;Model:A;Language:fr;ResourceName:Dev2;Language:fr"},
      {"DriverSetup=ResourceName:Dev1;Language:de;ResourceName:Dev2;Model:B",
       "DriverSetup=ResourceName:Dev1;Language:fr;ResourceName:Dev2;Model:B;Language:fr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    Status status;
    EXPECT_EQ(setDriverSetupTag(c.options, "Language", "fr", status), c.expected);
    EXPECT_EQ(status.code(), 0) << describe(status);
  }
}

// A field before the first ResourceName, a name repeated with only its case changed, and a field
// without ':' each leave the input as it was. Each gets its own code and description. Rendering
// with 0 and with 3 gives different texts; the English one is checked for a phrase and the other
// for the field name.
TEST(DriverSetupTag, MalformedGroupsFailWithTheirKind) {
  struct Case {
    const char* options;
    int32_t code;
    const char* expected;
    const char* english;
    const char* japanese;
  };
  const Case cases[] = {
      {"DriverSetup=Model:A;ResourceName:Dev1", int32_t(0xBFFA8CF0),
       "elaboration:kSidlNoResourceName | usage:kUsageTypeRequestedValue=Model",
       "is missing the ResourceName field", "ResourceName"},
      {"DriverSetup=ResourceName:Dev1;Model:A;resourcename:DEV1", int32_t(0xBFFA8CF0),
       "elaboration:kSidlRepeatedResourceName | usage:kUsageTypeRequestedValue=DEV1",
       "contains repeated resource names", "DriverSetup"},
      {"DriverSetup=ResourceName:Dev1;Model", int32_t(0xBFFA004C),
       "elaboration:kSidlSetupNotParsed | usage:kUsageTypeRequestedValue=Model", "cannot be parsed",
       "DriverSetup"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    Status status;
    EXPECT_EQ(setDriverSetupTag(c.options, "Language", "fr", status), c.options);
    EXPECT_EQ(status.code(), c.code);
    EXPECT_EQ(describe(status), c.expected);
    const std::string english = RemoteErrorConverter::render(status, 0);
    const std::string japanese = RemoteErrorConverter::render(status, 3);
    EXPECT_NE(english.find(c.english), std::string::npos) << english;
    EXPECT_NE(japanese.find(c.japanese), std::string::npos) << japanese;
    EXPECT_NE(japanese, english);
  }
}

TEST(DriverSetupTag, RefusesTagsAndValuesThatWouldBreakTheGrammar) {
  // A ';' in the tag, an '=' in the value, an empty tag and a blank value are each refused with
  // the same code as a setup that cannot be parsed, and the input is returned unchanged.
  for (const auto& [tag, value] : {std::pair{"Lang;uage", "fr"}, std::pair{"Language", "f=r"},
                                   std::pair{"", "fr"}, std::pair{"Language", " "}}) {
    SCOPED_TRACE(std::string(tag) + "/" + value);
    Status status;
    EXPECT_EQ(setDriverSetupTag("Simulate=1", tag, value, status), "Simulate=1");
    EXPECT_EQ(status.code(), int32_t(0xBFFA004C));
  }
}

}  // namespace
}  // namespace hsdig
