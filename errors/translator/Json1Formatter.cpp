/*
 * Renders an error as text: the static description first, then the formatted dynamic details, then
 * an indented rendering of each nested error. renderJson1 asks the translator for the static text,
 * writes the description back to JSON for getDynamicDesc, and formatDynamicItems turns the
 * answer's "dynamic" list (and, in debug mode, its "debug" list) into one line per item. Nested
 * errors are rendered by calling renderJson1 again, and each result is indented three spaces.
 * Malformed input raises TranslationFailure with the internal error status, and failures met after
 * the static text is known are rethrown with rendered text attached.
 */
#include "errors/translator/Json1Formatter.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <vector>

#include "errors/ErrorDescription.h"
#include "errors/translator/Translator.h"
#include "errors/StatusCodes.h"

namespace hsdig::translator {

namespace {

constexpr const char* kItemNotObject =
    "json1 dynamic object invalid. each array item must be an object";
constexpr const char* kBadValueItem =
    "json1 dynamic object invalid. something's wrong with value item";
constexpr const char* kValueNotString = "json1 dynamic object invalid. value can only be string";
constexpr const char* kNestedNotArray = "nested_error contains invalid json type";
constexpr const char* kNestedElementInvalid =
    "nested_error contains invalid json type on one of the element";

// Every formatting error shares the internal error status, so callers can tell them apart only by
// message.
[[noreturn]] void fail(const char* message) {
  throw TranslationFailure(status::kInternalError, message);
}

// A string value is returned as is, and an array of strings is joined with ", ": ["a","b"] gives
// "a, b" and [] gives "". A missing value, or any element that is not a string, throws.
std::string valueText(const rapidjson::Value& item) {
  auto value = item.FindMember("value");
  if (value == item.MemberEnd()) fail(kBadValueItem);
  if (value->value.IsString()) return {value->value.GetString(), value->value.GetStringLength()};
  if (!value->value.IsArray()) fail(kValueNotString);
  std::string joined;
  bool first = true;
  for (const auto& element : value->value.GetArray()) {
    if (!element.IsString()) fail(kValueNotString);
    if (!first) joined += ", ";
    joined.append(element.GetString(), element.GetStringLength());
    first = false;
  }
  return joined;
}

// Appends the lines of one item list ("dynamic" or "debug").
void appendItems(const rapidjson::Value& document, const char* listName,
                 std::vector<std::string>& lines) {
  // Each item becomes one line: "empty" gives a blank line, "usage" gives "key: value", and any
  // other type gives the value alone. A missing list adds nothing.
  auto list = document.FindMember(listName);
  if (list == document.MemberEnd()) return;
  // An empty list may arrive as an empty object.
  if (list->value.IsObject() && list->value.MemberCount() == 0) return;
  // Any other non-array list, a non-empty object included, is reported with the item-not-object
  // message.
  if (!list->value.IsArray()) fail(kItemNotObject);
  for (const auto& item : list->value.GetArray()) {
    if (!item.IsObject()) fail(kItemNotObject);
    auto type = item.FindMember("type");
    if (type == item.MemberEnd() || !type->value.IsString()) fail(kBadValueItem);
    std::string_view kind(type->value.GetString(), type->value.GetStringLength());
    if (kind == "empty") {
      lines.emplace_back();
    } else if (kind == "usage") {
      auto key = item.FindMember("key");
      if (key == item.MemberEnd() || !key->value.IsString()) fail(kBadValueItem);
      lines.push_back(std::string(key->value.GetString(), key->value.GetStringLength()) + ": " +
                      valueText(item));
    } else {
      lines.push_back(valueText(item));
    }
  }
}

// Adds three spaces before each non-empty line and leaves empty lines empty, so "a\n\nb" becomes "
// a\n\n   b". Because the loop runs while start <= size, a trailing newline ends in an empty,
// unindented last line.
std::string indent(const std::string& block) {
  std::string out;
  std::size_t start = 0;
  while (start <= block.size()) {
    std::size_t end = block.find('\n', start);
    if (end == std::string::npos) end = block.size();
    if (end > start) out += "   ";
    out.append(block, start, end - start);
    if (end == block.size()) break;
    out.push_back('\n');
    start = end + 1;
  }
  return out;
}

// Only CR and LF are stripped from the two ends, so spaces stay; text made only of line breaks
// becomes empty.
std::string trimLineBreaks(std::string text) {
  std::size_t first = text.find_first_not_of("\r\n");
  if (first == std::string::npos) return {};
  std::size_t last = text.find_last_not_of("\r\n");
  return text.substr(first, last - first + 1);
}

// Debug output is wanted only when translator_info.is_debug is the boolean true; a missing member
// or any other type means no.
bool asksForDebug(const rapidjson::Value& description) {
  auto info = description.FindMember("translator_info");
  if (info == description.MemberEnd() || !info->value.IsObject()) return false;
  auto flag = info->value.FindMember("is_debug");
  return flag != info->value.MemberEnd() && flag->value.IsBool() && flag->value.GetBool();
}

std::string toJson(const rapidjson::Value& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value.Accept(writer);
  return {buffer.GetString(), buffer.GetSize()};
}

}  // namespace

// The answer must parse to an object, and a read failure is reported the same way as a non-object.
// Dynamic lines come before debug lines, and lines are joined by single newlines with none at the
// end.
std::string formatDynamicItems(std::string_view dynamicJson, bool debug) {
  // A manager library's translator answers too: its text is read with the
  // description's depth limit.
  rapidjson::Document document;
  description::ReadProblem problem;
  if (!description::read(dynamicJson, document, problem) || !document.IsObject()) {
    fail(kItemNotObject);
  }
  std::vector<std::string> lines;
  appendItems(document, "dynamic", lines);
  if (debug) appendItems(document, "debug", lines);
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.push_back('\n');
    out += lines[i];
  }
  return out;
}

