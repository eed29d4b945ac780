// The structured error description as the translator reads it.
#include <gtest/gtest.h>

#include <string>

#include "errors/ErrorDescription.h"

namespace hsdig {
namespace {

using namespace description;

const rapidjson::Value& items(const Status& s) {
  return s.description()["translator_info"]["ordered_data"];
}

// Checks that prepare writes the translator name, version 1 and the debug flag and creates an
// ordered list, and that a later prepare with a different flag overwrites neither is_debug nor the
// list that addEmpty filled.
TEST(ErrorDescription, PrepareCreatesTheTranslatorHeaderOnceAndKeepsItems) {
  Status s;
  prepare(s, true);
  EXPECT_STREQ(s.description()["translator"].GetString(), "mxlator_hsdig");
  const auto& info = s.description()["translator_info"];
  EXPECT_EQ(info["version"].GetInt(), 1);
  EXPECT_TRUE(info["is_debug"].GetBool());
  EXPECT_TRUE(hasOrderedData(s));
  // One item in the list, so the second prepare can be seen to keep the list rather than rebuild
  // it.
  addEmpty(s);
  prepare(s, false);  // a second prepare keeps what is there
  EXPECT_TRUE(s.description()["translator_info"]["is_debug"].GetBool());
  EXPECT_EQ(items(s).Size(), 1u);
}

// Each add call appends one item in call order. The table pairs each item with its type, usage and
// value_type name, which follows the C++ type of the argument: int32_t, uint32_t, int64_t or
// double, and string for both a C string and a vector of strings.
TEST(ErrorDescription, ItemsKeepTheirOrderAndShape) {
  // The status starts with a code; the last check shows that the description calls leave it
  // unchanged.
  Status s(-1074134952);
  addUsage(s, "kUsageTypeParameterName", "wfm");
  addUsage(s, "kUsageTypeRequestedValue", int32_t{-7});
  addUsage(s, "kUsageTypeSessionHandle", uint32_t{4000000000u});
  addUsage(s, "kUsageTypeRecordLength", int64_t{1} << 40);
  addUsage(s, "kUsageTypeRange", 2.5);
  addUsage(s, "kUsageTypeChannels", std::vector<std::string>{"0", "1"});
  // The enum item has no plain type name: its value_type is the object {type: "enum", id:
  // 1250003}. That is why the table leaves its valueType null and it is checked separately below.
  addEnumUsage(s, "kUsageTypeRequestedValue", 3, 1250003);
  addElaboration(s, "kSidlInvalidTag");
  addHeader(s, "kUsageTypeDevice");
  addEmpty(s);

  struct Expect {
    const char* type;
    const char* usage;
    const char* valueType;  // nullptr: no value
  };
  const Expect expected[] = {
      {"usage", "kUsageTypeParameterName", "string"},
      {"usage", "kUsageTypeRequestedValue", "int32_t"},
      {"usage", "kUsageTypeSessionHandle", "uint32_t"},
      {"usage", "kUsageTypeRecordLength", "int64_t"},
      {"usage", "kUsageTypeRange", "double"},
      {"usage", "kUsageTypeChannels", "string"},
      {"usage", "kUsageTypeRequestedValue", nullptr},
      {"elaboration", "kSidlInvalidTag", nullptr},
      {"header", "kUsageTypeDevice", nullptr},
      {"empty", nullptr, nullptr},
  };
  const auto& list = items(s);
  // ASSERT stops the test before the loop can index past expected if an add call was dropped or
  // doubled.
  ASSERT_EQ(list.Size(), std::size(expected));
  for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(list[i]["type"].GetString(), expected[i].type);
    // Items without a usage, like the empty one, skip this comparison; item 9 is checked below to
    // have no usage member at all.
    if (expected[i].usage) {
      EXPECT_STREQ(list[i]["usage"].GetString(), expected[i].usage);
    }
    if (expected[i].valueType) {
      EXPECT_STREQ(list[i]["value_type"].GetString(), expected[i].valueType);
    }
  }
  EXPECT_STREQ(list[0]["value"].GetString(), "wfm");
  EXPECT_EQ(list[1]["value"].GetInt(), -7);
  // 4000000000 is beyond the int32_t range, so reading it with GetUint shows that the unsigned
  // type was kept.
  EXPECT_EQ(list[2]["value"].GetUint(), 4000000000u);
  // 1 << 40 is 1099511627776, which needs 64 bits.
  EXPECT_EQ(list[3]["value"].GetInt64(), int64_t{1} << 40);
  // The vector of two strings is stored as a two-element array.
  EXPECT_EQ(list[5]["value"].Size(), 2u);
  EXPECT_STREQ(list[6]["value_type"]["type"].GetString(), "enum");
  EXPECT_EQ(list[6]["value_type"]["id"].GetUint(), 1250003u);
  EXPECT_FALSE(list[9].HasMember("usage"));
  EXPECT_EQ(s.code(), -1074134952) << "building the description leaves the code";
}

// addNestedError appends a copy of the given status (its code, internal errors and ordered data)
// to the nested_error array, in call order; a default Status adds an entry with code 0.
TEST(ErrorDescription, NestedAndInternalErrorsAccumulate) {
  Status inner(-52008);
  // Stores the API name, its code and its text as one entry of the inner status's internal_error
  // array.
  addInternalError(inner, "linux", 13, "Permission denied");
  addUsage(inner, "kUsageTypeFilePath", "/dev/shm/x");

  Status outer(-1074097803);
  addNestedError(outer, inner);
  addNestedError(outer, Status());
  const auto& nested = outer.description()["nested_error"];
  ASSERT_EQ(nested.Size(), 2u);
  EXPECT_EQ(nested[0]["code"].GetInt(), -52008);
  EXPECT_STREQ(nested[0]["internal_error"][0]["api"].GetString(), "linux");
  EXPECT_EQ(nested[0]["internal_error"][0]["code"].GetInt(), 13);
  EXPECT_STREQ(nested[0]["translator_info"]["ordered_data"][0]["value"].GetString(), "/dev/shm/x");
  EXPECT_EQ(nested[1]["code"].GetInt(), 0);

  // The nested copy is independent of its source.
  inner.reset();
  EXPECT_EQ(outer.description()["nested_error"][0]["code"].GetInt(), -52008);
}

// setDescriptionJson accepts this text even though ordered_data is a string and nested_error a
// number. The add calls then replace each with a fresh array rather than appending into the wrong
// type, and version 1 is restored as well.
TEST(ErrorDescription, RepairsMembersOfTheWrongJsonType) {
  Status s;
  ASSERT_TRUE(s.setDescriptionJson(
      "{\"translator_info\":{\"ordered_data\":\"not a list\"},\"nested_error\":5}"));
  addEmpty(s);
  addNestedError(s, Status(-1));
  EXPECT_TRUE(hasOrderedData(s));
  EXPECT_EQ(items(s).Size(), 1u);
  EXPECT_EQ(s.description()["nested_error"].Size(), 1u);
  EXPECT_EQ(s.description()["translator_info"]["version"].GetInt(), 1);
}

// `levels` arrays, one inside the other.
std::string nestedArrays(int levels) {
  // For 3 levels this gives "[[[]]]"; each bracket pair counts as one level.
  return std::string(levels, '[') + std::string(levels, ']');
}

// read fills document only when it accepts the text. When it refuses, problem gets the offset
// where parsing stopped and the reason, and document keeps its empty object. Depth is counted
// without recursion, so 100000 levels stop at the same offset 200 as 201 levels do.
TEST(ErrorDescription, ReadSaysWhatIsWrongAndWhereWithoutRecursing) {
  struct Case {
    const char* name;
    std::string json;
    bool validateUtf8;
    bool accepted;
    std::size_t offset;  // where reading stopped, when refused
    const char* reason;
  };
  // Example for "deep inside an object": the prefix {"a":1,"b": is 11 characters and the object is
  // level 1, so the arrays at offsets 11 to 209 are levels 2 to 200, and the bracket at 210 is
  // level 201. In the zero-byte case all 5 bytes are read, so parsing stops at offset 2, after the
  // root.
  const Case cases[] = {
      {"200 levels", nestedArrays(200), false, true, 0, ""},
      {"201 levels: the 201st bracket", nestedArrays(201), false, false, 200,
       "nested deeper than 200 levels"},
      {"100000 levels", nestedArrays(100000), false, false, 200, "nested deeper than 200 levels"},
      {"deep inside an object", "{\"a\":1,\"b\":" + nestedArrays(250) + "}", false, false, 210,
       "nested deeper than 200 levels"},
      {"truncated", "{\"translator\":\"x\"", false, false, 17,
       "Missing a comma or '}' after an object member."},
      {"empty", "", false, false, 0, "The document is empty."},
      {"a number too large for a double", "{\"v\":1e400}", false, false, 5,
       "Number too big to be stored in double."},
      {"text after a zero byte", std::string("{}\0{}", 5), false, false, 2,
       "The document root must not be followed by other values."},
      {"Latin-1 byte, not checked", "{\"v\":\"caf\xE9\"}", false, true, 0, ""},
      {"Latin-1 byte, checked", "{\"v\":\"caf\xE9\"}", true, false, 9,
       "Invalid encoding in string."},
      {"UTF-8, checked", "{\"v\":\"caf\xC3\xA9\"}", true, true, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rapidjson::Document document;
    document.SetObject();
    ReadProblem problem;
    EXPECT_EQ(read(c.json, document, problem, c.validateUtf8), c.accepted);
    if (c.accepted) {
      // An accepted text replaces the preset empty object, so finding an empty object afterwards
      // would mean nothing was taken.
      EXPECT_FALSE(document.IsObject() && document.MemberCount() == 0) << "the value was taken";
    } else {
      EXPECT_EQ(problem.offset, c.offset);
      EXPECT_EQ(problem.reason, c.reason);
      EXPECT_TRUE(document.IsObject() && document.MemberCount() == 0) << "a refused text leaves it";
    }
  }
}

// withinDepthLimit walks a value that is already in memory. The loop wraps arrays one at a time,
// so building 100000 levels needs no recursion either.
TEST(ErrorDescription, DepthOfADocumentBuiltInMemoryIsCheckedWithoutRecursing) {
  struct Case {
    int levels;
    bool within;
  };
  const Case cases[] = {{1, true}, {200, true}, {201, false}, {100000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.levels);
    rapidjson::Document document;
    auto& alloc = document.GetAllocator();
    rapidjson::Value value(rapidjson::kArrayType);
    // value already is one array, so the loop starts at 1 and value ends up with c.levels nested
    // arrays.
    for (int level = 1; level < c.levels; ++level) {
      rapidjson::Value outer(rapidjson::kArrayType);
      outer.PushBack(value, alloc);
      // rapidjson assignment moves, so value takes the wrapper without copying the tree beneath
      // it.
      value = outer;
    }
    document.SetObject();
    document.AddMember("deep", value, alloc);
    // The object itself is a level too.
    EXPECT_EQ(withinDepthLimit(document["deep"]), c.within);
    // Counted from the document, the arrays sit one level deeper: 200 arrays make 201 levels,
    // which is over the limit, so only 199 or fewer pass here.
    EXPECT_EQ(withinDepthLimit(document), c.levels + 1 <= 200);
  }
  // A scalar is one level and within the limit.
  EXPECT_TRUE(withinDepthLimit(rapidjson::Value(5)));
}

}  // namespace
}  // namespace hsdig
