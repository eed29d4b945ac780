/*
 * Converts text between UTF-8 and the code set of the current locale through iconv. Text made only
 * of ASCII bytes is returned as it stands, without opening a converter. Conversion failures become
 * an Exception with the encoding-failed status and the iconv call, errno and context added;
 * allocation failures become the out-of-memory status.
 */
#include "session/AnsiText.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "errors/ErrorDescription.h"
#include "errors/Exception.h"
#include "errors/StatusCodes.h"

namespace hsdig {
namespace {

[[noreturn]] void fail(std::string_view api, int error, std::string_view what) {
  Status status(status::kEncodingFailed);
  description::addInternalError(status, api, error, what);
  throw Exception(status);
}

class Converter {
 public:
  Converter(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {
    // iconv_open signals failure with (iconv_t)-1 and sets errno.
    if (cd_ == reinterpret_cast<iconv_t>(-1)) fail("iconv_open", errno, from + " to " + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

std::string ansiCodeSet() {
  const char* codeSet = nl_langinfo(CODESET);
  const std::string name = codeSet ? codeSet : "";
  // Locales without a code set, or with plain ASCII (ANSI_X3.4-1968 is its standard name), are
  // treated as UTF-8.
  if (name.empty() || name == "ANSI_X3.4-1968" || name == "ASCII") return "UTF-8";
  return name;
}

std::string ansiToUtf8(std::string_view text) {
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 128; })) {
    return std::string(text);
  }
  return ansiToUtf8(text, ansiCodeSet());
}

namespace {

// `text` converted from `from` to `to`; pure ASCII, the same in every code
// set in use, is taken as it stands. Every character of the code sets in
// use takes at most four bytes in either, and none is shorter than one.
std::string convertText(std::string_view text, const std::string& to, const std::string& from,
                        const std::string& failure) {
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 128; })) {
    return std::string(text);
  }
  try {
    Converter converter(to, from);
    std::string in(text);
    // Four bytes per input byte plus four, so 10 input bytes get 44 bytes of room.
    std::string out(in.size() * 4 + 4, '\0');
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    // One call converts everything; an invalid or incomplete input sequence fails the whole text.
    if (iconv(converter.get(), &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
      fail("iconv", errno, failure);
    }
    // Trims the output to the bytes iconv actually wrote.
    out.resize(out.size() - outLeft);
    return out;
  } catch (const std::bad_alloc&) {
    // Only allocation failures are mapped here; a failed conversion has already thrown its own
    // Exception.
    throw Exception(status::kOutOfMemory);
  }
}

}  // namespace

std::string ansiToUtf8(std::string_view text, const std::string& codeSet) {
  return convertText(text, "UTF-8", codeSet, "invalid or incomplete character for " + codeSet);
}

std::string utf8ToAnsi(std::string_view text, const std::string& codeSet) {
  return convertText(text, codeSet, "UTF-8", "character not representable in " + codeSet);
}

}  // namespace hsdig
