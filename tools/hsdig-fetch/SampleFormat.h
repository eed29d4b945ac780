// The sample formats the tool fetches, each with the fetch export it uses,
// its size and its NumPy type.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace hsdig::fetch {

enum class SampleFormat {
  F64,  // volts, hsdigRemote_Fetch
  I16,  // 16-bit codes, hsdigRemote_FetchBinary16
  I8,   // 8-bit codes, hsdigRemote_FetchBinary8
};

inline std::optional<SampleFormat> sampleFormatNamed(std::string_view name) {
  if (name == "f64") return SampleFormat::F64;
  if (name == "i16") return SampleFormat::I16;
  if (name == "i8") return SampleFormat::I8;
  return std::nullopt;
}

inline const char* sampleFormatName(SampleFormat format) {
  switch (format) {
    case SampleFormat::F64:
      return "f64";
    case SampleFormat::I16:
      return "i16";
    case SampleFormat::I8:
      return "i8";
  }
  return "?";
}

inline std::size_t sampleSize(SampleFormat format) {
  switch (format) {
    case SampleFormat::F64:
      return 8;
    case SampleFormat::I16:
      return 2;
    case SampleFormat::I8:
      return 1;
  }
  return 8;
}

}  // namespace hsdig::fetch
