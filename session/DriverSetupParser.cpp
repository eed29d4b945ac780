/*
 * Finds the "DriverSetup" item in an IVI option string, splits its text into trimmed "tag:value"
 * entries and reads those entries back as strings, integers, booleans or auto-close codes.
 * DriverSetupParser keeps its entries in one vector, and a registered tag with an empty value
 * counts as unset. Tags come either from addTag or, in a non-strict parse, from the parsed text
 * itself. The usual order is addTag for each expected tag, then parse or parseStrict, then the
 * get… readers. Each step returns early once the shared Status holds an error, so the first
 * failure is the one reported.
 */
#include "session/DriverSetupParser.h"

#include <cstring>
#include <limits>
#include <utility>

#include "errors/ErrorDescription.h"
#include "errors/StatusCodes.h"

namespace hsdig {

namespace setup {

// Strips kBlanks from both ends, so "  a b \t" becomes "a b". Text that is empty or all blanks
// gives an empty view.
std::string_view trim(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// Folds only ASCII 'A'–'Z' to lower case; every other byte must match exactly. Views of different
// length are never equal.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

void fail(Status& status, int32_t code, const char* kind, std::optional<std::string_view> value,
          const std::source_location& where) {
  // When set does not take the code, the description already stored is left as it is, so the
  // earlier failure's elaboration stays with the status.
  if (!status.set(code, where)) return;
  description::prepare(status);
  if (kind) description::addElaboration(status, kind);
  if (value) description::addUsage(status, "kUsageTypeRequestedValue", *value);
}

// For "Simulate=1, DriverSetup= Language:en; X:1" the second item matches, and the value is
// "Language:en; X:1": it runs past any later commas to the end of the string.
DriverSetupItem findDriverSetupItem(std::string_view optionString) {
  size_t pos = 0;
  // Uses "<=" so that an empty string, or one ending in ",", still gets one last, empty item
  // checked; the break below ends the loop.
  while (pos <= optionString.size()) {
    const size_t comma = optionString.find(',', pos);
    const std::string_view item = optionString.substr(
        pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
    const size_t equal = item.find('=');
    if (equal != std::string_view::npos &&
        equalsIgnoringCase(trim(item.substr(0, equal)), "DriverSetup")) {
      // valueStart points just after "=" in the original string, before any blanks that trim
      // removes from the value.
      return {true, pos + equal + 1, std::string(trim(optionString.substr(pos + equal + 1)))};
    }
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  return {};
}

// The views returned point into `text`, so the caller must keep that text alive while it uses
// them.
std::vector<std::pair<std::string_view, std::string_view>> splitEntries(std::string_view text,
                                                                        Status& status) {
  std::vector<std::pair<std::string_view, std::string_view>> entries;
  if (status.isError()) return entries;
  text = trim(text);
  // The check covers the whole trimmed text, so an "=" anywhere, even inside a value, rejects it.
  if (text.find('=') != std::string_view::npos) {
    fail(status, status::kBadOptionValue, "kSidlSetupContainsEqual", std::nullopt);
    return {};
  }
  size_t pos = 0;
  while (pos < text.size()) {
    // Without a further ";" the entry runs to the end, and pos then passes text.size(), which ends
    // the loop.
    const size_t semicolon = std::min(text.find(';', pos), text.size());
    const std::string_view entry = text.substr(pos, semicolon - pos);
    pos = semicolon + 1;
    // Blank entries, such as those from ";;" or a trailing ";", are skipped without error.
    if (trim(entry).empty()) continue;
    // Splits at the first ":" only, so "Path: a:b" gives tag "Path" and value "a:b".
    const size_t colon = entry.find(':');
    if (colon == std::string_view::npos) {
      fail(status, status::kBadOptionValue, "kSidlSetupNotParsed", trim(entry));
      return {};
    }
    const std::string_view tag = trim(entry.substr(0, colon));
    const std::string_view value = trim(entry.substr(colon + 1));
    if (tag.empty()) {
      fail(status, status::kBadOptionValue, "kSidlNoTag", trim(entry));
      return {};
    }
    if (value.empty()) {
      fail(status, status::kBadOptionValue, "kSidlNoValue", tag);
      return {};
    }
    entries.emplace_back(tag, value);
  }
  return entries;
}

}  // namespace setup

namespace {

constexpr int32_t kBadValue = status::kBadOptionValue;

// Decimal digits only, no sign, within 64 bits.
std::optional<uint64_t> readUnsigned(std::string_view text) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const uint64_t digit = uint64_t(c - '0');
    // Rejects the digit that would push the value past 2^64−1 before multiplying. For example,
    // after 1844674407370955161 the digit '6' fails, while '5' still fits.
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// An optional "-" and the unsigned form. The magnitude 2^63 is accepted with
// the sign, so that the whole signed range reads back.
std::optional<int64_t> readSigned(std::string_view text) {
  // "-" alone leaves empty text, which readUnsigned rejects. A leading "+" is not accepted.
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  const auto magnitude = readUnsigned(text);
  if (!magnitude) return std::nullopt;
  constexpr uint64_t kMax = uint64_t(std::numeric_limits<int64_t>::max());
  if (*magnitude > kMax + (negative ? 1 : 0)) return std::nullopt;
  if (negative)
    return *magnitude == kMax + 1 ? std::numeric_limits<int64_t>::min() : -int64_t(*magnitude);
  return int64_t(*magnitude);
}

}  // namespace

DriverSetupParser::Entry* DriverSetupParser::find(std::string_view tag) {
  // A linear search, case-insensitive, in registration order. addTag keeps names unique, and so
  // does a parse, which fails on a repeat.
  for (auto& entry : entries_)
    if (setup::equalsIgnoringCase(entry.tag, tag)) return &entry;
  return nullptr;
}

const DriverSetupParser::Entry* DriverSetupParser::find(std::string_view tag) const {
  // The non-const find only reads entries_, so the const_cast only lends this overload its search.
  return const_cast<DriverSetupParser*>(this)->find(tag);
}

std::optional<std::string> DriverSetupParser::value(std::string_view tag) const {
  const Entry* entry = find(setup::trim(tag));
  // A parsed value is never empty, because splitEntries rejects empty values, so an empty string
  // here means the tag is registered but was never given a value.
  if (!entry || entry->value.empty()) return std::nullopt;
  return entry->value;
}

void DriverSetupParser::addTag(std::string_view name, Status& status) {
  if (status.isError()) return;
  name = setup::trim(name);
  // A blank name, or one equal to an existing tag in any case ("language" against "Language"), is
  // an internal error and not a parse error.
  if (name.empty() || find(name)) {
    setup::fail(status, status::kInternalError, nullptr, std::nullopt);
    return;
  }
  entries_.push_back({std::string(name), {}});
}

void DriverSetupParser::parseStrict(std::string_view text, Status& status) {
  parse(text, true, status);
}

void DriverSetupParser::parse(std::string_view text, bool strict, Status& status) {
  if (status.isError()) return;
  text = setup::trim(text);
  // Empty text counts as a successful parse even when no tags are registered, and even for a
  // strict parse.
  if (text.empty()) {
    parsed_ = true;
    return;
  }
  // In a strict parse every tag must be registered beforehand, so with no tags every entry would
  // be rejected; this is reported as an internal error instead.
  if (strict && entries_.empty()) {
    setup::fail(status, status::kInternalError, nullptr, std::nullopt);
    return;
  }
  const auto entries = setup::splitEntries(text, status);
  if (status.isError()) return;
  for (const auto& [tag, value] : entries) {
    // Entries are applied one by one. On failure, the values stored for earlier entries stay, and
    // parsed_ stays false.
    Entry* registered = find(tag);
    if (!registered) {
      if (strict) {
        setup::fail(status, kBadValue, "kSidlInvalidTag", tag);
        return;
      }
      // Non-strict parsing adopts an unknown tag together with its value. A second occurrence then
      // finds this entry already set and fails as repeated.
      entries_.push_back({std::string(tag), std::string(value)});
      continue;
    }
    if (!registered->value.empty()) {
      setup::fail(status, kBadValue, "kSidlRepeatedTag", tag);
      return;
    }
    registered->value = std::string(value);
  }
  parsed_ = true;
}

size_t DriverSetupParser::getString(std::string_view tag, char* buffer, size_t bufferSize,
                                    bool& found, Status& status) {
  found = false;
  if (status.isError()) return 0;
  const auto text = value(tag);
  if (!text) return 0;
  found = true;
  // For the value "abc", bufferSize 4 copies four bytes and returns 3, while bufferSize 3 or a
  // null buffer copies nothing and returns 4, the size the caller must provide.
  if (!buffer || bufferSize <= text->size()) return text->size() + 1;
  std::memcpy(buffer, text->c_str(), text->size() + 1);
  return text->size();
}

namespace {

// The value of `tag` read by `convert` (the text to an optional value):
// `found` only for a value that converts; one that does not fails with the
// error kind `kind` (none when null) and the text.
template <class T, class Convert>
void readTyped(const DriverSetupParser& parser, std::string_view tag, T& value, bool& found,
               Status& status, const char* kind, Convert convert) {
  // `value` is written only on success, so a missing tag or a bad conversion leaves the caller's
  // default in place.
  found = false;
  if (status.isError()) return;
  const auto text = parser.value(tag);
  if (!text) return;
  const std::optional<T> converted = convert(*text);
  // With a failure, found stays false, and the status carries the rejected text.
  if (!converted) return setup::fail(status, kBadValue, kind, *text);
  value = *converted;
  found = true;
}

// A whole number of type T, when `number` holds one in its range.
template <class T, class Wide>
std::optional<T> narrowed(const std::optional<Wide>& number) {
  // std::in_range compares across signed and unsigned types, so "4294967296" fails for uint32_t
  // and "-1" fails for int32_t's unsigned counterpart without wrapping.
  if (!number || !std::in_range<T>(*number)) return std::nullopt;
  return static_cast<T>(*number);
}

// The index of the first spelling that `text` matches, without regard to
// case.
std::optional<uint32_t> spellingIndex(std::string_view text,
                                      std::initializer_list<const char*> spellings) {
  // Answers the position within the list, so callers derive a meaning from the order in which they
  // list the spellings.
  uint32_t i = 0;
  for (const char* spelling : spellings) {
    if (setup::equalsIgnoringCase(text, spelling)) return i;
    ++i;
  }
  return std::nullopt;
}

}  // namespace

void DriverSetupParser::getUInt64(std::string_view tag, uint64_t& value, bool& found,
                                  Status& status) {
  readTyped(*this, tag, value, found, status, "kSidlNotInteger",
            [](const std::string& t) { return readUnsigned(t); });
}

void DriverSetupParser::getInt64(std::string_view tag, int64_t& value, bool& found,
                                 Status& status) {
  readTyped(*this, tag, value, found, status, "kSidlNotInteger",
            [](const std::string& t) { return readSigned(t); });
}

void DriverSetupParser::getInt32(std::string_view tag, int32_t& value, bool& found,
                                 Status& status) {
  readTyped(*this, tag, value, found, status, "kSidlNotInteger",
            [](const std::string& t) { return narrowed<int32_t>(readSigned(t)); });
}

void DriverSetupParser::getUInt32(std::string_view tag, uint32_t& value, bool& found,
                                  Status& status) {
  // readUnsigned rejects a "-", so "-1" is not an integer here; it is not narrowed to a large
  // value.
  readTyped(*this, tag, value, found, status, "kSidlNotInteger",
            [](const std::string& t) { return narrowed<uint32_t>(readUnsigned(t)); });
}

void DriverSetupParser::getBoolean(std::string_view tag, bool& value, bool& found, Status& status) {
  readTyped(*this, tag, value, found, status, "kSidlNotBoolean",
            [](const std::string& t) -> std::optional<bool> {
              // The three true spellings come first, so an index below 3 means true. "TRUE"
              // matches "true", while "yes" or "2" fails.
              const auto index = spellingIndex(t, {"1", "VI_TRUE", "true", "0", "VI_FALSE", "false"});
              if (!index) return std::nullopt;
              return *index < 3;
            });
}

void DriverSetupParser::getAutoCloseBehavior(std::string_view tag, uint32_t& value, bool& found,
                                             Status& status) {
  // "Never" 0, "SameProcess" 1, "AnyProcess" 2.
  readTyped(*this, tag, value, found, status, nullptr, [](const std::string& t) {
    // A null kind leaves the failure with no elaboration, only the rejected text.
    return spellingIndex(t, {"Never", "SameProcess", "AnyProcess"});
  });
}

void DriverSetupParser::extractDriverSetup(std::string_view optionString, std::string& driverSetup,
                                           Status& status) {
  if (status.isError()) return;
  // When the option string has no such item, the default-built item's empty value overwrites
  // driverSetup.
  driverSetup = setup::findDriverSetupItem(optionString).value;
}

void DriverSetupParser::getLanguageFromOptionString(std::string_view optionString, bool& found,
                                                    std::string& language, Status& status) {
  found = false;
  if (status.isError()) return;
  std::string driverSetup;
  extractDriverSetup(optionString, driverSetup, status);
  DriverSetupParser parser;
  // Registering "Language" means a repeated Language entry fails as repeated.
  parser.addTag("Language", status);
  // The parse is non-strict, so other tags pass through. The DriverSetup value runs to the end of
  // the option string, so a later "X=1" item puts an "=" into this text and makes the parse fail.
  parser.parse(driverSetup, false, status);
  if (status.isError()) return;
  if (auto text = parser.value("Language")) {
    language = *text;
    found = true;
  }
}

}  // namespace hsdig
