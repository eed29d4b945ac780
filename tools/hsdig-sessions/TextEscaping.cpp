/*
 * Makes untrusted bytes printable as JSON string contents or terminal text, and counts display
 * width. All three walk the text with decodeAt, which checks one UTF-8 sequence at a time. On
 * invalid input it consumes exactly one byte, so the walk picks up again at the next byte.
 */
#include "tools/hsdig-sessions/TextEscaping.h"

#include <cstdint>
#include <cstdio>

namespace hsdig::tools {

namespace {

// Above every code point, so it never collides with a decoded value.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes the UTF-8 sequence at `at`, advancing `at` past it; kInvalid (and
// one byte) when the byte there starts no valid sequence.
char32_t decodeAt(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  std::size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  // Leads 0xC0 and 0xC1 can only start overlong two-byte forms, so they fall to the invalid
  // branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    ++at;
    return kInvalid;
  }
  // A sequence cut short by the end of the text is invalid. Only its lead byte is consumed, and
  // the bytes after it are judged on their own.
  if (text.size() - at < length) {
    ++at;
    return kInvalid;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(at + i);
    if ((next & 0xC0) != 0x80) {
      ++at;
      return kInvalid;
    }
    value = (value << 6) | (next & 0x3F);
  }
  // Catches overlong forms the lead byte alone does not: E0 80 80 decodes to 0, below the 0x800
  // minimum. ED A0 80 gives surrogate U+D800.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++at;
    return kInvalid;
  }
  at += length;
  return value;
}

bool isControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

std::string hexEscape(const char* format, unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string jsonStringContents(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    const char32_t c = decodeAt(text, at);
    if (c == kInvalid) {
      out += "\\ufffd";
    } else if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\b') {
      out += "\\b";
    } else if (c == '\f') {
      out += "\\f";
    } else if (isControl(c) || c == 0x2028 || c == 0x2029) {
      out += hexEscape("\\u%04x", static_cast<unsigned>(c));
    } else {
      // Valid characters are copied as their original bytes, not re-encoded.
      out.append(text.substr(start, at - start));
    }
  }
  return out;
}

std::string terminalText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    const char32_t c = decodeAt(text, at);
    if (c == kInvalid || isControl(c)) {
      for (std::size_t i = start; i < at; ++i) {
        // Each consumed byte is shown, so a tab gives \x09 and a lone 0xFF gives \xFF.
        out += hexEscape("\\x%02X", static_cast<unsigned char>(text[i]));
      }
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out.append(text.substr(start, at - start));
    }
  }
  return out;
}

std::size_t displayWidth(std::string_view text) {
  std::size_t width = 0;
  for (std::size_t at = 0; at < text.size();) {
    decodeAt(text, at);
    // Counts one per decoding step; on terminalText's output every step is one code point.
    ++width;
  }
  return width;
}

}  // namespace hsdig::tools
