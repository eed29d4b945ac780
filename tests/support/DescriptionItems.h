// Reading the "ordered_data" items of a Status's error description in tests.
#pragma once

#include <string>
#include <vector>

#include "errors/Status.h"

namespace hsdig::test {

struct DescriptionItem {
  std::string type;   // "usage", "elaboration", ...
  std::string usage;  // the item's key
  std::string value;  // a text value ("" for other kinds)
};

inline std::vector<DescriptionItem> descriptionItems(const Status& status) {
  std::vector<DescriptionItem> items;
  const auto& document = status.description();
  if (!document.IsObject() || !document.HasMember("translator_info")) return items;
  const auto& info = document["translator_info"];
  if (!info.IsObject() || !info.HasMember("ordered_data") || !info["ordered_data"].IsArray())
    return items;
  for (const auto& item : info["ordered_data"].GetArray()) {
    DescriptionItem entry;
    if (item.HasMember("type") && item["type"].IsString()) entry.type = item["type"].GetString();
    if (item.HasMember("usage") && item["usage"].IsString())
      entry.usage = item["usage"].GetString();
    if (item.HasMember("value") && item["value"].IsString())
      entry.value = std::string(item["value"].GetString(), item["value"].GetStringLength());
    items.push_back(entry);
  }
  return items;
}

// "type:usage=value" of every item, joined by " | ", for compact expectations.
inline std::string describe(const Status& status) {
  std::string text;
  for (const auto& item : descriptionItems(status)) {
    if (!text.empty()) text += " | ";
    text += item.type + ":" + item.usage;
    if (!item.value.empty()) text += "=" + item.value;
  }
  return text;
}

}  // namespace hsdig::test
