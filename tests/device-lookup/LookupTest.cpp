// Device lookup over a test database: identifiers, properties, ambiguous and
// missing names, debug-session settings, a framework that does not start
// and a machine without the system configuration.
#include <gtest/gtest.h>

#include <string>

#include "Diagnostics.h"
#include "TestDatabase.h"
#include "conversion/RemoteErrorConverter.h"
#include "errors/Exception.h"
#include "session/SystemAPIDeviceInformationRetriever.h"
#include "support/DescriptionItems.h"

namespace hsdig {
namespace {

using test::describe;

// Each device maps property ids to values. "Twin" and "twin" differ only in case. Shadow has
// 0x1024000 set to 0. NoParts, NoValue and BadFlag each lack or misuse one property the lookup
// needs. The Debug entries feed the debug-settings test.
const char* const kDatabase = R"json({"devices": [
  {"name": "Dev1", "properties": {"0x1024000": 1,
    "0x1022000": {"identifier": "00112233445566778899aabbccddeeff"},
    "0x103E000": 4096, "0x1007000": 9, "0x1009000": 1}},
  {"name": "Twin", "properties": {"0x1024000": 1, "0x1022000": {"identifier": "01000000000000000000000000000000"},
    "0x103E000": 1, "0x1007000": 1}},
  {"name": "twin", "properties": {"0x1024000": 1, "0x1022000": {"identifier": "02000000000000000000000000000000"},
    "0x103E000": 2, "0x1007000": 2, "0x12000000": 5}},
  {"name": "Built", "properties": {"0x1024000": 1, "0x1002000": 1, "0x1018000": 67305985,
    "0x1019000": 134678021, "0x101A000": 218893066, "0x1005000": 77, "0x1007000": 3,
    "0x1009000": 0}},
  {"name": "ZeroId", "properties": {"0x1024000": 1,
    "0x1022000": {"identifier": "00000000-0000-0000-0000-000000000000"},
    "0x1002000": 1, "0x1018000": 1, "0x1019000": 2, "0x101A000": 3, "0x103E000": 5, "0x1007000": 4}},
  {"name": "NoParts", "properties": {"0x1024000": 1, "0x1002000": 2, "0x103E000": 5, "0x1007000": 4}},
  {"name": "NoValue", "properties": {"0x1024000": 1, "0x1022000": {"identifier": "0f000000000000000000000000000000"},
    "0x103E000": 5}},
  {"name": "BadFlag", "properties": {"0x1024000": 1, "0x1022000": {"identifier": "0f000000000000000000000000000000"},
    "0x103E000": 5, "0x1007000": 1, "0x1009000": "yes"}},
  {"name": "Shadow", "properties": {"0x1024000": 0, "0x103E000": 5}},
  {"name": "DebugOn", "properties": {"0x1024000": 1, "0x10001000": true, "0x10002000": 1, "0x10003000": true}},
  {"name": "DebugOn2", "properties": {"0x1024000": 1, "0x10001000": true, "0x10002000": 1, "0x10003000": true}},
  {"name": "DebugOnly", "properties": {"0x1024000": 1, "0x10001000": true, "0x10002000": 2}},
  {"name": "DebugOff", "properties": {"0x1024000": 1, "0x10001000": false, "0x10002000": 1}},
  {"name": "DebugNone", "properties": {"0x1024000": 1}}
]})json";

// Members are built in declaration order, so the test database exists before the loader and is
// destroyed after it.
class DeviceLookup : public ::testing::Test {
 protected:
  test::TestDatabase database_{kDatabase};
  SysAPIFrameworkLoader loader_;

  // Builds a new retriever around the fixture's single loader for each call.
  DeviceInformation lookup(const std::string& name, Status& status) {
    return SystemAPIDeviceInformationRetriever(loader_).getDeviceInformation(name, status);
  }
};