std::string renderJson1(XlatorInterface& translator, int32_t code,
                        const rapidjson::Value* description, const Json1Request& request) {
  std::string text = translator.getStaticDesc(code, request.language, request.ade);
  // Without a description object there are no details to add.
  if (description == nullptr || !description->IsObject()) return trimLineBreaks(std::move(text));

  // Either the request or the description itself can turn on debug lines.
  bool debug = request.debug || asksForDebug(*description);
  try {
    std::string dynamicJson = translator.getDynamicDesc(toJson(*description), request.language,
                                                        request.ade, request.format);
    // A blank line separates the static text from the details.
    text += "\n\n";
    text += formatDynamicItems(dynamicJson, debug);
  } catch (TranslationFailure& failure) {
    // The static description stands even when the details cannot be shown.
    if (!failure.partialText().empty()) throw;
    // A failure that already carries text is rethrown untouched. Otherwise a copy carrying the
    // trimmed static text is thrown, and the status is copied over so whatever was recorded on the
    // original stays with it.
    TranslationFailure withText(failure.code(), failure.what(), trimLineBreaks(text));
    withText.status() = failure.status();
    throw withText;
  }
  // Trimming here makes each nested block below follow exactly one blank line.
  text = trimLineBreaks(std::move(text));

  // nested_error must be an array of objects, each with an integer "code". Otherwise the failure
  // carries the outer text rendered so far.
  auto nested = description->FindMember("nested_error");
  if (nested != description->MemberEnd()) {
    if (!nested->value.IsArray()) throw TranslationFailure(status::kInternalError, kNestedNotArray, text);
    for (const auto& element : nested->value.GetArray()) {
      if (!element.IsObject() || !element.HasMember("code") || !element["code"].IsInt()) {
        throw TranslationFailure(status::kInternalError, kNestedElementInvalid, text);
      }
      auto nestedCode = element.FindMember("code");
      std::string block;
      try {
        // Each element is rendered as a full error with the same request, so its own nested errors
        // gain another three spaces of indent.
        block = renderJson1(translator, nestedCode->value.GetInt(), &element, request);
      } catch (TranslationFailure& failure) {
        // What was rendered of the outer error stands.
        TranslationFailure withText(failure.code(), failure.what(), text);
        // The nested failure's own partial text is replaced by the outer text.
        withText.status() = failure.status();
        throw withText;
      }
      text += "\n\n";
      text += indent(block);
    }
  }
  // The last nested block may end in line breaks, so the whole text is trimmed once more.
  return trimLineBreaks(std::move(text));
}

}  // namespace hsdig::translator
