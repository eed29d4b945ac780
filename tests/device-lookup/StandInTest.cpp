// The stand-in system configuration itself: its default database, its
// objects and their references, and malformed database files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "Diagnostics.h"
#include "TestDatabase.h"
#include "sysconfig/SystemConfiguration.h"

namespace hsdig {
namespace {

// Copies the text left by the last failing cvsys call into a 512-byte buffer. It is used to show
// why instantiation failed.
std::string lastError() {
  char buffer[512];
  cvsysLastError(buffer, sizeof buffer);
  return buffer;
}

// Bags of a search by name, in database order.
struct Search {
  // The search result. `results` stays null unless the search fills it, and a filled collection
  // must be released by the caller.
  cvsysStatus status;
  cvsysPropertyBagCollection* results = nullptr;
};

// Builds a filter with property 0x101F000 set to the name, searches the path with it, and releases
// the filter before returning.
Search search(cvsysFramework* framework, const char* name, const char* path = "//localhost/") {
  cvsysPropertyBag* filter = nullptr;
  EXPECT_EQ(framework->vtbl->createFilter(framework, &filter), CVSYS_OK);
  filter->vtbl->setString(filter, 0x101F000, name);
  Search found;
  found.status = framework->vtbl->search(framework, path, filter, CVSYS_SEARCH_ANY, &found.results);
  filter->vtbl->release(filter);
  return found;
}

TEST(SystemConfigurationStandIn, DefaultDatabaseListsTheSimulatedDigitizers) {
  // Saves and unsets CVSYSAPI_DATABASE so that the framework loads its default database. The
  // variable is put back at the end only if it was set before.
  const char* old = std::getenv("CVSYSAPI_DATABASE");
  const std::string saved = old ? old : "";
  unsetenv("CVSYSAPI_DATABASE");
  cvsysFramework* framework = nullptr;
  ASSERT_EQ(cvsysInstantiateFramework3(1, 0, 2, "", &framework), CVSYS_OK) << lastError();
  std::set<std::string> models;
  std::set<std::string> identifiers;
  // Each of Dev1 to Dev4 must match exactly one bag, and that bag must have property 0x1024000 set
  // to 1.
  for (const char* name : {"Dev1", "Dev2", "Dev3", "Dev4"}) {
    SCOPED_TRACE(name);
    Search found = search(framework, name);
    ASSERT_EQ(found.status, CVSYS_OK);
    ASSERT_EQ(found.results->vtbl->count(found.results), 1u);
    cvsysPropertyBag* bag = nullptr;
    ASSERT_EQ(found.results->vtbl->item(found.results, 0, &bag), CVSYS_OK);
    char model[32];
    EXPECT_EQ(bag->vtbl->getString(bag, 0x20000001, model, sizeof model, nullptr), CVSYS_OK);
    models.insert(model);
    uint8_t identifier[16];
    EXPECT_EQ(bag->vtbl->getIdentifier(bag, 0x1022000, identifier), CVSYS_OK);
    // The 16 raw bytes become a string so the set counts distinct identifiers. A size of 4 means
    // no two devices share one.
    identifiers.insert(std::string(reinterpret_cast<char*>(identifier), 16));
    uint32_t isDevice = 0;
    EXPECT_EQ(bag->vtbl->getUInt32(bag, 0x1024000, &isDevice), CVSYS_OK);
    EXPECT_EQ(isDevice, 1u);
    bag->vtbl->release(bag);
    found.results->vtbl->release(found.results);
  }
  // The models the simulated digitizer knows.
  EXPECT_EQ(models, (std::set<std::string>{"HSD-1", "HSD-2", "HSD-4", "HSD-8"}));
  EXPECT_EQ(identifiers.size(), 4u);
  framework->vtbl->release(framework);
  if (old) setenv("CVSYSAPI_DATABASE", saved.c_str(), 1);
}

TEST(SystemConfigurationStandIn, TypedReadsSearchesAndReferences) {
  // Device A holds one value of each kind for the typed getters. B has no properties.
  test::TestDatabase database(R"({"devices": [
    {"name": "A", "properties": {"0x1": 4294967295, "0x2": -1, "0x3": true, "0x4": "text", "0x5": 2.5}},
    {"name": "B", "properties": {}}]})");
  // The live-object count is taken before and compared at the end to show that every object made
  // here was released.
  const int32_t before = cvsysLiveObjects();
  cvsysFramework* framework = nullptr;
  ASSERT_EQ(cvsysInstantiateFramework3(1, 0, 2, "sys", &framework), CVSYS_OK) << lastError();
  // The framework was made with system "sys", so the default "//localhost/" path is refused as an
  // invalid argument.
  Search wrongPath = search(framework, "A");
  EXPECT_EQ(wrongPath.status, CVSYS_E_INVALID_ARGUMENT);
  EXPECT_EQ(search(framework, "nobody", "//localhost/sys").status, CVSYS_E_NOT_FOUND);
  // "a" finds "A", so matching ignores case. There is only one match, so index 1 is out of range.
  Search found = search(framework, "a", "//localhost/sys");
  ASSERT_EQ(found.status, CVSYS_OK);
  cvsysPropertyBag* bag = nullptr;
  ASSERT_EQ(found.results->vtbl->item(found.results, 0, &bag), CVSYS_OK);
  EXPECT_EQ(found.results->vtbl->item(found.results, 1, &bag), CVSYS_E_INVALID_ARGUMENT);
  found.results->vtbl->release(found.results);  // the bag keeps its own reference

