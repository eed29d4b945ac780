// The run on the instrument, through the hsdigRemote_ exports only: open a
// remote session, enable the channels, set the timing, acquire, fetch in
// chunks and close.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "Arguments.h"
#include "Progress.h"
#include "Waveforms.h"
#include "hsdigRemote/vitypes.h"

namespace hsdig::fetch {

// A step that failed: the library's or the digitizer's status with the
// text the library gives for it, or (status 0) a result the tool cannot
// use, with what is wrong in `text`.
struct Refusal {
  std::string what;  // "opening Dev4", "fetching channel 1"
  ViStatus status = 0;
  std::string text;
};

// The standard error report of a refusal:
// "hsdig-fetch: <what>: error 0x<status>\n  <text>\n" (continuation lines
// of the text indented too), or "hsdig-fetch: <what>: <text>\n".
std::string report(const Refusal& refusal);

struct Acquired {
  Waveforms waveforms;
  bool complete = false;           // every sample of every waveform was fetched
  std::optional<Refusal> refusal;  // the first step that failed, the close included
};

// Runs the acquisition that `options` describes. Warnings (a positive
// status, such as clipped samples) are reported on `err` and the run goes
// on. The session is closed on every path; a failed close is a refusal
// even when every sample was fetched.
Acquired acquire(const Options& options, Progress& progress, std::FILE* err);

}  // namespace hsdig::fetch
