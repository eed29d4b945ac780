/*
 * Parses the JSON device database with a rapidjson event reader whose handler is a state machine:
 * each event is checked against the current position and either moves the position on or stops the
 * reader with a reason. Devices and their typed properties are built directly as the events
 * arrive, so no document tree is kept. parseDatabase turns a stop or a reader error into
 * "origin:line: reason". loadDatabase chooses the file named by the environment variable or the
 * compiled-in text, refuses oversized files, and wraps the result in a shared pointer to a const
 * Database.
 */
#include "Database.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace cvsys {
namespace {

// Builds the database while the reader walks the text, so that a document
// of the wrong shape stops the reader at the offending place and the error
// can name its line. Every handler answers false (stopping the reader) with
// `reason` set.
class Builder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Builder> {
 public:
  // The place in the expected document. Every handler switches on it, and kExpected is indexed by
  // it, so the order of the enumerators and of kExpected's texts must stay the same.
  enum class At {
    Start,
    Root,
    DevicesMember,
    Devices,
    Device,
    Name,
    PropertiesMember,
    Properties,
    Value,
    IdentifierKey,
    IdentifierText,
    IdentifierEnd,
    Done
  };

  // database.devices.back() is the device being read, because a device is appended as soon as its
  // object starts.
  Database database;
  // Stays empty when the reader rejects the text on its own, such as a syntax error; parseDatabase
  // then uses rapidjson's message.
  std::string reason;

  // Objects are accepted in only four places: the root, each device, a device's properties, and a
  // property value of the form {"identifier": ...}.
  bool StartObject() {
    switch (at_) {
      case At::Start:
        return move(At::Root);
      case At::Devices:
        database.devices.emplace_back();
        return move(At::Device);
      case At::PropertiesMember:
        return move(At::Properties);
      case At::Value:
        return move(At::IdentifierKey);
      default:
        return unexpected("an object");
    }
  }
  // An identifier object ends in IdentifierEnd, after its one string, and returns to Properties,
  // so it counts as one property value.
  bool EndObject(rapidjson::SizeType) {
    switch (at_) {
      case At::Root:
        return move(At::Done);
      case At::Device:
        return move(At::Devices);
      case At::Properties:
        return move(At::Device);
      case At::IdentifierEnd:
        return move(At::Properties);
      default:
        return unexpected("the end of an object");
    }
  }
  bool StartArray() {
    if (at_ == At::DevicesMember) return move(At::Devices);
    return unexpected("an array");
  }
  bool EndArray(rapidjson::SizeType) {
    if (at_ == At::Devices) return move(At::Root);
    return unexpected("the end of an array");
  }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    const std::string key(text, length);
    switch (at_) {
      case At::Root:
        if (key == "devices") return move(At::DevicesMember);
        return fail("unknown member \"" + key + "\" (expected \"devices\")");
      case At::Device:
        if (key == "name") return move(At::Name);
        if (key == "properties") return move(At::PropertiesMember);
        return fail("unknown device member \"" + key + "\" (expected \"name\" or \"properties\")");
      case At::Properties:
        return propertyKey(key);
      case At::IdentifierKey:
        if (key == "identifier") return move(At::IdentifierText);
        return fail("unknown member \"" + key + "\" (a property object holds \"identifier\")");
      default:
        return unexpected("a member name");
    }
  }
  // A device name fills the ids in kNameIds only where they are absent. Properties given after the
  // name overwrite it, because propertyKey lets these ids repeat, and properties given before it
  // are kept by try_emplace. Either way, the explicit property wins.
  bool String(const char* text, rapidjson::SizeType length, bool) {
    const std::string value(text, length);
    if (at_ == At::Name) {
      auto& device = database.devices.back();
      for (uint32_t id : kNameIds) device.try_emplace(id, value);
      return move(At::Device);
    }
    if (at_ == At::Value) return store(value);
    if (at_ == At::IdentifierText) return identifier(value);
    return unexpected("a string");
  }
  bool Bool(bool value) { return at_ == At::Value ? store(value) : unexpected("a boolean"); }
  // A value is kept as a sign and a magnitude, so -5 becomes {true, 5}. Widening to int64_t first
  // keeps INT_MIN from overflowing.
  bool Int(int value) { return integer(value < 0, value < 0 ? -int64_t(value) : value); }
  bool Uint(unsigned value) { return integer(false, value); }
  bool Int64(int64_t value) {
    // Negating INT64_MIN in signed arithmetic would overflow. The unsigned subtraction yields 2^63
    // for it.
    return integer(value < 0, value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value));
  }
  bool Uint64(uint64_t value) { return integer(false, value); }
  bool Double(double value) { return at_ == At::Value ? store(value) : unexpected("a number"); }
  // No place in the document takes null.
  bool Null() { return unexpected("null"); }

 private:
  bool move(At next) {
    at_ = next;
    return true;
  }
  bool fail(std::string why) {
    reason = std::move(why);
    return false;
  }
  bool unexpected(const char* what) {
    static constexpr const char* kExpected[] = {
        "the database object",
        "\"devices\" or the end of the database object",
        "the array of devices",
        "a device object or the end of the devices",
        "\"name\", \"properties\" or the end of the device",
        "the device name (a string)",
        "the properties object",
        "a property id such as \"0x1024000\" or the end of the properties",
        "a property value (string, number, boolean or {\"identifier\": ...})",
        "\"identifier\"",
        "the identifier text",
        "the end of the identifier object",
        "nothing after the database object"};
    // For example, a number where a device member is expected gives: unexpected a number, expected
    // "name", "properties" or the end of the device.
    return fail(std::string("unexpected ") + what + ", expected " + kExpected[int(at_)]);
  }
  bool propertyKey(const std::string& key) {
    char* end = nullptr;
    errno = 0;
    // Base 0 reads "0x1024000" as hexadecimal, a leading 0 as octal, and anything else as decimal.
    const unsigned long long id = std::strtoull(key.c_str(), &end, 0);
    // strtoull accepts a sign and negates on '-', so signs are refused here. The checks also
    // reject an empty key, text left over after the number, overflow, and values that need more
    // than 32 bits.
    if (key.empty() || key[0] == '-' || key[0] == '+' || *end != '\0' || errno == ERANGE ||
        id > 0xFFFFFFFFull)
      return fail("property id \"" + key + "\" is not a 32-bit number");
    id_ = uint32_t(id);
    // A repeated id in one device is refused. The name ids are excepted, because the device's
    // "name" may have filled them already.
    if (database.devices.back().count(id_) && !isNameId(id_))
      return fail("property id \"" + key + "\" is given twice");
    return move(At::Value);
  }
  static bool isNameId(uint32_t id) { return id == kNameIds[0] || id == kNameIds[1]; }
  bool store(Value value) {
    database.devices.back()[id_] = std::move(value);
    return move(At::Properties);
  }
  bool integer(bool negative, uint64_t magnitude) {
    if (at_ != At::Value) return unexpected("a number");
    return store(Integer{negative, magnitude});
  }
  // Hyphens may stand anywhere and are skipped. Exactly 32 hexadecimal digits must remain, packed
  // two per byte, so "ab" gives the byte 0xAB.
  bool identifier(const std::string& text) {
    Identifier bytes{};
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '-') continue;
      const int digit = hexDigit(text[i]);
      if (digit < 0 || count >= 32) return badIdentifier(text);
      // An even count goes to the high nibble and an odd count to the low nibble of the same byte.
      bytes[count / 2] = uint8_t(bytes[count / 2] | (digit << ((count % 2) ? 0 : 4)));
      ++count;
    }
    if (count != 32) return badIdentifier(text);
    database.devices.back()[id_] = bytes;
    return move(At::IdentifierEnd);
  }
  bool badIdentifier(const std::string& text) {
    return fail("identifier \"" + text + "\" is not 32 hexadecimal digits");
  }
  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  At at_ = At::Start;
  uint32_t id_ = 0;
};