  uint32_t u32 = 0;
  int64_t i64 = 0;
  int32_t flag = 0;
  double real = 0;
  size_t length = 0;
  char small[4];
  // 4294967295 reads as a UInt32 and as a double but not as a boolean. -1 is the wrong type for
  // getUInt32 but reads through getInt64. A missing id gives PROPERTY_MISSING, and a null out
  // pointer gives INVALID_ARGUMENT.
  EXPECT_EQ(bag->vtbl->getUInt32(bag, 0x1, &u32), CVSYS_OK);
  EXPECT_EQ(u32, 4294967295u);
  EXPECT_EQ(bag->vtbl->getUInt32(bag, 0x2, &u32), CVSYS_E_WRONG_TYPE);
  EXPECT_EQ(bag->vtbl->getInt64(bag, 0x2, &i64), CVSYS_OK);
  EXPECT_EQ(i64, -1);
  EXPECT_EQ(bag->vtbl->getBoolean(bag, 0x3, &flag), CVSYS_OK);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(bag->vtbl->getBoolean(bag, 0x1, &flag), CVSYS_E_WRONG_TYPE);
  // "text" needs 5 bytes with its terminator, but `small` has 4. The call fails and `length`
  // reports 4, the text's length without the terminator.
  EXPECT_EQ(bag->vtbl->getString(bag, 0x4, small, sizeof small, &length), CVSYS_E_BUFFER_TOO_SMALL);
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(bag->vtbl->getDouble(bag, 0x5, &real), CVSYS_OK);
  EXPECT_EQ(real, 2.5);
  EXPECT_EQ(bag->vtbl->getDouble(bag, 0x1, &real), CVSYS_OK);
  EXPECT_EQ(real, 4294967295.0);
  EXPECT_EQ(bag->vtbl->getUInt32(bag, 0x99, &u32), CVSYS_E_PROPERTY_MISSING);
  EXPECT_EQ(bag->vtbl->getUInt32(bag, 0x1, nullptr), CVSYS_E_INVALID_ARGUMENT);

  // After the collection's release the bag holds one reference. addRef raises it to 2, and two
  // releases bring it to 0.
  EXPECT_EQ(bag->vtbl->addRef(bag), 2u);
  EXPECT_EQ(bag->vtbl->release(bag), 1u);
  EXPECT_EQ(bag->vtbl->release(bag), 0u);
  cvsysPropertyBagCollection* collection = nullptr;
  // A newly created collection is empty.
  ASSERT_EQ(cvsysCreatePropertyBagCollection(&collection), CVSYS_OK);
  EXPECT_EQ(collection->vtbl->count(collection), 0u);
  collection->vtbl->release(collection);
  framework->vtbl->release(framework);
  EXPECT_EQ(cvsysLiveObjects(), before);
}

