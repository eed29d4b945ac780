/*
 * Builds the JSON error description held in a Status and parses JSON text into such documents.
 * `read` feeds rapidjson's iterative reader through `DepthLimit`, which refuses nesting past
 * kMaxDepth, and rejects text that goes on after an embedded zero byte; `withinDepthLimit` applies
 * the same level count to a value already in memory, without recursion. `prepare` gives the
 * description the `translator` and `translator_info.ordered_data` layout, and the add functions
 * append items to `ordered_data` or records to the top-level `nested_error` and `internal_error`
 * arrays. Every value added is allocated from the description document's own allocator.
 */
#include "errors/ErrorDescription.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <utility>

namespace hsdig::description {

namespace {

using rapidjson::Value;

// Hands the parser's events on to the document, refusing the container that
// would open level kMaxDepth + 1. The parser runs iteratively, so this
// count is the only thing that grows with the nesting.
class DepthLimit {
 public:
  explicit DepthLimit(rapidjson::Document& next) : next_(next) {}

  bool Null() { return next_.Null(); }
  bool Bool(bool b) { return next_.Bool(b); }
  bool Int(int i) { return next_.Int(i); }
  bool Uint(unsigned u) { return next_.Uint(u); }
  bool Int64(int64_t i) { return next_.Int64(i); }
  bool Uint64(uint64_t u) { return next_.Uint64(u); }
  bool Double(double d) { return next_.Double(d); }
  bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) {
    return next_.RawNumber(s, n, copy);
  }
  bool String(const char* s, rapidjson::SizeType n, bool copy) { return next_.String(s, n, copy); }
  bool Key(const char* s, rapidjson::SizeType n, bool copy) { return next_.Key(s, n, copy); }
  // The level is checked before the document sees the event, so a refused container is never
  // started; returning false makes the reader stop at that bracket.
  bool StartObject() { return enter() && next_.StartObject(); }
  bool EndObject(rapidjson::SizeType members) {
    // Only containers that passed `enter` reach their end event, so this decrement always matches
    // an increment.
    --depth_;
    return next_.EndObject(members);
  }
  bool StartArray() { return enter() && next_.StartArray(); }
  bool EndArray(rapidjson::SizeType elements) {
    --depth_;
    return next_.EndArray(elements);
  }

  // The reader reports a refused container as a generic termination; this flag lets `read` give
  // the depth reason instead.
  bool tooDeep() const noexcept { return tooDeep_; }

 private:
  // With depth_ already at kMaxDepth the next opening is refused, so exactly kMaxDepth nested
  // levels are accepted and the one after fails.
  bool enter() {
    if (depth_ >= kMaxDepth) {
      tooDeep_ = true;
      return false;
    }
    ++depth_;
    return true;
  }

  rapidjson::Document& next_;
  int depth_ = 0;
  bool tooDeep_ = false;
};

Value text(std::string_view s, rapidjson::Document::AllocatorType& alloc) {
  // The length is passed explicitly, so `s` need not be zero-terminated, and the characters are
  // copied into `alloc`.
  return Value(s.data(), static_cast<rapidjson::SizeType>(s.size()), alloc);
}

// The member `key` of `object`, created with `init` when missing or of
// another JSON type than `wanted`.
Value& member(Value& object, const char* key, rapidjson::Type wanted,
              rapidjson::Document::AllocatorType& alloc) {
  // A member of the wrong type is replaced and its content lost; for example `"ordered_data": 5`
  // becomes an empty array.
  auto found = object.FindMember(key);
  if (found == object.MemberEnd()) {
    object.AddMember(Value(key, alloc), Value(wanted), alloc);
    // The member is looked up again because AddMember may move the member storage.
    return object[key];
  }
  if (found->value.GetType() != wanted) found->value = Value(wanted);
  return found->value;
}

rapidjson::Document& objectOf(Status& status) {
  auto& doc = status.description();
  // Any non-object description, such as null, is replaced by an empty object and its old value is
  // dropped.
  if (!doc.IsObject()) doc.SetObject();
  return doc;
}

Value& orderedData(Status& status) {
  // `prepare` guarantees both members exist with the right types, so the operator[] lookups below
  // always find them.
  prepare(status);
  auto& doc = status.description();
  return doc["translator_info"]["ordered_data"];
}

void pushItem(Status& status, const char* type, std::string_view usage, Value* value,
              Value* valueType) {
  auto& alloc = status.description().GetAllocator();
  Value item(rapidjson::kObjectType);
  item.AddMember("type", Value(type, alloc), alloc);
  item.AddMember("usage", text(usage, alloc), alloc);
  // AddMember moves from `*value` and `*valueType`, leaving the caller's values null.
  if (value) item.AddMember("value", *value, alloc);
  if (valueType) item.AddMember("value_type", *valueType, alloc);
  orderedData(status).PushBack(item, alloc);
}

void pushUsage(Status& status, std::string_view usage, Value value, const char* typeName) {
  // Called first so the description is an object before its allocator is used for the type name.
  auto& alloc = objectOf(status).GetAllocator();
  Value type(typeName, alloc);
  pushItem(status, "usage", usage, &value, &type);
}

}  // namespace

