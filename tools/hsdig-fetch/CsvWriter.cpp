/*
 * Writes the fetched waveforms as a comma-separated table in volts. csvHeader names the columns;
 * writeCsv then builds each sample line from csvTime and csvVolts and writes the line as one
 * block.
 */
#include "CsvWriter.h"

#include <charconv>
#include <cstdio>

namespace hsdig::fetch {

std::string csvHeader(const std::vector<int>& channels, std::size_t records) {
  std::string line = "time_s";
  for (int c : channels) {
    if (records == 1) {
      line += ",ch" + std::to_string(c);
      continue;
    }
    for (std::size_t r = 0; r < records; ++r) {
      line += ",ch" + std::to_string(c) + "_rec" + std::to_string(r);
    }
  }
  return line;
}

std::string csvTime(double seconds) {
  char text[40];
  std::snprintf(text, sizeof text, "%.12g", seconds);
  return text;
}

std::string csvVolts(double volts) {
  char text[40];
  // With no format argument, to_chars gives the shortest round-trip text, which fits well within
  // 40 characters.
  const auto result = std::to_chars(text, text + sizeof text, volts);
  return std::string(text, result.ptr);
}

bool writeCsv(std::FILE* out, const Waveforms& waveforms) {
  std::string line = csvHeader(waveforms.channels, waveforms.records) + "\n";
  if (std::fputs(line.c_str(), out) == EOF) return false;
  const std::size_t count = waveforms.waveformCount();
  for (std::size_t i = 0; i < waveforms.samples; ++i) {
    // With no waveforms, each line is only a newline.
    line = count > 0 ? csvTime(waveforms.time(0, i)) : std::string();
    for (std::size_t w = 0; w < count; ++w) line += "," + csvVolts(waveforms.volts(w, i));
    line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), out) != line.size()) return false;
  }
  return true;
}

}  // namespace hsdig::fetch
