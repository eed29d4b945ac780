// Random driver-setup texts: every parse and read ends in a status or a
// value, never a crash (run under the address sanitizer as well).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "errors/Exception.h"
#include "session/DriverSetupEdit.h"
#include "session/DriverSetupParser.h"
#include "session/ScopeDriverSetupParser.h"

namespace hsdig {
namespace {

// The single status code these tests accept for malformed text or a refused value; the parser's
// other refusal code, -52003, is written out inline where it is allowed.
constexpr int32_t kBadValue = int32_t(0xBFFA004C);

// Builds the text from 0 to 39 parts, choosing each by random() % 4: 0 appends one listed piece, 1
// appends a run of 0 to 4999 copies of one digit, and 2 or 3 append 0 to 11 characters. Those
// characters are either printable, from ' ' to '~' (95 of them), or any byte value.
std::string randomText(std::mt19937& random, bool printableOnly) {
  // Holds the registered tags, the separators of the grammar, the first values beyond the int64
  // and uint64 ranges, the uint32 maximum and whitespace, so random texts often come close to
  // valid ones.
  static const std::string kPieces[] = {"Model",
                                        "Priority",
                                        "Token0",
                                        ":",
                                        ";",
                                        " ",
                                        "=",
                                        ",",
                                        "DebugSession",
                                        "true",
                                        "-",
                                        "9223372036854775808",
                                        "18446744073709551616",
                                        "4294967295",
                                        "ResourceName",
                                        "DriverSetup",
                                        "Language",
                                        "\t"};
  std::string text;
  const size_t parts = random() % 40;
  for (size_t i = 0; i < parts; ++i) {
    switch (random() % 4) {
      case 0:
        text += kPieces[random() % std::size(kPieces)];
        break;
      case 1:
        // Long digit runs push integer reads past every type's range.
        text += std::string(random() % 5000, char('0' + random() % 10));
        break;
      default: {
        const size_t length = random() % 12;
        for (size_t j = 0; j < length; ++j)
          text += printableOnly ? char(' ' + random() % 95) : char(random() % 256);
      }
    }
  }
  return text;
}

TEST(DriverSetupFuzz, RandomTextsGiveAStatusOrValues) {
  // A fixed seed makes every run produce the same texts, so a failing round can be reproduced.
  std::mt19937 random(20261207);
  size_t accepted = 0;
  size_t refused = 0;
  for (int round = 0; round < 3000; ++round) {
    // Even rounds use printable text and odd rounds use any bytes; every third round parses in
    // strict mode, so both modes meet both kinds of text.
    const std::string text = randomText(random, round % 2 == 0);
    Status status;
    DriverSetupParser parser;
    for (const char* tag : {"Model", "Priority", "Token0", "DebugSession"})
      parser.addTag(tag, status);
    parser.parse(text, round % 3 == 0, status);
    int64_t i64 = 0;
    uint32_t u32 = 0;
    bool flag = false;
    bool found = false;
    // The buffer is kept small so that values too long to copy reach getString's size-only answer.
    char buffer[16];
    parser.getInt64("Priority", i64, found, status);
    parser.getUInt32("Token0", u32, found, status);
    parser.getBoolean("DebugSession", flag, found, status);
    const size_t length = parser.getString("Model", buffer, sizeof buffer, found, status);
    // A return below the buffer size means the value was copied and the return is its length, so
    // the terminator sits at buffer[length]. A value that does not fit returns its length plus
    // one, for example 6 for a 5-character value in a 5-byte buffer.
    if (status.code() == 0 && found && length < sizeof buffer) {
      EXPECT_EQ(buffer[length], '\0');
    }
    // The status keeps the first error, because calls made after an error do nothing, so the code
    // seen here comes from the earliest failing step.
    EXPECT_TRUE(status.code() == 0 || status.code() == kBadValue || status.code() == -52003)
        << status.code();
    (status.code() == 0 ? accepted : refused)++;

    Status edit;
    const std::string options = "Simulate=1,DriverSetup=" + text;
    // The random text becomes the DriverSetup item of an option string, and setDriverSetupTag sets
    // Language inside it.
    const std::string changed = setDriverSetupTag(options, "Language", "fr", edit);
    if (edit.code() == 0 && changed.find("ResourceName") == std::string::npos) {
      // What was set reads back (a setup of several instruments repeats
      // tags per instrument and is not read by the single-instrument parser).
      Status reread;
      bool has = false;
      std::string language;
      DriverSetupParser().getLanguageFromOptionString(changed, has, language, reread);
      EXPECT_EQ(reread.code(), 0) << changed;
      EXPECT_TRUE(has);
      EXPECT_EQ(language, "fr");
    } else if (edit.code() != 0) {
      // A refused edit hands back the option string unchanged.
      EXPECT_EQ(changed, options);
    }
    // Building a ScopeDriverSetupParser reads its tags in the constructor. Success is fine, and a
    // throw must carry the bad-value code; any other code fails the test.
    try {
      DriverSetupParser scopeParser;
      ScopeDriverSetupParser scope(text, scopeParser);
    } catch (const Exception& failure) {
      EXPECT_TRUE(failure.status().code() == kBadValue) << failure.status().code();
    }
  }
  // Both outcomes occur, so the loop exercises more than one path.
  EXPECT_GT(accepted, 100u);
  EXPECT_GT(refused, 100u);
}

TEST(DriverSetupFuzz, VeryLongValuesAreKeptWhole) {
  // A 1 MiB value shows that values are not cut to any fixed buffer size.
  const std::string value(1 << 20, 'v');
  Status status;
  DriverSetupParser parser;
  parser.addTag("Model", status);
  parser.parse("Model:" + value + ";", true, status);
  ASSERT_EQ(status.code(), 0);
  bool found = false;
  // A null buffer of size 0 still returns the needed size, the value length plus the terminator,
  // which shows the whole value was kept.
  EXPECT_EQ(parser.getString("Model", nullptr, 0, found, status), value.size() + 1);
  int64_t number = 0;
  DriverSetupParser digits;
  digits.addTag("Priority", status);
  // 100000 nines overflow int64, and the read must refuse them rather than wrap around.
  digits.parse("Priority:" + std::string(100000, '9'), true, status);
  digits.getInt64("Priority", number, found, status);
  EXPECT_EQ(status.code(), kBadValue);
}

}  // namespace
}  // namespace hsdig
