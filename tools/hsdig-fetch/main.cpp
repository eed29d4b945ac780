// hsdig-fetch: acquires records on a digitizer that a host process serves
// and writes them as CSV, NumPy and PNG files.
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "Acquisition.h"
#include "Arguments.h"
#include "AxisTicks.h"
#include "CsvWriter.h"
#include "NpyWriter.h"
#include "OutputFile.h"
#include "PngPlot.h"
#include "Progress.h"

namespace {

using namespace hsdig::fetch;

// One requested output: the option that named it (used in messages), its path, and the writer that
// is called once the samples exist.
struct Output {
  const char* option;
  std::string path;
  std::function<bool(std::FILE*)> write;
};

// Registers a writer for each requested output, rejects the run if any path is unusable, acquires,
// writes every output even after one fails, then prints a summary to standard output. The result
// is kExitFailure when acquisition is incomplete or refused, or when any write fails.
int run(const Options& options) {
  // The writers capture this by reference. It stays null until acquisition succeeds and is set
  // before any writer runs.
  const Waveforms* fetched = nullptr;
  std::vector<Output> outputs;
  if (!options.csvPath.empty()) {
    outputs.push_back(
        {"--csv", options.csvPath, [&](std::FILE* f) { return writeCsv(f, *fetched); }});
  }
  if (!options.npyPath.empty()) {
    outputs.push_back(
        {"--npy", options.npyPath, [&](std::FILE* f) { return writeNpy(f, *fetched); }});
  }
  if (!options.pngPath.empty()) {
    outputs.push_back({"--png", options.pngPath, [&](std::FILE* f) {
                         return writePng(f, *fetched, options.plotWidth, options.plotHeight);
                       }});
  }
  // Every output is checked before the instrument is touched: a run that
  // cannot keep its results is not started.
  for (const Output& output : outputs) {
    const std::string problem = outputProblem(output.path);
    if (!problem.empty()) {
      std::fprintf(stderr, "hsdig-fetch: %s %s: %s\n", output.option, output.path.c_str(),
                   problem.c_str());
      std::fputs(usage(), stderr);
      return kExitUsage;
    }
  }

  // The progress line is rewritten in place only when standard error is a terminal.
  Progress progress(stderr, ::isatty(STDERR_FILENO) == 1);
  Acquired acquired;
  // Only std::bad_alloc is caught here and reported as a lack of memory; any other exception
  // propagates.
  try {
    acquired = acquire(options, progress, stderr);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "hsdig-fetch: not enough memory for the samples of this run\n");
    return kExitFailure;
  }
  // A refusal alongside a complete run is reported, and the outputs are still written. It makes
  // the exit status a failure all the same.
  if (acquired.refusal) std::fputs(report(*acquired.refusal).c_str(), stderr);
  if (!acquired.complete) return kExitFailure;

  fetched = &acquired.waveforms;
  std::string written;
  bool allWritten = true;
  for (const Output& output : outputs) {
    // A failed output is reported and the loop goes on, so the remaining outputs are still
    // written. The summary lists only the paths that succeeded, e.g. "a.csv, b.png".
    const std::string problem = writeWhole(output.path, output.write);
    if (!problem.empty()) {
      std::fprintf(stderr, "hsdig-fetch: %s\n", problem.c_str());
      allWritten = false;
    } else {
      written += (written.empty() ? "" : ", ") + output.path;
    }
  }
  const Waveforms& w = acquired.waveforms;
  std::printf("resource:    %s\n", w.resource.c_str());
  // A rate beyond the model's fastest is coerced down to it: said, since
  // the samples are further apart than asked for.
  const bool slower = w.sampleRate < options.rate;
  if (slower) {
    std::fprintf(stderr,
                 "hsdig-fetch: the digitizer's fastest rate, %s, is below the %s asked for\n",
                 siQuantity(w.sampleRate, "S/s").c_str(), siQuantity(options.rate, "S/s").c_str());
  }
  std::printf("sample rate: %.0f S/s (%s; %s %g asked for)\n", w.sampleRate,
              siQuantity(w.sampleRate, "S/s").c_str(),
              slower ? "its fastest, below the" : "at least", options.rate);
  std::printf("samples:     %zu per record, %zu record%s, channels %s, format %s\n", w.samples,
              w.records, w.records == 1 ? "" : "s", channelList(w.channels).c_str(),
              sampleFormatName(w.format));
  std::printf("written:     %s\n", written.empty() ? "nothing" : written.c_str());
  return acquired.refusal || !allWritten ? kExitFailure : kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  // readArguments returns its texts instead of printing them. They are printed here, and run is
  // called only when the parse asked to go on.
  const Arguments arguments = readArguments(std::vector<std::string>(argv + 1, argv + argc));
  std::fputs(arguments.out.c_str(), stdout);
  std::fputs(arguments.err.c_str(), stderr);
  if (!arguments.run) return arguments.exitStatus;
  return run(arguments.options);
}
