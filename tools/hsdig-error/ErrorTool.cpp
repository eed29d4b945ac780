/*
 * Implements the hsdig-error command: arguments become a code, a language index, an optional
 * description path or list mode, and a translator session supplies the text. In list mode, every
 * static description is paired with its status-table name and printed sorted by its mapped code as
 * an unsigned value. Otherwise, an optional description file is read under a size cap, parsed and
 * structurally checked before it reaches render. A file that cannot be used stops with exit 2 and
 * nothing on out. Exit 1 marks a nonzero code with no static text, though its rendered text is
 * still printed.
 */
#include "tools/hsdig-error/ErrorTool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

#include "errors/ErrorDescription.h"
#include "errors/StatusCodes.h"
#include "errors/translator/CodeMapping.h"

namespace hsdig::tools {

namespace {

constexpr std::size_t kDescriptionLimit = 16 * 1024 * 1024;

constexpr const char* kUsage =
    "usage: hsdig-error CODE [--lang en|fr|de|jp|ko|ch] [--description FILE]\n"
    "       hsdig-error --list [--lang en|fr|de|jp|ko|ch]\n"
    "       hsdig-error --help\n";

constexpr const char* kHelp =
    "Prints the full text of a status code of the digitizer driver's remote\n"
    "library, in the language asked for (English by default).\n"
    "\n"
    "  CODE               decimal (-1074097833) or hexadecimal (0xBFFA9157)\n"
    "  --lang LANG        en, fr, de, jp, ko or ch\n"
    "  --description FILE a structured error description (JSON) whose details\n"
    "                     are shown after the code's text\n"
    "  --list             every known code with the first line of its text\n"
    "  --help             this text\n"
    "\n"
    "Exit status: 0, or 1 when the code is unknown (its text is still\n"
    "printed), or 2 for bad usage or a description that cannot be used.\n";

// Returns the name's index in en, fr, de, jp, ko, ch order, which is the language number given to
// the translator session; the match is exact, so "EN" is refused.
std::optional<int> languageOf(const std::string& name) {
  const char* names[] = {"en", "fr", "de", "jp", "ko", "ch"};
  for (int i = 0; i < 6; ++i) {
    if (name == names[i]) return i;
  }
  return std::nullopt;
}

// A status code in decimal or hexadecimal; unsigned 32-bit values wrap.
std::optional<int32_t> codeOf(const std::string& text) {
  if (text.empty()) return std::nullopt;
  bool negative = text[0] == '-';
  std::string digits = negative ? text.substr(1) : text;
  // The leading '-' is already stripped, so strtoull never sees a sign; a second sign, as in "--5"
  // or "-+5", is refused rather than letting strtoull negate the value.
  if (digits.empty() || digits[0] == '-' || digits[0] == '+') return std::nullopt;
  char* end = nullptr;
  errno = 0;
  // Base 0 accepts a 0x prefix and also reads a leading 0 as octal, so "010" is 8.
  unsigned long long value = std::strtoull(digits.c_str(), &end, 0);
  if (end == digits.c_str() || *end != '\0' || errno == ERANGE) return std::nullopt;
  if (negative) {
    // The magnitude may reach 2147483648, which gives INT32_MIN; -1074097833 has magnitude
    // 1074097833 and converts directly.
    if (value > 2147483648ULL) return std::nullopt;
    return static_cast<int32_t>(-static_cast<int64_t>(value));
  }
  if (value > 0xFFFFFFFFULL) return std::nullopt;
  // Values up to 0xFFFFFFFF wrap through uint32_t: 0xBFFA9157 is 3220869463, minus 2^32 gives
  // -1074097833, the same code as its decimal form.
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// Closes a descriptor when the scope ends.
class Descriptor {
 public:
  // Takes ownership of fd, which may be negative after a failed open; only non-negative values are
  // closed, and copying is deleted so one descriptor is never closed twice.
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const noexcept { return fd_; }

 private:
  int fd_;
};

// The whole description file, at most kDescriptionLimit bytes. Anything that
// is not a readable file of that size is reported on `err`.
std::optional<std::string> readFile(const std::string& path, std::ostream& err) {
  // Every return below closes the descriptor through Descriptor; O_CLOEXEC keeps it out of
  // programs started by exec.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    err << "hsdig-error: cannot open " << path << ": " << std::strerror(errno) << "\n";
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    err << "hsdig-error: cannot read " << path << ": " << std::strerror(errno) << "\n";
    return std::nullopt;
  }
  if (S_ISDIR(info.st_mode)) {
    err << "hsdig-error: " << path << " is a directory, not a description file\n";
    return std::nullopt;
  }
  // Only a regular file has a meaningful st_size to refuse early; a FIFO or other stream goes on
  // to the bounded read loop.
  if (S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) > kDescriptionLimit) {
    err << "hsdig-error: " << path << " is larger than 16 MiB\n";
    return std::nullopt;
  }
  // Pipes and other streams have no size to check first: the limit holds
  // while reading.
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    // A read interrupted by a signal is retried rather than reported.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err << "hsdig-error: cannot read " << path << ": " << std::strerror(errno) << "\n";
      return std::nullopt;
    }
    if (n == 0) break;
    // The limit is checked before appending, so text never grows past it: a stream of exactly 16
    // MiB is accepted, and one byte more is refused.
    if (text.size() + static_cast<std::size_t>(n) > kDescriptionLimit) {
      err << "hsdig-error: " << path << " is larger than 16 MiB\n";
      return std::nullopt;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// Phrases a JSON type for the problem messages, with the article included so the callers can
// splice it into a sentence.
const char* typeName(const rapidjson::Value& value) {
  switch (value.GetType()) {
    case rapidjson::kNullType:
      return "null";
    case rapidjson::kFalseType:
    case rapidjson::kTrueType:
      return "a boolean";
    case rapidjson::kObjectType:
      return "an object";
    case rapidjson::kArrayType:
      return "an array";
    case rapidjson::kStringType:
      return "a string";
    case rapidjson::kNumberType:
      return "a number";
  }
  return "a value";
}

// What the translator needs of the nested errors of `error` (found at
// `where`): "nested_error", when present, is an array of objects with an
// integer "code", each checked the same way. The empty text when all is
// well. Recursion is bounded: the description was read with its depth limit.
std::string nestedErrorProblem(const rapidjson::Value& error, const std::string& where) {
  auto nested = error.FindMember("nested_error");
  if (nested == error.MemberEnd()) return {};
  // Builds a path-like location: a bad list inside the third top-level nested error is reported as
  // nested_error[2].nested_error.
  const std::string list = where.empty() ? "nested_error" : where + ".nested_error";
  if (!nested->value.IsArray()) {
    return list + " is " + typeName(nested->value) + ", not an array of errors";
  }
  rapidjson::SizeType index = 0;
  for (const auto& element : nested->value.GetArray()) {
    // index is incremented as each label is built, so labels count from 0.
    const std::string at = list + "[" + std::to_string(index++) + "]";
    if (!element.IsObject()) return at + " is " + typeName(element) + ", not an error object";
    auto code = element.FindMember("code");
    if (code == element.MemberEnd()) return at + " has no \"code\"";
    if (!code->value.IsInt()) {
      return at + ".code is " + typeName(code->value) + ", not a 32-bit status code";
    }
    // Checking stops at the first problem, depth first, so only one message is ever reported.
    std::string problem = nestedErrorProblem(element, at);
    if (!problem.empty()) return problem;
  }
  return {};
}

// Why `text` cannot serve as a description (empty when it can). Strings
// must be UTF-8, so nothing but UTF-8 reaches the output.
std::string descriptionProblem(const std::string& text) {
  rapidjson::Document document;
  description::ReadProblem problem;
  // The byte offset from the reader lets the message point into the file itself.
  if (!description::read(text, document, problem, /*validateUtf8=*/true)) {
    return "description unreadable at byte " + std::to_string(problem.offset) + ": " +
           problem.reason;
  }
  if (!document.IsObject()) {
    return std::string("the description is ") + typeName(document) + ", not a JSON object";
  }
  auto translator = document.FindMember("translator");
  if (translator == document.MemberEnd()) {
    return "the description has no \"translator\" (the name of the translator that renders it)";
  }
  if (!translator->value.IsString()) {
    return std::string("\"translator\" is ") + typeName(translator->value) + ", not a name";
  }
  return nestedErrorProblem(document, "");
}

std::string hex(int32_t code) {
  char buffer[16];
  // Formats the two's-complement bits, so -1074097833 prints as 0xBFFA9157; the 16-byte buffer
  // holds the 10 characters and the NUL.
  std::snprintf(buffer, sizeof buffer, "0x%08" PRIX32, static_cast<uint32_t>(code));
  return buffer;
}

}  // namespace

int runErrorTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const translator::TranslatorOptions& options) {
  std::optional<int32_t> code;
  std::optional<std::string> descriptionPath;
  // 0 is English, the first entry of languageOf's table.
  int language = 0;
  bool list = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      out << kUsage << "\n" << kHelp;
      return kExitOk;
    }
    if (arg == "--list") {
      list = true;
    } else if (arg == "--lang" || arg == "--description") {
      if (i + 1 >= args.size()) {
        err << "hsdig-error: " << arg << " needs a value\n" << kUsage;
        return kExitUsage;
      }
      const std::string& value = args[++i];
      if (arg == "--lang") {
        auto found = languageOf(value);
        if (!found) {
          err << "hsdig-error: unknown language '" << value << "'\n" << kUsage;
          return kExitUsage;
        }
        language = *found;
      } else {
        descriptionPath = value;
      }
    } else if (!code && (arg.empty() || arg[0] != '-' || codeOf(arg))) {
      code = codeOf(arg);
      if (!code) {
        err << "hsdig-error: '" << arg << "' is not a status code\n" << kUsage;
        return kExitUsage;
      }
    } else {
      err << "hsdig-error: unexpected argument '" << arg << "'\n" << kUsage;
      return kExitUsage;
    }
  }
  // Exactly one of --list and CODE is required (both or neither make the two sides equal), and
  // --description is refused together with --list; --lang is allowed in either mode.
  if (list == code.has_value() || (list && descriptionPath)) {
    err << kUsage;
    return kExitUsage;
  }

  translator::TranslatorSession session(options);
  if (list) {
    // Listed as callers see the codes: mapped, in order of their unsigned value.
    // The codes this system raises itself carry their name from the status
    // table.
    std::map<int32_t, const char*> names;
    // The names are keyed by the unmapped codes that listStaticDescriptions returns, so the lookup
    // comes before the mapping.
    for (const auto& row : status::kCodeRows) names.emplace(row.code, row.name);
    std::vector<std::pair<uint32_t, std::string>> rows;
    for (const auto& [original, text] : session.listStaticDescriptions(language)) {
      auto name = names.find(original);
      // The row key is the mapped code as unsigned, so 0x00000000 sorts first and negative codes
      // such as 0xBFFA9157 come after every positive one; only the text up to the first newline is
      // kept.
      rows.emplace_back(static_cast<uint32_t>(translator::cvmxl_mapErrorCode(original)),
                        (name == names.end() ? "" : std::string(name->second) + ": ") +
                            text.substr(0, text.find('\n')));
    }
    // Pairs sort by code, then by text when two original codes map to the same value.
    std::sort(rows.begin(), rows.end());
    for (const auto& [reported, firstLine] : rows) {
      auto code = static_cast<int32_t>(reported);
      out << hex(code) << "  " << code << "  " << firstLine << "\n";
    }
    return kExitOk;
  }

  std::string description;
  if (descriptionPath) {
    auto text = readFile(*descriptionPath, err);
    // readFile has already written the reason to err.
    if (!text) return kExitUsage;
    std::string problem = descriptionProblem(*text);
    if (!problem.empty()) {
      err << "hsdig-error: " << *descriptionPath << ": " << problem << "\n";
      return kExitUsage;
    }
    description = std::move(*text);
  }
  bool known = false;
  // Called only for its known flag; the text that is printed comes from render.
  session.staticDescription(*code, language, &known);
  auto translation = session.render(*code, description, language, translator::kFlagPlain);
  // A description the translator could not show is not passed over: the
  // text without it would read as if nothing was wrong.
  if (descriptionPath && !translation.firstFailure.empty()) {
    err << "hsdig-error: " << *descriptionPath
        << ": the translator cannot show the description: " << translation.firstFailure << "\n";
    return kExitUsage;
  }
  out << translation.text << "\n";
  // Code 0 counts as known even without a static text; any other code without one gives exit 1,
  // after its rendered text has been printed.
  return (known || *code == 0) ? kExitOk : kExitUnknownCode;
}

}  // namespace hsdig::tools
