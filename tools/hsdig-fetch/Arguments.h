// hsdig-fetch's command line: what to acquire and where to write it, every
// value checked before a session is opened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SampleFormat.h"
#include "tools/common/CommandLine.h"

namespace hsdig::fetch {

using tools::kExitFailure;
using tools::kExitOk;
using tools::kExitUsage;

// Bounds of the values the tool accepts. The sample and record bounds are
// the largest record length and record count the digitizer takes; the
// memory cap bounds the one buffer that holds every fetched sample.
inline constexpr std::int64_t kMaxSamples = 67108864;  // 2^26 per record
inline constexpr std::int64_t kMaxRecords = 100000;
inline constexpr int kMaxChannel = 63;
inline constexpr double kMaxRate = 1.0e10;  // samples per second
inline constexpr double kMaxTimeout = 86400.0;
inline constexpr std::uint64_t kMaxSampleBytes = std::uint64_t{1} << 30;  // 1 GiB
inline constexpr int kMinPlotWidth = 320, kMaxPlotWidth = 8000;
inline constexpr int kMinPlotHeight = 200, kMaxPlotHeight = 8000;

struct Options {
  std::string resource;
  std::vector<int> channels;  // in the order given, no repeats
  std::int64_t samples = 0;   // per record
  double rate = 0;            // at least this many samples per second
  SampleFormat format = SampleFormat::F64;
  std::int64_t records = 1;
  std::string csvPath, npyPath, pngPath;  // empty: not written
  std::string optionString;               // the driver's, as given
  double timeoutSeconds = 10.0;
  int plotWidth = 1000, plotHeight = 600;
};

using Arguments = tools::CommandLine<Options>;

// Reads `args` (without the program name). Checks the values and their
// product (samples x records x channels x sample size within
// kMaxSampleBytes), not the output paths: those are the file system's.
Arguments readArguments(const std::vector<std::string>& args);

// The usage lines, as bad usage shows them.
const char* usage();

// The channel list as the driver takes it ("0,1").
std::string channelList(const std::vector<int>& channels);

}  // namespace hsdig::fetch
