/*
 * Rewrites the value of the DriverSetup item inside an option string, splicing the new value in
 * through withDriverSetup. mergeDriverSetup checks the combined text with DriverSetupParser before
 * splicing. setDriverSetupTag splits the value into tag:value entries, groups them by
 * ResourceName, sets the tag in each group and rebuilds the value with joined.
 */
#include "session/DriverSetupEdit.h"

#include <vector>

#include "errors/ErrorDescription.h"
#include "errors/StatusCodes.h"
#include "session/DriverSetupParser.h"

namespace hsdig {
namespace {

std::string withDriverSetup(std::string_view optionString, const setup::DriverSetupItem& where,
                            const std::string& value) {
  // An existing item keeps the option string up to where its value starts; the new value replaces
  // everything from there on.
  if (where.present) return std::string(optionString.substr(0, where.valueStart)) + value;
  std::string result(optionString);
  // A "," is added only when the string holds more than whitespace: "" gives "DriverSetup=x", and
  // "Simulate=1" gives "Simulate=1,DriverSetup=x".
  if (!setup::trim(result).empty()) result += ",";
  return result + "DriverSetup=" + value;
}

struct Entry {
  std::string tag;
  std::string value;
};

std::string joined(const std::vector<Entry>& entries) {
  std::string text;
  for (const auto& entry : entries) {
    if (!text.empty()) text += ";";
    text += entry.tag + ":" + entry.value;
  }
  return text;
}

bool isResourceName(const Entry& entry) {
  return setup::equalsIgnoringCase(entry.tag, "ResourceName");
}

}  // namespace

std::string mergeDriverSetup(std::string_view optionString, std::string_view text, Status& status) {
  if (status.isError()) return std::string(optionString);
  text = setup::trim(text);
  if (text.empty()) return std::string(optionString);
  const setup::DriverSetupItem where = setup::findDriverSetupItem(optionString);
  const std::string value =
      where.value.empty() ? std::string(text) : where.value + ";" + std::string(text);

  Status parsed;
  DriverSetupParser parser;
  // Parsing the combined value catches conflicts between the old entries and the new ones, not
  // only errors in the new text.
  parser.parse(value, false, parsed);
  if (parsed.isError()) {
    if (status.set(status::kBadOptionName)) {
      description::prepare(status);
      description::addNestedError(status, parsed);
    }
    return std::string(optionString);
  }
  return withDriverSetup(optionString, where, value);
}

std::string setDriverSetupTag(std::string_view optionString, std::string_view tag,
                              std::string_view value, Status& status) {
  if (status.isError()) return std::string(optionString);
  const std::string name(setup::trim(tag));
  const std::string newValue(setup::trim(value));
  // The tag may not contain ":", ";", "=" or ","; the value may not contain ";" or "=". Either
  // would break the entry syntax that joined writes.
  if (name.empty() || newValue.empty() || name.find_first_of(":;=,") != std::string::npos ||
      newValue.find_first_of(";=") != std::string::npos) {
    setup::fail(status, status::kBadOptionValue, nullptr, newValue);
    return std::string(optionString);
  }
  const setup::DriverSetupItem where = setup::findDriverSetupItem(optionString);
  std::vector<Entry> entries;
  for (const auto& [entryTag, entryValue] : setup::splitEntries(where.value, status))
    entries.push_back({std::string(entryTag), std::string(entryValue)});
  if (status.isError()) return std::string(optionString);

  // Groups: [begin, end) ranges of entries, one per instrument.
  std::vector<std::pair<size_t, size_t>> groups;
  bool named = false;
  for (const auto& entry : entries) named = named || isResourceName(entry);
  if (!named) {
    groups.push_back({0, entries.size()});
  } else {
    // Once any ResourceName appears, the first entry must be one, or its entries would belong to
    // no group.
    if (!isResourceName(entries.front())) {
      setup::fail(status, status::kBadDriverSetupResources, "kSidlNoResourceName",
                  entries.front().tag);
      return std::string(optionString);
    }
    std::vector<std::string> seen;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (!isResourceName(entries[i])) continue;
      for (const auto& earlier : seen) {
        if (setup::equalsIgnoringCase(earlier, entries[i].value)) {
          setup::fail(status, status::kBadDriverSetupResources, "kSidlRepeatedResourceName",
                      entries[i].value);
          return std::string(optionString);
        }
      }
      seen.push_back(entries[i].value);
      // Each ResourceName closes the previous group at its own index. For example, [RN:a, X:1,
      // RN:b] gives groups [0,2) and [2,3).
      if (!groups.empty()) groups.back().second = i;
      groups.push_back({i, entries.size()});
    }
  }

  std::vector<Entry> result;
  for (const auto& [begin, end] : groups) {
    bool set = false;
    for (size_t i = begin; i < end; ++i) {
      if (setup::equalsIgnoringCase(entries[i].tag, name)) {
        if (set) continue;  // a repeated tag collapses into the one set here
        // A replaced entry keeps its tag's original case.
        result.push_back({entries[i].tag, newValue});
        set = true;
      } else {
        result.push_back(entries[i]);
      }
    }
    // Continuing the example, setting X to 2 yields "ResourceName:a;X:2;ResourceName:b;X:2".
    if (!set) result.push_back({name, newValue});
  }
  return withDriverSetup(optionString, where, joined(result));
}

}  // namespace hsdig
