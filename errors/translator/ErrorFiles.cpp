#include "errors/translator/ErrorFiles.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace hsdig::translator {

namespace {

constexpr std::size_t kLineLimit = 1024;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};
using Dir = std::unique_ptr<DIR, DirCloser>;

std::string_view trim(std::string_view s) {
  const char* space = " \t\r\n";
  auto first = s.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  auto last = s.find_last_not_of(space);
  return s.substr(first, last - first + 1);
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && strncasecmp(s.data(), prefix.data(), prefix.size()) == 0;
}

bool equalsNoCase(std::string_view s, std::string_view other) {
  return s.size() == other.size() && startsWithNoCase(s, other);
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 character at `at`, or 0 when the bytes
// there are not one (a stray continuation byte, an overlong form, a
// surrogate, a value beyond U+10FFFF, a truncated sequence).
std::size_t utf8CharacterLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// `text` with every byte that is not part of a well-formed UTF-8 character
// replaced by U+FFFD, so that what a file holds reaches callers as UTF-8.
std::string validUtf8(std::string text) {
  std::size_t at = 0;
  while (at < text.size() && (static_cast<unsigned char>(text[at]) < 0x80)) ++at;
  if (at == text.size()) return text;
  std::string out(text, 0, at);
  while (at < text.size()) {
    const std::size_t length = utf8CharacterLength(text, at);
    if (length == 0) {
      out.append(kReplacementCharacter);
      ++at;
    } else {
      out.append(text, at, length);
      at += length;
    }
  }
  return out;
}

// The number of bytes at the end of `piece` that begin a UTF-8 character
// the piece does not complete.
std::size_t incompleteTail(std::string_view piece) {
  for (std::size_t back = 1; back <= 3 && back <= piece.size(); ++back) {
    const auto c = static_cast<unsigned char>(piece[piece.size() - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t needed = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return needed > back ? back : 0;
  }
  return 0;
}

// Reads a file as UTF-8, line by line, as a 1024-character line buffer
// does: a longer line arrives in pieces, and a character that the buffer
// would cut moves whole to the next piece. A byte-order mark at the start
// of the file is skipped. The line ending is removed.
class LineReader {
 public:
  explicit LineReader(std::FILE* f) : f_(f) {}
  bool next(std::string& line) {
    char buffer[kLineLimit];
    line.swap(carry_);
    carry_.clear();
    const int room = static_cast<int>(sizeof buffer - line.size());
    if (std::fgets(buffer, room, f_) == nullptr) {
      if (line.empty()) return false;
    } else {
      const std::size_t before = line.size();
      line.append(buffer);
      const bool cut =
          line.size() - before == static_cast<std::size_t>(room - 1) && line.back() != '\n';
      if (cut) {
        const std::size_t tail = incompleteTail(line);
        carry_.assign(line, line.size() - tail, tail);
        line.resize(line.size() - tail);
      }
    }
    if (first_) {
      first_ = false;
      if (std::string_view(line).starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return true;
  }
  bool failed() const { return std::ferror(f_) != 0; }

 private:
  std::FILE* f_;
  std::string carry_;  // the start of a character cut at the end of a piece
  bool first_ = true;
};

// The code of an error section heading, or nothing when `line` is not one.
std::optional<int32_t> sectionCode(std::string_view line) {
  constexpr std::string_view kOpen = "<cverror code=";
  if (!startsWithNoCase(line, kOpen) || line.size() <= kOpen.size()) return std::nullopt;
  char quote = line[kOpen.size()];
  if (quote != '"' && quote != '\'') return std::nullopt;
  std::string digits(line.substr(kOpen.size() + 1));
  const char* start = digits.c_str();
  char* end = nullptr;
  errno = 0;
  long long value = std::strtoll(start, &end, 0);
  if (end == start || errno == ERANGE) return std::nullopt;
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

bool hasExplanationExtension(std::string_view name) {
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  auto ext = name.substr(dot + 1);
  return equalsNoCase(ext, "txt") || equalsNoCase(ext, "err");
}

}  // namespace

ErrorFileLookup searchErrorFile(const std::string& path, int32_t code) {
  ErrorFileLookup result;
  File file(std::fopen(path.c_str(), "r"));
  if (!file) {
    result.failure = kCouldNotOpenFile;
    return result;
  }
  LineReader reader(file.get());
  std::string line;
  if (!reader.next(line) || !startsWithNoCase(line, "<?xml version=\"1.0\"") ||
      !reader.next(line) || !equalsNoCase(trim(line), "<cvdocument>")) {
    result.failure = kCouldNotRead;
    return result;
  }
  while (reader.next(line)) {
    std::string_view heading = trim(line);
    if (heading.empty()) continue;
    if (equalsNoCase(heading, "</cvdocument>")) return result;
    if (equalsNoCase(heading, "<cvcomment>")) {
      bool closed = false;
      while (!closed && reader.next(line)) closed = equalsNoCase(trim(line), "</cvcomment>");
      if (!closed) {
        result.failure = kCouldNotRead;
        return result;
      }
      continue;
    }
    auto sectionOf = sectionCode(heading);
    if (!sectionOf) {
      result.failure = kBadSectionHeading;
      return result;
    }
    std::string description;
    bool closed = false;
    bool first = true;
    while (reader.next(line)) {
      std::string_view body = trim(line);
      if (equalsNoCase(body, "</cverror>")) {
        closed = true;
        break;
      }
      if (startsWithNoCase(body, "<cverror") || equalsNoCase(body, "</cvdocument>")) break;
      if (!first) description.push_back('\n');
      description.append(line);
      first = false;
    }
    if (!closed) {
      result.failure = kMissingEnd;
      return result;
    }
    if (*sectionOf == code) {
      result.text = validUtf8(std::move(description));
      return result;
    }
  }
  // The file ended without "</cvdocument>".
  result.failure = kCouldNotRead;
  return result;
}

ErrorFileLookup searchErrorFolder(const std::string& folder, int32_t code) {
  ErrorFileLookup result;
  Dir dir(opendir(folder.c_str()));
  if (!dir) {
    if (errno != ENOENT && errno != ENOTDIR) result.failure = kOpenDirFailed;
    return result;
  }
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir.get())) {
    if (hasExplanationExtension(entry->d_name)) names.emplace_back(entry->d_name);
  }
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    std::string path = folder + "/" + name;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 && lstat(path.c_str(), &info) != 0) {
      if (result.failure.empty()) result.failure = kFileInfoFailed;
      continue;
    }
    if (S_ISDIR(info.st_mode)) continue;
    ErrorFileLookup one = searchErrorFile(path, code);
    if (one.text) {
      result.text = std::move(one.text);
      return result;
    }
    if (result.failure.empty()) result.failure = std::move(one.failure);
  }
  return result;
}

}  // namespace hsdig::translator