TEST_F(DeviceLookup, ReadsIdentifierAndProperties) {
  struct Case {
    const char* name;
    DeviceIdentifier identifier;
    uint32_t number;
    bool flag;
    uint32_t value;
  };
  // The expected values are read off kDatabase. `number` is 0x103E000, or 0x1005000 for Built,
  // which lacks it. `flag` is 0x1009000 and is false when absent. `value` is 0x1007000. "dev1"
  // finds Dev1, so name matching ignores case.
  const Case cases[] = {
      {"Dev1",
       {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee,
        0xff},
       4096,
       true,
       9},
      {"dev1",
       {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee,
        0xff},
       4096,
       true,
       9},
      // Built from its parts: bytes 8, 9, 14 and 15 stay zero.
      {"Built",
       {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0, 0, 0x0a, 0x0b, 0x0c, 0x0d, 0, 0},
       77,
       false,
       3},
      {"ZeroId", {1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0}, 5, false, 4},
      // Of two records the one with the larger 0x12000000 stays.
      {"TWIN", {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Status status;
    const DeviceInformation info = lookup(c.name, status);
    ASSERT_EQ(status.code(), 0) << describe(status);
    EXPECT_EQ(info.identifier, c.identifier);
    EXPECT_EQ(info.number, c.number);
    EXPECT_EQ(info.flag, c.flag);
    EXPECT_EQ(info.value, c.value);
  }
  // By now every bag and collection from the lookups has been released. The only live object left
  // is the framework the loader holds.
  EXPECT_EQ(cvsysLiveObjects(), 1) << "only the loader's framework stays";
}

TEST_F(DeviceLookup, FailuresGiveTheirStatusAndAllZeroInformation) {
  struct Case {
    const char* name;
    int32_t code;
    const char* expected;
  };
  // Each case gives the code and the description items, joined by " | ". Shadow, with 0x1024000 at
  // 0, is reported exactly like the name that does not exist. NoParts, NoValue and BadFlag give
  // codes with no description items.
  const Case cases[] = {
      {"Nowhere", int32_t(0xBFFA0060),
       "usage:kUsageTypeInvalidIdentifier=Nowhere | elaboration:Original error: -2147220619"},
      {"Shadow", int32_t(0xBFFA0060),
       "usage:kUsageTypeInvalidIdentifier=Shadow | elaboration:Original error: -2147220619"},
      {"NoParts", -52003, ""},
      {"NoValue", int32_t(0x80040371), ""},
      {"BadFlag", int32_t(0x80040372), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Status status;
    const DeviceInformation info = lookup(c.name, status);
    EXPECT_EQ(status.code(), c.code);
    EXPECT_EQ(describe(status), c.expected);
    // Whatever the failure, the returned information stays all zero.
    EXPECT_EQ(info.identifier, DeviceIdentifier{});
    EXPECT_EQ(info.number, 0u);
    EXPECT_EQ(info.value, 0u);
  }
  Status status;
  lookup("Nowhere", status);
  // render builds the caller's text from the status. Language 0 gives the English key for the
  // usage item and language 2 the German one.
  const std::string english = RemoteErrorConverter::render(status, 0);
  EXPECT_NE(english.find("Invalid identifier: Nowhere"), std::string::npos) << english;
  EXPECT_NE(english.find("Original error: -2147220619"), std::string::npos) << english;
  const std::string german = RemoteErrorConverter::render(status, 2);
  EXPECT_NE(german.find("Ungültiger Bezeichner: Nowhere"), std::string::npos) << german;
}

TEST_F(DeviceLookup, FindBagAnswersExactlyOneMatch) {
  // findBag returns true with the bag for one match and false for none. getBag throws when nothing
  // matches.
  SysAPIPropertyBagRetriever retriever(loader_);
  std::unique_ptr<SystemAPIHelperInterface> bag;
  EXPECT_TRUE(retriever.findBag("Dev1", bag));
  ASSERT_TRUE(bag);
  uint32_t number = 0;
  EXPECT_EQ(bag->getUInt32(0x103E000, number), 0);
  EXPECT_EQ(number, 4096u);
  EXPECT_FALSE(retriever.findBag("Nowhere", bag));
  // "Twin" and "twin" both match. findBag throws 0xBFFA9175 naming the requested device, whereas
  // getDeviceInformation above settles the same pair by keeping one record.
  try {
    retriever.findBag("Twin", bag);
    ADD_FAILURE() << "an ambiguous name was accepted";
  } catch (const Exception& failure) {
    EXPECT_EQ(failure.status().code(), int32_t(0xBFFA9175));
    EXPECT_EQ(describe(failure.status()), "usage:kUsageTypeRequestedDeviceName=Twin");
    const std::string text = RemoteErrorConverter::render(failure.status(), 0);
    EXPECT_NE(text.find("Requested device name: Twin"), std::string::npos) << text;
  }
  try {
    retriever.getBag("Nowhere");
    ADD_FAILURE() << "a missing device was found";
  } catch (const Exception& failure) {
    EXPECT_EQ(failure.status().code(), int32_t(0xBFFA0060));
    EXPECT_EQ(describe(failure.status()), "usage:kUsageTypeInvalidIdentifier=Nowhere");
  }
}

TEST_F(DeviceLookup, DebugSessionSettingsMustAgree) {
  SysAPIPropertyBagRetriever retriever(loader_);
  struct Case {
    std::vector<std::string> devices;
    DebugSessionSettings expected;
  };
  // Each case lists devices and the expected settings. A device without the settings counts as all
  // false, so DebugNone agrees with DebugOff, and an empty list gives all false.
  const Case cases[] = {
      {{"DebugOn", "DebugOn2"}, {true, true, true}},
      {{"DebugOnly"}, {true, false, false}},
      {{"DebugOff", "DebugNone"}, {false, false, false}},
      {{}, {false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.devices.empty() ? "none" : c.devices.front());
    EXPECT_EQ(getDebugSessionSettings(c.devices, retriever), c.expected);
  }
  try {
    // DebugOff differs from the DebugOn pair, so the call throws 0xBFFA8BF0 with one device item
    // per differing setting. The items come out with DebugOff before DebugOn, not in request
    // order.
    getDebugSessionSettings({"DebugOn", "DebugOn2", "DebugOff"}, retriever);
    ADD_FAILURE() << "differing settings were accepted";
  } catch (const Exception& failure) {
    EXPECT_EQ(failure.status().code(), int32_t(0xBFFA8BF0));
    EXPECT_EQ(describe(failure.status()),
              "usage:kUsageTypeDevice=DebugOff | usage:kUsageTypeDevice=DebugOn");
    // Language 1 renders the device key in French.
    const std::string text = RemoteErrorConverter::render(failure.status(), 1);
    EXPECT_NE(text.find("Périphérique: DebugOff"), std::string::npos) << text;
  }
}

TEST(DeviceLookupWithoutFramework, AFrameworkThatDoesNotStartGivesItsPreparedStatus) {
  // The only device has a number for its name. This database makes cvsysInstantiateFramework3
  // fail, so the loader never gets a framework.
  test::TestDatabase database("{\"devices\": [\n  {\"name\": 5}\n]}");
  SysAPIFrameworkLoader loader;
  // Two attempts over one loader: each must report -52003 with the same description, naming the
  // failed API and its code.
  for (int attempt = 0; attempt < 2; ++attempt) {
    Status status;
    SystemAPIDeviceInformationRetriever(loader).getDeviceInformation("Dev1", status);
    EXPECT_EQ(status.code(), -52003);
    const auto& document = status.description();
    ASSERT_TRUE(document.HasMember("translator_info"));
    EXPECT_EQ(document["translator_info"]["version"].GetInt(), 1);
    EXPECT_FALSE(document["translator_info"]["is_debug"].GetBool());
    EXPECT_TRUE(document["translator_info"]["ordered_data"].IsArray());
    ASSERT_TRUE(document.HasMember("internal_error"));
    EXPECT_STREQ(document["internal_error"][0]["api"].GetString(), "cvsysInstantiateFramework3");
    EXPECT_EQ(document["internal_error"][0]["code"].GetInt64(), int32_t(0x80040374));
    EXPECT_NE(RemoteErrorConverter::render(status, 0).find("An internal error occurred."),
              std::string::npos);
  }
  // A framework that fails to start is not counted as a missing library.
  EXPECT_FALSE(loader.libraryMissing());
}

TEST(DeviceLookupWithoutFramework, WithoutTheLibraryNothingIsFound) {
  // The library name cannot be loaded. The lookup then reports the device as not found, with the
  // same first items as an unknown name.
  SysAPIFrameworkLoader loader("libcvsysapi-not-installed.so");
  Status status;
  const DeviceInformation info =
      SystemAPIDeviceInformationRetriever(loader).getDeviceInformation("Dev1", status);
  EXPECT_EQ(status.code(), int32_t(0xBFFA0060));
  const auto items = test::descriptionItems(status);
  ASSERT_GE(items.size(), 2u);
  EXPECT_EQ(items[0].usage, "kUsageTypeInvalidIdentifier");
  EXPECT_EQ(items[0].value, "Dev1");
  EXPECT_EQ(items[1].usage, "Original error: -2147220619");
  EXPECT_EQ(info.identifier, DeviceIdentifier{});
  EXPECT_TRUE(loader.libraryMissing());
  // loadFailure keeps the reason, and that reason names the library that could not be loaded.
  EXPECT_NE(loader.loadFailure().find("libcvsysapi-not-installed.so"), std::string::npos);

  SysAPIPropertyBagRetriever retriever(loader);
  std::unique_ptr<SystemAPIHelperInterface> bag;
  // Without the library, findBag returns false instead of throwing.
  EXPECT_FALSE(retriever.findBag("Dev1", bag));
}

}  // namespace
}  // namespace hsdig