size_t lineOf(const std::string& text, size_t offset) {
  size_t line = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i)
    if (text[i] == '\n') ++line;
  return line;
}

}  // namespace

std::optional<Database> parseDatabase(const std::string& text, const std::string& origin,
                                      std::string& error) {
  Builder builder;
  rapidjson::Reader reader;
  // The stream reads through c_str(), so the reader treats the first NUL byte as the end of the
  // input.
  rapidjson::StringStream stream(text.c_str());
  // The reader checks that the input is valid UTF-8. Iterative parsing keeps deeply nested input
  // from growing the call stack.
  const auto result =
      reader.Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag>(stream,
                                                                                           builder);
  std::string reason;
  size_t offset = 0;
  if (result.IsError()) {
    reason = builder.reason.empty() ? rapidjson::GetParseError_En(result.Code()) : builder.reason;
    offset = result.Offset();
  } else if (text.find('\0') != std::string::npos) {
    reason = "the file holds a NUL byte";
    offset = text.find('\0');
  }
  if (!reason.empty()) {
    error = origin + ":" + std::to_string(lineOf(text, offset)) + ": " + reason;
    return std::nullopt;
  }
  return std::move(builder.database);
}

std::shared_ptr<const Database> loadDatabase(std::string& error) {
  const char* path = std::getenv(kDatabaseVariable);
  // If the variable is unset or empty, the compiled-in text is used.
  if (!path || !*path) {
    auto database = parseDatabase(kDefaultDatabase, "(compiled-in database)", error);
    return database ? std::make_shared<const Database>(std::move(*database)) : nullptr;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = std::string(path) + ": cannot be opened: " + std::strerror(errno);
    return nullptr;
  }
  std::ostringstream content;
  char chunk[65536];
  uintmax_t total = 0;
  // The loop also runs for a last, partly filled chunk: read() fails on it, but gcount() is still
  // above zero.
  while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
    total += uintmax_t(file.gcount());
    // Reading stops as soon as the running total passes the limit, so a huge file is never read in
    // full. A file of exactly kMaxFileSize bytes is accepted.
    if (total > kMaxFileSize) {
      error = std::string(path) + ": larger than " + std::to_string(kMaxFileSize) + " bytes";
      return nullptr;
    }
    content.write(chunk, file.gcount());
  }
  auto database = parseDatabase(content.str(), path, error);
  return database ? std::make_shared<const Database>(std::move(*database)) : nullptr;
}

}  // namespace cvsys