// `document` is touched only on success, when it is swapped with the freshly parsed value; on any
// failure it keeps its old content and `problem` holds the offset and reason.
bool read(std::string_view json, rapidjson::Document& document, ReadProblem& problem,
          bool validateUtf8) {
  constexpr unsigned kFlags = rapidjson::kParseIterativeFlag;
  rapidjson::MemoryStream memory(json.data(), json.size());
  rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(memory);
  rapidjson::ParseResult result;
  bool tooDeep = false;
  // `Populate` calls this with `parsed` as the handler; the lambda passes the parse result and the
  // depth flag out by reference.
  auto generate = [&](rapidjson::Document& handler) {
    rapidjson::Reader reader;
    DepthLimit limited(handler);
    result = validateUtf8
                 ? reader.Parse<kFlags | rapidjson::kParseValidateEncodingFlag>(stream, limited)
                 : reader.Parse<kFlags>(stream, limited);
    tooDeep = limited.tooDeep();
    return !result.IsError();
  };
  rapidjson::Document parsed;
  parsed.Populate(generate);
  // Checked before the general error, since a depth refusal also shows up as an error in `result`.
  if (tooDeep) {
    // The parser stops at the bracket that would open one level too many.
    problem = {result.Offset(), tooDeepReason()};
    return false;
  }
  if (result.IsError()) {
    problem = {result.Offset(), rapidjson::GetParseError_En(result.Code())};
    return false;
  }
  // The parser takes a zero byte for the end of the text; what follows one
  // would otherwise be ignored.
  if (stream.Tell() < json.size()) {
    // The reported offset is where parsing stopped, at the zero byte.
    problem = {stream.Tell(),
               rapidjson::GetParseError_En(rapidjson::kParseErrorDocumentRootNotSingular)};
    return false;
  }
  document.Swap(parsed);
  return true;
}

std::string tooDeepReason() {
  return "nested deeper than " + std::to_string(kMaxDepth) + " levels";
}

bool withinDepthLimit(const rapidjson::Value& value) {
  // Containers still to visit, with their level.
  std::vector<std::pair<const Value*, int>> pending;
  // A scalar root has no containers, so it is always within the limit; the root container counts
  // as level 1, matching `DepthLimit`.
  if (value.IsObject() || value.IsArray()) pending.emplace_back(&value, 1);
  while (!pending.empty()) {
    const Value* container = pending.back().first;
    const int depth = pending.back().second;
    pending.pop_back();
    // For example `[[1]]` holds the outer array at level 1 and the inner one at level 2, so it
    // fails only when kMaxDepth is below 2.
    if (depth > kMaxDepth) return false;
    auto visit = [&](const Value& child) {
      if (child.IsObject() || child.IsArray()) pending.emplace_back(&child, depth + 1);
    };
    if (container->IsArray()) {
      for (const auto& element : container->GetArray()) visit(element);
    } else {
      for (const auto& member : container->GetObject()) visit(member.value);
    }
  }
  return true;
}

void prepare(Status& status, bool isDebug) {
  // Only missing members are added: an existing `translator`, `version` or `is_debug` is kept as
  // it is, while `translator_info` and `ordered_data` are reset when they have the wrong type.
  auto& doc = objectOf(status);
  auto& alloc = doc.GetAllocator();
  if (!doc.HasMember("translator"))
    doc.AddMember("translator", Value(kTranslatorName, alloc), alloc);
  Value& info = member(doc, "translator_info", rapidjson::kObjectType, alloc);
  if (!info.HasMember("version")) info.AddMember("version", kTranslatorInfoVersion, alloc);
  if (!info.HasMember("is_debug")) info.AddMember("is_debug", isDebug, alloc);
  member(info, "ordered_data", rapidjson::kArrayType, alloc);
}