TEST(SystemConfigurationStandIn, MalformedDatabasesAreRefusedNamingFileAndLine) {
  struct Case {
    const char* content;
    int line;
    const char* reason;
  };
  // Each case gives the content, the line the message must name, and a phrase from the reason.
  // Parser messages mix with the database checks: only known members, ids as 32-bit numbers, no id
  // given twice, identifiers of 32 hex digits and no null values. The "given twice" case shows
  // that "0x1" and "1" count as the same id.
  const Case cases[] = {
      {"", 1, "The document is empty."},
      {"{\"devices\": [\n  {\"name\": \"A\",\n   \"properties\": {\"0x1\": 1,}}\n]}", 3,
       "Missing a name for object member."},
      {"[]", 1, "unexpected an array, expected the database object"},
      {"{\"devices\": [\n  5\n]}", 2, "unexpected a number, expected a device object"},
      {"{\"devices\": [], \"extra\": 1}", 1, "unknown member \"extra\""},
      {"{\"devices\": [\n{\"name\": \"A\", \"properties\": {\n\"Z1\": 1}}]}", 3,
       "property id \"Z1\" is not a 32-bit number"},
      {"{\"devices\": [\n{\"properties\": {\"0x100000000\": 1}}]}", 2,
       "property id \"0x100000000\" is not a 32-bit number"},
      {"{\"devices\": [{\"properties\": {\"0x1\": 1,\n\"1\": 2}}]}", 2,
       "property id \"1\" is given twice"},
      {"{\"devices\": [{\"properties\": {\n\n\"0x1\": {\"identifier\": \"12\"}}}]}", 3,
       "identifier \"12\" is not 32 hexadecimal digits"},
      {"{\"devices\": [{\"properties\": {\"0x1\": null}}]}", 1, "unexpected null"},
      {"{\"devices\": []}\n\n{}", 3, "The document root must not be followed by other values."},
      {"{\"devices\": [{\"name\": \"\xff\"}]}", 1, "Invalid encoding in string."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    test::TestDatabase database(c.content);
    cvsysFramework* framework = nullptr;
    // On any of these failures the call returns CVSYS_E_DATABASE, the framework pointer stays
    // null, and lastError begins with "path:line: ".
    EXPECT_EQ(cvsysInstantiateFramework3(1, 0, 2, "", &framework), CVSYS_E_DATABASE);
    EXPECT_EQ(framework, nullptr);
    const std::string prefix = database.path() + ":" + std::to_string(c.line) + ": ";
    const std::string error = lastError();
    EXPECT_EQ(error.substr(0, prefix.size()), prefix) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(SystemConfigurationStandIn, MissingFileAndOtherVersionsAreRefused) {
  {
    test::TestDatabase database("{\"devices\": []}");
    // A path next to the temporary database that does not exist. The message names the path and
    // the system's reason.
    const std::string missing = database.path() + ".gone";
    setenv("CVSYSAPI_DATABASE", missing.c_str(), 1);
    cvsysFramework* framework = nullptr;
    EXPECT_EQ(cvsysInstantiateFramework3(1, 0, 2, "", &framework), CVSYS_E_DATABASE);
    EXPECT_EQ(lastError(), missing + ": cannot be opened: No such file or directory");
  }
  cvsysFramework* framework = nullptr;
  // A first argument of 2 gives CVSYS_E_VERSION. A null system name is refused, whereas an empty
  // one is accepted elsewhere in this file.
  EXPECT_EQ(cvsysInstantiateFramework3(2, 0, 2, "", &framework), CVSYS_E_VERSION);
  EXPECT_EQ(cvsysInstantiateFramework3(1, 0, 2, nullptr, &framework), CVSYS_E_INVALID_ARGUMENT);
}

}  // namespace
}  // namespace hsdig
