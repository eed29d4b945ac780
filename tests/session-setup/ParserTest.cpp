// The driver-setup grammar, the typed reads and the digitizer's tags.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "conversion/RemoteErrorConverter.h"
#include "errors/Exception.h"
#include "errors/StatusCodes.h"
#include "session/DriverSetupParser.h"
#include "session/ScopeDriverSetupParser.h"
#include "support/DescriptionItems.h"

namespace hsdig {
namespace {

using test::describe;

// The one code every malformed text or refused value yields in this file; the kind of failure
// appears only in the status description.
constexpr int32_t kBadValue = int32_t(0xBFFA004C);

// A parser with the digitizer's tags registered.
DriverSetupParser digitizerParser(Status& status) {
  // Each addTag reports through the caller's status, so a registration failure is visible to the
  // test that uses the parser.
  DriverSetupParser parser;
  for (const char* tag : {"Model", "BoardType", "DebugSession", "AutoCloseBehavior", "Priority",
                          "Token0", "Token1", "Token2", "Token3"})
    parser.addTag(tag, status);
  return parser;
}

TEST(DriverSetupGrammar, AcceptedTextsGiveTheirValues) {
  struct Case {
    const char* text;
    const char* tag;
    const char* value;
  };
  // Together the cases show that tags match in any case, that blanks, tabs, CR and LF around tags
  // and values are trimmed, and that empty entries between semicolons are skipped. The final
  // semicolon is optional, and a value keeps any later colons ("PXI1::INSTR") and inner spaces ("A
  // 1").
  const Case cases[] = {
      {"Model:A1; BoardType:B2;", "BoardType", "B2"},
      {"  Model : A1 ;BoardType:B2", "model", "A1"},
      {"Model:A1;;;BoardType:B2", "BOARDTYPE", "B2"},
      {"Model:PXI1::INSTR", "Model", "PXI1::INSTR"},
      {"Model:\tA 1\r\n", "Model", "A 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Status status;
    DriverSetupParser parser = digitizerParser(status);
    parser.parse(c.text, true, status);
    ASSERT_EQ(status.code(), 0) << describe(status);
    EXPECT_TRUE(parser.isParsed());
    EXPECT_EQ(parser.value(c.tag), std::optional<std::string>(c.value));
  }
}

// Empty or blank text passes parseStrict even on a parser with no tags, whereas "Model:A" fails on
// such a parser below.
TEST(DriverSetupGrammar, EmptyTextParsesEvenWithoutTags) {
  for (const char* text : {"", " \t\r\n"}) {
    Status status;
    DriverSetupParser parser;
    parser.parseStrict(text, status);
    EXPECT_EQ(status.code(), 0);
    EXPECT_TRUE(parser.isParsed());
  }
}

// Each failure: its status, the kind named in the description, the
// offending text, and the translator's text in English and French.
TEST(DriverSetupGrammar, MalformedTextsFailWithTheirKind) {
  struct Case {
    const char* text;
    bool strict;
    const char* expected;  // describe() of the status
    const char* english;
    const char* french;
  };
  // A repeated tag matches in any case, and the description names the later spelling, "MODEL". An
  // unknown tag fails only in strict mode, while an entry with no colon fails in either mode.
  const Case cases[] = {
      {"Model:a=b", false, "elaboration:kSidlSetupContainsEqual",
       "DriverSetup string cannot contain a '='",
       "La chaîne DriverSetup ne doit pas contenir de '='"},
      {"model:x;MODEL:y", false,
       "elaboration:kSidlRepeatedTag | usage:kUsageTypeRequestedValue=MODEL",
       "Repeated DriverSetup tag.", "Balise DriverSetup répétée."},
      {"Model:x;Colour:red", true,
       "elaboration:kSidlInvalidTag | usage:kUsageTypeRequestedValue=Colour",
       "Invalid DriverSetup tag", "Balise DriverSetup non valide"},
      {"Model:x;Colour", false,
       "elaboration:kSidlSetupNotParsed | usage:kUsageTypeRequestedValue=Colour",
       "DriverSetup string cannot be parsed!", "La chaîne DriverSetup ne peut pas être analysée."},
      {" : x", false, "elaboration:kSidlNoTag | usage:kUsageTypeRequestedValue=: x",
       "DriverSetup tag is not specified.", "Aucune balise DriverSetup n'est spécifiée."},
      {"Model:  ;", false, "elaboration:kSidlNoValue | usage:kUsageTypeRequestedValue=Model",
       "DriverSetup contains an entry with no value.",
       "DriverSetup contient une entrée sans valeur."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Status status;
    DriverSetupParser parser = digitizerParser(status);
    parser.parse(c.text, c.strict, status);
    EXPECT_EQ(status.code(), kBadValue);
    EXPECT_EQ(describe(status), c.expected);
    EXPECT_FALSE(parser.isParsed());
    // The second argument of render selects the message language: 0 gives English and 1 gives
    // French here, and later tests use 2 for German, 4 for Korean and 5 for Chinese.
    EXPECT_NE(RemoteErrorConverter::render(status, 0).find(c.english), std::string::npos)
        << RemoteErrorConverter::render(status, 0);
    EXPECT_NE(RemoteErrorConverter::render(status, 1).find(c.french), std::string::npos)
        << RemoteErrorConverter::render(status, 1);
  }
}

// Parsing stops at the first fault. "A1" is stored, the second Model entry is refused, and
// BoardType after it is never reached.
TEST(DriverSetupGrammar, FailureKeepsEarlierValuesAndLaterCallsDoNothing) {
  Status status;
  DriverSetupParser parser = digitizerParser(status);
  parser.parse("Model:A1;Model:A2;BoardType:B", false, status);
  ASSERT_EQ(status.code(), kBadValue);
  EXPECT_EQ(parser.value("Model"), std::optional<std::string>("A1"));
  EXPECT_EQ(parser.value("BoardType"), std::nullopt);
  const std::string before = describe(status);
  // The status already holds an error: nothing is parsed, read or changed.
  parser.parse("BoardType:B", false, status);
  bool found = true;
  int32_t value = 7;
  // found is reset to false even though nothing is read, while the output value keeps its earlier
  // 7.
  parser.getInt32("Model", value, found, status);
  EXPECT_FALSE(found);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(parser.value("BoardType"), std::nullopt);
  EXPECT_EQ(describe(status), before);
}

TEST(DriverSetupGrammar, UnknownTagsAreKeptWhenLenientAndStrictNeedsTags) {
  Status status;
  DriverSetupParser parser = digitizerParser(status);
  // In lenient mode an unknown tag is stored and can be read with value(), in any case.
  parser.parse("Colour:red;Model:A", false, status);
  ASSERT_EQ(status.code(), 0);
  EXPECT_EQ(parser.value("colour"), std::optional<std::string>("red"));

  Status strictStatus;
  DriverSetupParser empty;
  // Strict parsing of a non-empty text on a parser with no tags gives -52003, not the bad-value
  // code.
  empty.parseStrict("Model:A", strictStatus);
  EXPECT_EQ(strictStatus.code(), -52003);
}

TEST(DriverSetupGrammar, TagRegistrationRefusesEmptyAndRepeatedNames) {
  // Names are compared after trimming and ignoring case, so " MODEL\t" repeats "Model"; empty and
  // blank names are refused with the same code.
  for (const char* second : {"", "  ", "model", " MODEL\t"}) {
    SCOPED_TRACE(second);
    Status status;
    DriverSetupParser parser;
    parser.addTag("Model", status);
    ASSERT_EQ(status.code(), 0);
    parser.addTag(second, status);
    EXPECT_EQ(status.code(), -52003);
  }
}

TEST(DriverSetupValues, IntegersReadWithinTheirTypesRange) {
  struct Case {
    const char* value;
    std::optional<int64_t> i64;
    std::optional<uint64_t> u64;
    std::optional<int32_t> i32;
    std::optional<uint32_t> u32;
  };
  // An empty optional means that read must refuse the text. Only plain decimal digits with one
  // optional leading minus are accepted, so "+5", hex, inner spaces and lone or doubled minus
  // signs fail. Unsigned reads refuse any minus, even "-0", which the signed reads accept as 0.
  const Case cases[] = {
      {"-3", -3, {}, -3, {}},
      {"0", 0, 0u, 0, 0u},
      {"-0", 0, {}, 0, {}},
      {"2147483647", 2147483647, 2147483647u, 2147483647, 2147483647u},
      {"2147483648", 2147483648, 2147483648u, {}, 2147483648u},
      {"-2147483648", -2147483648LL, {}, std::numeric_limits<int32_t>::min(), {}},
      {"-2147483649", -2147483649LL, {}, {}, {}},
      {"4294967295", 4294967295LL, 4294967295u, {}, 4294967295u},
      {"4294967296", 4294967296LL, 4294967296u, {}, {}},
      {"9223372036854775807", std::numeric_limits<int64_t>::max(), 9223372036854775807u, {}, {}},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min(), {}, {}, {}},
      {"-9223372036854775809", {}, {}, {}, {}},
      {"18446744073709551615", {}, std::numeric_limits<uint64_t>::max(), {}, {}},
      {"18446744073709551616", {}, {}, {}, {}},
      {"+5", {}, {}, {}, {}},
      {"0x10", {}, {}, {}, {}},
      {"1 2", {}, {}, {}, {}},
      {"-", {}, {}, {}, {}},
      {"--1", {}, {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string text = std::string("Priority:") + c.value;
    // Each read gets a fresh parser and status, because after one refusal the shared status would
    // turn every later read into a no-op.
    const auto check = [&](auto expected, auto read) {
      Status status;
      DriverSetupParser parser;
      parser.addTag("Priority", status);
      parser.parse(text, true, status);
      ASSERT_EQ(status.code(), 0);
      // value_or(0) on the optional yields its element type, for example int64_t for c.i64, so
      // value has the type the read writes.
      decltype(expected.value_or(0)) value{};
      bool found = false;
      read(parser, value, found, status);
      if (expected) {
        EXPECT_EQ(status.code(), 0) << describe(status);
        EXPECT_TRUE(found);
        EXPECT_EQ(value, *expected);
      } else {
        EXPECT_EQ(status.code(), kBadValue);
        EXPECT_FALSE(found);
        // The description repeats the raw value text after the kind.
        EXPECT_EQ(describe(status), std::string("elaboration:kSidlNotInteger | "
                                                "usage:kUsageTypeRequestedValue=") +
                                        c.value);
        EXPECT_NE(
            RemoteErrorConverter::render(status, 0).find("DriverSetup value is not an integer."),
            std::string::npos);
        EXPECT_NE(RemoteErrorConverter::render(status, 4).find("DriverSetup 값이 정수가 아닙니다."),
                  std::string::npos);
      }
    };
    check(c.i64, [](auto& p, int64_t& v, bool& f, Status& s) { p.getInt64("Priority", v, f, s); });
    check(c.u64,
          [](auto& p, uint64_t& v, bool& f, Status& s) { p.getUInt64("Priority", v, f, s); });
    check(c.i32, [](auto& p, int32_t& v, bool& f, Status& s) { p.getInt32("Priority", v, f, s); });
    check(c.u32,
          [](auto& p, uint32_t& v, bool& f, Status& s) { p.getUInt32("Priority", v, f, s); });
  }
}

TEST(DriverSetupValues, BooleansInEverySpelling) {
  struct Case {
    const char* value;
    std::optional<bool> expected;
  };
  const Case cases[] = {
      {"1", true},  {"VI_TRUE", true},   {"vi_true", true},   {"true", true},   {"TRUE", true},
      {"0", false}, {"VI_FALSE", false}, {"Vi_False", false}, {"false", false}, {"FaLsE", false},
      {"yes", {}},  {"2", {}},           {"truee", {}},       {"on", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Status status;
    DriverSetupParser parser = digitizerParser(status);
    // The lowercase tag in the text still matches the registered "DebugSession".
    parser.parse(std::string("debugsession:") + c.value, false, status);
    // value starts as the opposite of the expected result (true for refused cases), so a read that
    // leaves it untouched cannot pass by chance.
    bool value = !c.expected.value_or(false);
    bool found = false;
    parser.getBoolean("DebugSession", value, found, status);
    if (c.expected) {
      EXPECT_EQ(status.code(), 0);
      EXPECT_TRUE(found);
      EXPECT_EQ(value, *c.expected);
    } else {
      EXPECT_EQ(status.code(), kBadValue);
      EXPECT_EQ(describe(status), std::string("elaboration:kSidlNotBoolean | "
                                              "usage:kUsageTypeRequestedValue=") +
                                      c.value);
      EXPECT_NE(RemoteErrorConverter::render(status, 0).find(
                    "DriverSetup value is not a boolean. Please use either 0 or 1."),
                std::string::npos);
      EXPECT_NE(RemoteErrorConverter::render(status, 2).find(
                    "Der DriverSetup-Wert ist kein boolescher Wert."),
                std::string::npos);
    }
  }
}

TEST(DriverSetupValues, AutoCloseBehaviourNamesAndStrings) {
  struct Case {
    const char* value;
    std::optional<uint32_t> expected;
  };
  // The names map to 0, 1 and 2 in any case; the digit "2" itself and the spaced spelling are
  // refused.
  const Case cases[] = {{"Never", 0u},      {"sameprocess", 1u}, {"anyprocess", 2u},
                        {"ANYPROCESS", 2u}, {"2", {}},           {"Any Process", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Status status;
    DriverSetupParser parser = digitizerParser(status);
    parser.parse(std::string("AutoCloseBehavior:") + c.value, true, status);
    uint32_t value = 99;
    bool found = false;
    parser.getAutoCloseBehavior("autoclosebehavior", value, found, status);
    if (c.expected) {
      EXPECT_EQ(value, *c.expected);
      EXPECT_TRUE(found);
    } else {
      EXPECT_EQ(status.code(), kBadValue);
      // This refusal has no elaboration kind, only the requested value.
      EXPECT_EQ(describe(status), std::string("usage:kUsageTypeRequestedValue=") + c.value);
      EXPECT_NE(
          RemoteErrorConverter::render(status, 0).find(std::string("Requested value: ") + c.value),
          std::string::npos);
      EXPECT_NE(
          RemoteErrorConverter::render(status, 1).find(std::string("Valeur demandée: ") + c.value),
          std::string::npos);
    }
  }

  Status status;
  DriverSetupParser parser = digitizerParser(status);
  parser.parse("Model:HSD-4", true, status);
  // Five x's plus the terminator fill the buffer, so an untouched buffer can be detected.
  char buffer[6] = "xxxxx";
  bool found = false;
  // Five bytes cannot hold "HSD-4" and its terminator, so nothing is written and 6, the size
  // needed, is returned; six bytes take the copy and return 5, the length.
  EXPECT_EQ(parser.getString("Model", buffer, 5, found, status), 6u);  // does not fit
  EXPECT_STREQ(buffer, "xxxxx");
  EXPECT_EQ(parser.getString("Model", buffer, 6, found, status), 5u);
  EXPECT_STREQ(buffer, "HSD-4");
  // A registered tag absent from the text returns 0 and sets found to false.
  EXPECT_EQ(parser.getString("BoardType", buffer, 6, found, status), 0u);
  EXPECT_FALSE(found);
}

TEST(DriverSetupValues, LanguageComesFromTheDriverSetupItem) {
  struct Case {
    const char* options;
    std::optional<std::string> language;
    int32_t code;
  };
  // The DriverSetup option matches in any case and allows spaces around '='. Without it, the call
  // succeeds with found false. The item runs to the end of the option string, so ", RangeCheck=1"
  // joins the setup text and its '=' is refused. A repeated Language is refused too.
  const Case cases[] = {
      {"Simulate=1, DriverSetup=Model:HSD-1; Language:fr", "fr", 0},
      {"driversetup = language:JP", "JP", 0},
      {"Simulate=1", std::nullopt, 0},
      {"DriverSetup=Model:A, RangeCheck=1", std::nullopt, kBadValue},  // the item runs to the end
      {"DriverSetup=Language:de;Language:fr", std::nullopt, kBadValue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    Status status;
    DriverSetupParser parser;
    bool found = false;
    std::string language;
    parser.getLanguageFromOptionString(c.options, found, language, status);
    EXPECT_EQ(status.code(), c.code);
    EXPECT_EQ(found, c.language.has_value());
    if (c.language) {
      EXPECT_EQ(language, *c.language);
    }
  }
  Status status;
  std::string setup;
  // Surrounding blanks are trimmed, but the comma and text after it stay part of the setup.
  DriverSetupParser().extractDriverSetup("Cache=0,DriverSetup= Model:A, B ", setup, status);
  EXPECT_EQ(setup, "Model:A, B");
}

TEST(ScopeDriverSetup, ReadsTheDigitizersTags) {
  DriverSetupParser parser;
  // The constructor parses and reads every tag at once. Language in the text causes no failure,
  // although no getter for it is called here.
  ScopeDriverSetupParser scope(
      "Model:HSD-8; BoardType:B2; DebugSession:VI_TRUE; AutoCloseBehavior:anyprocess; "
      "Priority:-3; Token0:7; Token3:4294967295; Language:fr;",
      parser);
  EXPECT_EQ(scope.getModel(), "HSD-8");
  EXPECT_EQ(scope.getBoardType(), "B2");
  EXPECT_EQ(scope.getDebugSession(), std::optional<bool>(true));
  EXPECT_EQ(scope.getAutoCloseBehavior(), std::optional<uint32_t>(2));
  EXPECT_EQ(scope.getPriority(), std::optional<int32_t>(-3));
  EXPECT_EQ(scope.getToken(0), std::optional<uint32_t>(7));
  // An absent token reads as nullopt, and so does index 4, which lies past the four tokens counted
  // below.
  EXPECT_EQ(scope.getToken(1), std::nullopt);
  EXPECT_EQ(scope.getToken(3), std::optional<uint32_t>(4294967295u));
  EXPECT_EQ(scope.getToken(4), std::nullopt);
  EXPECT_EQ(scope.getTokenCount(), 4u);
}

TEST(ScopeDriverSetup, MalformedValuesThrowTheParsersStatus) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Token0 is unsigned, so "-3" is refused, and Priority is read as int32_t, so 2147483648 is out
  // of range. The '=' fails during parsing, which is why no requested value appears in its
  // description.
  const Case cases[] = {
      {"Token0:-3", "elaboration:kSidlNotInteger | usage:kUsageTypeRequestedValue=-3"},
      {"DebugSession:yes", "elaboration:kSidlNotBoolean | usage:kUsageTypeRequestedValue=yes"},
      {"Priority:2147483648",
       "elaboration:kSidlNotInteger | usage:kUsageTypeRequestedValue=2147483648"},
      {"Model:a=b", "elaboration:kSidlSetupContainsEqual"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    DriverSetupParser parser;
    try {
      ScopeDriverSetupParser scope(c.text, parser);
      ADD_FAILURE() << "accepted";
    } catch (const Exception& failure) {
      EXPECT_EQ(failure.status().code(), kBadValue);
      EXPECT_EQ(describe(failure.status()), c.expected);
    }
  }
}

}  // namespace
}  // namespace hsdig