bool hasOrderedData(const Status& status) {
  // Read-only: unlike `prepare`, this never changes the description.
  const auto& doc = status.description();
  if (!doc.IsObject()) return false;
  auto info = doc.FindMember("translator_info");
  if (info == doc.MemberEnd() || !info->value.IsObject()) return false;
  auto data = info->value.FindMember("ordered_data");
  return data != info->value.MemberEnd() && data->value.IsArray();
}

void addUsage(Status& status, std::string_view usage, int32_t value) {
  // Each overload stores the value together with a type name string under `value_type`.
  pushUsage(status, usage, Value(value), "int32_t");
}
void addUsage(Status& status, std::string_view usage, uint32_t value) {
  pushUsage(status, usage, Value(value), "uint32_t");
}
void addUsage(Status& status, std::string_view usage, int64_t value) {
  pushUsage(status, usage, Value(value), "int64_t");
}
void addUsage(Status& status, std::string_view usage, uint64_t value) {
  pushUsage(status, usage, Value(value), "uint64_t");
}
void addUsage(Status& status, std::string_view usage, double value) {
  pushUsage(status, usage, Value(value), "double");
}
void addUsage(Status& status, std::string_view usage, bool value) {
  pushUsage(status, usage, Value(value), "bool");
}
void addUsage(Status& status, std::string_view usage, std::string_view value) {
  pushUsage(status, usage, text(value, objectOf(status).GetAllocator()), "string");
}
void addUsage(Status& status, std::string_view usage, const char* value) {
  // A null pointer is recorded as an empty string.
  addUsage(status, usage, std::string_view(value ? value : ""));
}
void addUsage(Status& status, std::string_view usage, const std::vector<int32_t>& values) {
  auto& alloc = objectOf(status).GetAllocator();
  Value array(rapidjson::kArrayType);
  // An empty vector is recorded as an empty array; the type name gives the element type.
  for (int32_t v : values) array.PushBack(v, alloc);
  pushUsage(status, usage, std::move(array), "int32_t");
}
void addUsage(Status& status, std::string_view usage, const std::vector<std::string>& values) {
  auto& alloc = objectOf(status).GetAllocator();
  Value array(rapidjson::kArrayType);
  for (const auto& v : values) array.PushBack(text(v, alloc), alloc);
  pushUsage(status, usage, std::move(array), "string");
}

void addEnumUsage(Status& status, std::string_view usage, int32_t value, uint32_t attributeId) {
  auto& alloc = objectOf(status).GetAllocator();
  Value val(value);
  // Here `value_type` is an object carrying "enum" and the attribute id instead of a plain type
  // name.
  Value type(rapidjson::kObjectType);
  type.AddMember("type", "enum", alloc);
  type.AddMember("id", attributeId, alloc);
  pushItem(status, "usage", usage, &val, &type);
}

void addElaboration(Status& status, std::string_view key) {
  // Elaboration and header items carry only `type` and `usage`, with no value.
  pushItem(status, "elaboration", key, nullptr, nullptr);
}

void addHeader(Status& status, std::string_view key) {
  pushItem(status, "header", key, nullptr, nullptr);
}

void addEmpty(Status& status) {
  auto& alloc = objectOf(status).GetAllocator();
  Value item(rapidjson::kObjectType);
  // An empty item has only a `type` member, not even `usage`.
  item.AddMember("type", "empty", alloc);
  orderedData(status).PushBack(item, alloc);
}

void addNestedError(Status& status, const Status& nested) {
  auto& doc = objectOf(status);
  auto& alloc = doc.GetAllocator();
  Value entry(rapidjson::kObjectType);
  // The nested description is deep-copied into this document's allocator; without one the entry
  // starts as an empty object.
  if (nested.hasDescription()) entry.CopyFrom(nested.description(), alloc);
  if (entry.HasMember("code")) {
    // The nested status's own code always wins over any `code` stored in its description.
    entry["code"] = nested.code();
  } else {
    entry.AddMember("code", nested.code(), alloc);
  }
  // `nested_error` sits at the top level of the description, so `prepare` is not needed here.
  member(doc, "nested_error", rapidjson::kArrayType, alloc).PushBack(entry, alloc);
}

void addInternalError(Status& status, std::string_view api, int64_t code, std::string_view text_) {
  auto& doc = objectOf(status);
  auto& alloc = doc.GetAllocator();
  Value record(rapidjson::kObjectType);
  // Each call appends one record with the API name, code and text copied in; earlier records are
  // kept.
  record.AddMember("api", text(api, alloc), alloc);
  record.AddMember("code", code, alloc);
  record.AddMember("string", text(text_, alloc), alloc);
  member(doc, "internal_error", rapidjson::kArrayType, alloc).PushBack(record, alloc);
}

}  // namespace hsdig::description
