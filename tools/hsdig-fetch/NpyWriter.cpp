/*
 * Writes the samples as a NumPy array. npyType gives the dtype of the sample format and npyHeader
 * the padded header; writeNpy then writes that header and, in one fwrite, the single sample buffer
 * that matches the format.
 */
#include "NpyWriter.h"

#include <bit>

namespace hsdig::fetch {

// The data is written as it lies in memory; the types above say little-endian.
static_assert(std::endian::native == std::endian::little, "npy data is written little-endian");

const char* npyType(SampleFormat format) {
  switch (format) {
    case SampleFormat::F64:
      return "<f8";
    case SampleFormat::I16:
      return "<i2";
    case SampleFormat::I8:
      return "|i1";
  }
  // Reached only for a value outside the three formats, which gets the double type.
  return "<f8";
}

std::string npyHeader(const std::string& descr, std::uint64_t rows, std::uint64_t columns) {
  std::string dictionary = "{'descr': '" + descr + "', 'fortran_order': False, 'shape': (" +
                           std::to_string(rows) + ", " + std::to_string(columns) + "), }";
  // Magic (6), version (2), length (2), dictionary, padding, newline.
  const std::size_t unpadded = 10 + dictionary.size() + 1;
  // For "<f8" with shape (2, 1000), the dictionary is 62 characters and unpadded is 73, so 55
  // spaces are added; the newline then ends at byte 128, two blocks of 64.
  dictionary.append((64 - unpadded % 64) % 64, ' ');
  dictionary += '\n';
  const std::size_t length = dictionary.size();
  std::string header = "\x93NUMPY";
  // The version bytes are appended one at a time because a string built from a literal stops at
  // its first zero byte.
  header += '\x01';
  header += '\x00';
  header += static_cast<char>(length & 0xff);
  header += static_cast<char>((length >> 8) & 0xff);
  return header + dictionary;
}

bool writeNpy(std::FILE* out, const Waveforms& waveforms) {
  const std::string header =
      npyHeader(npyType(waveforms.format), waveforms.waveformCount(), waveforms.samples);
  if (std::fwrite(header.data(), 1, header.size(), out) != header.size()) return false;
  const std::size_t count = waveforms.waveformCount() * waveforms.samples;
  switch (waveforms.format) {
    case SampleFormat::F64:
      return std::fwrite(waveforms.f64.data(), sizeof(double), count, out) == count;
    case SampleFormat::I16:
      return std::fwrite(waveforms.i16.data(), sizeof(std::int16_t), count, out) == count;
    case SampleFormat::I8:
      return std::fwrite(waveforms.i8.data(), sizeof(std::int8_t), count, out) == count;
  }
  return false;
}

}  // namespace hsdig::fetch
