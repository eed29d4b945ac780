// What one run fetched: every record of every channel in one buffer of the
// fetched format, with its timing record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "SampleFormat.h"
#include "hsdigRemote/hsdigRecords.h"

namespace hsdig::fetch {

struct Waveforms {
  std::string resource;
  SampleFormat format = SampleFormat::F64;
  double sampleRate = 0;  // as the digitizer set it
  std::vector<int> channels;
  std::size_t records = 0;
  std::size_t samples = 0;  // per record
  // Waveform w = c x records + r (record r of channels[c]) holds samples
  // [w x samples, (w + 1) x samples) of the one vector of the format.
  std::vector<double> f64;
  std::vector<std::int16_t> i16;
  std::vector<std::int8_t> i8;
  std::vector<hsdigWfmInfo> info;  // one per waveform, as the first sample's fetch gave it

  std::size_t waveformCount() const { return channels.size() * records; }

  // Sample i of waveform w in volts: the sample itself for f64, code x gain
  // + offset of the waveform's timing record for the binary formats.
  double volts(std::size_t w, std::size_t i) const {
    const std::size_t at = w * samples + i;
    switch (format) {
      case SampleFormat::F64:
        return f64[at];
      case SampleFormat::I16:
        return i16[at] * info[w].gain + info[w].offset;
      case SampleFormat::I8:
        return i8[at] * info[w].gain + info[w].offset;
    }
    return 0;
  }

  // The time of sample i of waveform w in seconds, relative to the trigger.
  double time(std::size_t w, std::size_t i) const {
    return info[w].relativeInitialX + static_cast<double>(i) * info[w].xIncrement;
  }
};

}  // namespace hsdig::fetch
