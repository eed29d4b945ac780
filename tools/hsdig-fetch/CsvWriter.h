// CSV tables of the fetched samples, in volts, one line per sample.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "Waveforms.h"

namespace hsdig::fetch {

// The header line (without its newline): "time_s", then one column per
// channel in the order given, "ch<N>" for one record, "ch<N>_rec<R>" (R from
// 0) for each record of several.
std::string csvHeader(const std::vector<int>& channels, std::size_t records);

// A time in seconds with twelve significant digits ("1e-08", "2.5e-07"),
// which tells apart the samples of the longest record at the fastest rate.
std::string csvTime(double seconds);

// A value in volts, the shortest text that reads back as the same double
// ("0.125", "-0.0390625", "1e-05").
std::string csvVolts(double volts);

// Writes the header and one line per sample: the time of the first
// waveform's sample (every record has the same time axis relative to its
// trigger), then every waveform's sample in volts. Returns false when a
// write fails (errno tells why).
bool writeCsv(std::FILE* out, const Waveforms& waveforms);

}  // namespace hsdig::fetch
