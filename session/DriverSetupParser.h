// DriverSetupParser: the "DriverSetup" item of an IVI option string, a list
// of "tag:value" entries separated by ";", and the typed reading of its
// values.
//
// Grammar: the text is trimmed of " \t\r\n"; an empty text parses to
// nothing. It may not contain "=". Each entry runs to the next ";" (or the
// end); its tag runs to the entry's first ":", its value is the rest (so a
// value may hold further ":"). Tags and values are trimmed; tags compare
// without regard to case. Entries that hold only blanks (";;", a trailing
// ";") are skipped.
//
// Every operation takes a Status last and does nothing when it already holds
// an error; failures set it (never throw). Parse and value errors are
// 0xBFFA004C with a description whose elaboration names the kind of error
// ("kSidlSetupContainsEqual", "kSidlSetupNotParsed", "kSidlNoTag",
// "kSidlNoValue", "kSidlInvalidTag", "kSidlRepeatedTag", "kSidlNotInteger",
// "kSidlNotBoolean") followed by the offending text as "kUsageTypeRequestedValue".
// Registration problems and a strict parse without tags are -52003. A failed
// parse keeps the values stored before the failure and leaves the parser
// not marked parsed.
//
// Threads: one parser belongs to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "errors/Status.h"

namespace hsdig {

class DriverSetupParserInterface {
 public:
  virtual ~DriverSetupParserInterface() = default;
  virtual void addTag(std::string_view name, Status& status) = 0;
  virtual void parseStrict(std::string_view text, Status& status) = 0;
  virtual void parse(std::string_view text, bool strict, Status& status) = 0;
  // Copies the value and its terminator when bufferSize is greater than its
  // length and returns the length; otherwise copies nothing and returns
  // length + 1. A missing tag gives 0 and found false.
  virtual size_t getString(std::string_view tag, char* buffer, size_t bufferSize, bool& found,
                           Status& status) = 0;
  virtual void getInt64(std::string_view tag, int64_t& value, bool& found, Status& status) = 0;
  virtual void getUInt64(std::string_view tag, uint64_t& value, bool& found, Status& status) = 0;
  virtual void getInt32(std::string_view tag, int32_t& value, bool& found, Status& status) = 0;
  virtual void getUInt32(std::string_view tag, uint32_t& value, bool& found, Status& status) = 0;
  virtual void getBoolean(std::string_view tag, bool& value, bool& found, Status& status) = 0;
  // "Never" 0, "SameProcess" 1, "AnyProcess" 2, without regard to case.
  virtual void getAutoCloseBehavior(std::string_view tag, uint32_t& value, bool& found,
                                    Status& status) = 0;
  // The "Language" value of the option string's "DriverSetup" item.
  virtual void getLanguageFromOptionString(std::string_view optionString, bool& found,
                                           std::string& language, Status& status) = 0;
  // The value of the option string's "DriverSetup" item ("" when it has none).
  virtual void extractDriverSetup(std::string_view optionString, std::string& driverSetup,
                                  Status& status) = 0;
};

class DriverSetupParser : public DriverSetupParserInterface {
 public:
  void addTag(std::string_view name, Status& status) override;
  void parseStrict(std::string_view text, Status& status) override;
  void parse(std::string_view text, bool strict, Status& status) override;
  size_t getString(std::string_view tag, char* buffer, size_t bufferSize, bool& found,
                   Status& status) override;
  void getInt64(std::string_view tag, int64_t& value, bool& found, Status& status) override;
  void getUInt64(std::string_view tag, uint64_t& value, bool& found, Status& status) override;
  void getInt32(std::string_view tag, int32_t& value, bool& found, Status& status) override;
  void getUInt32(std::string_view tag, uint32_t& value, bool& found, Status& status) override;
  void getBoolean(std::string_view tag, bool& value, bool& found, Status& status) override;
  void getAutoCloseBehavior(std::string_view tag, uint32_t& value, bool& found,
                            Status& status) override;
  void getLanguageFromOptionString(std::string_view optionString, bool& found,
                                   std::string& language, Status& status) override;
  void extractDriverSetup(std::string_view optionString, std::string& driverSetup,
                          Status& status) override;

  bool isParsed() const noexcept { return parsed_; }
  // The value of a registered tag that has one.
  std::optional<std::string> value(std::string_view tag) const;

 private:
  struct Entry {
    std::string tag;
    std::string value;
  };
  Entry* find(std::string_view tag);
  const Entry* find(std::string_view tag) const;

  std::vector<Entry> entries_;  // registration order
  bool parsed_ = false;
};

// Helpers shared by the driver-setup code.
namespace setup {
inline constexpr const char* kBlanks = " \t\r\n";
std::string_view trim(std::string_view text);
bool equalsIgnoringCase(std::string_view a, std::string_view b);
// Sets status to `code` with the elaboration `kind` (when given) and
// `value` as "kUsageTypeRequestedValue" (when given); nothing when the status
// already holds an error.
void fail(Status& status, int32_t code, const char* kind, std::optional<std::string_view> value,
          const std::source_location& where = std::source_location::current());
// The "DriverSetup" item of an option string: its value runs to the end of
// the string, because driver-setup values may hold commas.
struct DriverSetupItem {
  bool present = false;
  size_t valueStart = 0;  // where the value starts in the option string
  std::string value;      // trimmed
};
DriverSetupItem findDriverSetupItem(std::string_view optionString);
// The entries of a driver-setup text as (tag, value), trimmed, in order,
// repeats included; the grammar's failures set the status and answer none.
std::vector<std::pair<std::string_view, std::string_view>> splitEntries(std::string_view text,
                                                                        Status& status);
}  // namespace setup

}  // namespace hsdig
