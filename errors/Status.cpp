/*
 * Implements Status: copies deep-copy the description into the target's own allocator, and moves
 * swap documents and leave the source at code 0. set applies the replacement rule before writing
 * component, file, line and an optional expression into the description. The description stays a
 * JSON null until set or setDescriptionJson makes it an object, and descriptionJson writes it out
 * as compact text.
 */
#include "errors/Status.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>

#include "errors/ErrorDescription.h"

namespace hsdig {

namespace {

// Source paths are recorded by their file name only: the build machine's
// folders mean nothing to the reader of an error text.
const char* baseName(const char* path) {
  // Only '/' is searched, so a path that uses backslash separators comes back whole.
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// Overwrites an existing member instead of adding a duplicate key, so repeated set calls leave one
// component, file and line; the key string is copied into the document's allocator.
void setMember(rapidjson::Document& doc, const char* key, rapidjson::Value value) {
  auto& alloc = doc.GetAllocator();
  auto found = doc.FindMember(key);
  if (found != doc.MemberEnd()) {
    found->value = value;
  } else {
    doc.AddMember(rapidjson::Value(key, alloc), value, alloc);
  }
}

}  // namespace

Status::Status(int32_t code, const std::source_location& where) {
  set(code, where);
}

Status::Status(const Status& other) : code_(other.code_) {
  description_.CopyFrom(other.description_, description_.GetAllocator());
}

Status& Status::operator=(const Status& other) {
  if (this != &other) {
    // Copies into a separate document first and then swaps, so the old description and its
    // allocator are freed when `fresh` goes out of scope.
    rapidjson::Document fresh;
    fresh.CopyFrom(other.description_, fresh.GetAllocator());
    description_.Swap(fresh);
    code_ = other.code_;
  }
  return *this;
}

Status::Status(Status&& other) noexcept : code_(other.code_) {
  description_.Swap(other.description_);
  other.code_ = 0;
}

Status& Status::operator=(Status&& other) noexcept {
  if (this != &other) {
    description_.Swap(other.description_);
    code_ = other.code_;
    other.code_ = 0;
  }
  return *this;
}

bool Status::set(int32_t code, const std::source_location& where, const char* expression) {
  // A refused code leaves both code and description untouched; for example, a held -5 against an
  // incoming 3 returns false.
  if (!replaces(code_, code)) return false;
  code_ = code;
  if (!description_.IsObject()) description_.SetObject();
  auto& alloc = description_.GetAllocator();
  setMember(description_, "component", rapidjson::Value(kComponentName, alloc));
  setMember(description_, "file", rapidjson::Value(baseName(where.file_name()), alloc));
  setMember(description_, "line", rapidjson::Value(static_cast<int64_t>(where.line())));
  if (expression != nullptr) {
    setMember(description_, "expression", rapidjson::Value(expression, alloc));
  }
  return true;
}

void Status::reset() {
  code_ = 0;
  rapidjson::Document fresh;
  description_.Swap(fresh);
}

std::string Status::descriptionJson() const {
  if (!description_.IsObject()) return {};
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  description_.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

bool Status::setDescriptionJson(const std::string& json) {
  rapidjson::Document parsed;
  description::ReadProblem problem;
  if (!description::read(json, parsed, problem) || !parsed.IsObject()) return false;
  description_.Swap(parsed);
  return true;
}

}  // namespace hsdig
