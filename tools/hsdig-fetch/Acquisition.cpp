#include "Acquisition.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "AxisTicks.h"
#include "hsdigAttributes.h"
#include "hsdigRemote/hsdigRemote.h"
#include "tools/common/SessionErrorText.h"

namespace hsdig::fetch {

namespace {

// The engine's attribute that holds a session's number of channels (the
// size of its channel table).
constexpr ViAttr kChannelCountAttribute = 1050203;
// Bytes one fetch call moves at most: large enough that the calls cost
// little beside the samples, small enough to report progress often and to
// stay far below the transport's frame limit.
constexpr std::size_t kChunkBytes = std::size_t{8} << 20;
// How often the acquisition's status is asked for while it runs.
constexpr auto kPollInterval = std::chrono::milliseconds(100);

using Clock = std::chrono::steady_clock;
using tools::indentedText;
using tools::sessionErrorText;

// One run: the session, what is known of the acquisition so far and the
// first failure.
class Run {
 public:
  Run(const Options& options, Progress& progress, std::FILE* err)
      : options_(options), progress_(progress), err_(err) {}
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
  ~Run() {
    if (vi_ != VI_NULL) hsdigRemote_close(vi_);
  }

  Acquired run() {
    result_.waveforms.resource = options_.resource;
    result_.waveforms.format = options_.format;
    result_.waveforms.channels = options_.channels;
    result_.waveforms.records = static_cast<std::size_t>(options_.records);
    result_.waveforms.samples = static_cast<std::size_t>(options_.samples);
    if (open() && configure() && await() && fetchAll()) result_.complete = true;
    close();
    return std::move(result_);
  }

 private:
  // True when the step may go on: success, or a warning (reported).
  bool accepted(ViStatus status, const std::string& what) {
    if (status == VI_SUCCESS) return true;
    const std::string text = sessionErrorText(vi_, status);
    hsdigRemote_ClearError(vi_);
    if (status > 0) {
      // Once per step and status: every chunk of a clipped channel warns.
      if (!warned_.insert({what, status}).second) return true;
      progress_.finish();
      std::fprintf(err_, "hsdig-fetch: %s: warning 0x%08X\n  %s\n", what.c_str(),
                   static_cast<unsigned>(status), indentedText(text).c_str());
      return true;
    }
    return refuse({what, status, text});
  }

  bool refuse(Refusal refusal) {
    if (!result_.refusal) result_.refusal = std::move(refusal);
    return false;
  }

  bool open() {
    std::string resource = options_.resource;
    const ViStatus status = hsdigRemote_InitWithOptions(resource.data(), VI_FALSE, VI_FALSE,
                                                        options_.optionString.c_str(), &vi_);
    return accepted(status, "opening " + options_.resource);
  }

  // The channels given enabled and every other disabled, the timing set and
  // read back, the acquisition started.
  bool configure() {
    ViInt32 count = 0;
    if (!accepted(hsdigRemote_GetAttributeViInt32(vi_, "", kChannelCountAttribute, &count),
                  "asking for the number of channels")) {
      return false;
    }
    std::vector<int> others;
    for (int c = 0; c < count; ++c) {
      if (std::find(options_.channels.begin(), options_.channels.end(), c) ==
          options_.channels.end()) {
        others.push_back(c);
      }
    }
    // Enabled first: a channel the device lacks is refused before anything
    // else changes, and no moment leaves every channel disabled.
    const std::string enabled = channelList(options_.channels);
    if (!accepted(hsdigRemote_SetAttributeViBoolean(vi_, enabled.c_str(),
                                                    HSDIG_ATTR_CHANNEL_ENABLED, VI_TRUE),
                  "enabling channels " + enabled)) {
      return false;
    }
    if (!others.empty() &&
        !accepted(hsdigRemote_SetAttributeViBoolean(vi_, channelList(others).c_str(),
                                                    HSDIG_ATTR_CHANNEL_ENABLED, VI_FALSE),
                  "disabling channels " + channelList(others))) {
      return false;
    }
    // Reference position 0: the record starts at the trigger.
    ViReal64 rate = 0;
    ViInt32 length = 0;
    if (!accepted(hsdigRemote_ConfigureHorizontalTiming(
                      vi_, options_.rate, static_cast<ViInt32>(options_.samples), 0.0,
                      static_cast<ViInt32>(options_.records), VI_TRUE),
                  "configuring the timing") ||
        !accepted(hsdigRemote_SampleRate(vi_, &rate), "reading the sample rate") ||
        !accepted(hsdigRemote_ActualRecordLength(vi_, &length), "reading the record length") ||
        !accepted(hsdigRemote_SetAttributeViInt32(vi_, "", HSDIG_ATTR_FETCH_RELATIVE_TO,
                                                  HSDIG_VAL_START_RELATIVE),
                  "fetching from the start of each record")) {
      return false;
    }
    result_.waveforms.sampleRate = rate;
    if (length < options_.samples) {
      return refuse({"configuring the timing", 0,
                     "the digitizer set records of " + std::to_string(length) + " samples, not " +
                         std::to_string(options_.samples)});
    }
    if (!accepted(hsdigRemote_InitiateAcquisition(vi_), "starting the acquisition")) return false;
    started_ = Clock::now();
    deadline_ = started_ + seconds(options_.timeoutSeconds);
    return true;
  }

  // Waits for the acquisition to complete, or for the time-out: the first
  // fetch then reports the digitizer's own time-out status.
  bool await() {
    for (;;) {
      ViInt32 state = HSDIG_VAL_ACQ_STATUS_UNKNOWN;
      if (!accepted(hsdigRemote_AcquisitionStatus(vi_, &state), "asking for the acquisition")) {
        return false;
      }
      const auto now = Clock::now();
      if (state == HSDIG_VAL_ACQ_COMPLETE || now >= deadline_) return true;
      char line[128];
      std::snprintf(line, sizeof line, "waiting for the acquisition: %.1f s of %g s",
                    std::chrono::duration<double>(now - started_).count(), options_.timeoutSeconds);
      progress_.show(line);
      std::this_thread::sleep_for(std::min<Clock::duration>(kPollInterval, deadline_ - now));
    }
  }

  static Clock::duration seconds(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
  }

  double secondsLeft() const {
    return std::max(0.0, std::chrono::duration<double>(deadline_ - Clock::now()).count());
  }

  bool fetchAll() {
    Waveforms& w = result_.waveforms;
    w.info.assign(w.waveformCount(), hsdigWfmInfo{});
    switch (options_.format) {
      case SampleFormat::F64:
        return fetchChunks<ViReal64>(hsdigRemote_Fetch, w.f64);
      case SampleFormat::I16:
        return fetchChunks<ViInt16>(hsdigRemote_FetchBinary16, w.i16);
      case SampleFormat::I8:
        return fetchChunks<ViInt8>(hsdigRemote_FetchBinary8, w.i8);
    }
    return false;
  }

  // Every channel separately, in chunks of whole records' sample ranges:
  // the fetch offset moves the chunk along the records, and one call
  // returns that range of every record of the channel.
  template <typename T, typename Fetch, typename Sample>
  bool fetchChunks(Fetch fetch, std::vector<Sample>& samples) {
    static_assert(sizeof(T) == sizeof(Sample));
    Waveforms& w = result_.waveforms;
    const std::size_t records = w.records, n = w.samples;
    samples.assign(w.waveformCount() * n, Sample{});
    const std::size_t chunk = std::clamp<std::size_t>(kChunkBytes / (records * sizeof(T)), 1, n);
    std::vector<T> buffer(chunk * records);
    std::vector<hsdigWfmInfo> info(records);
    const double total = static_cast<double>(w.waveformCount() * n * sizeof(T));
    double done = 0;
    std::string line;
    for (std::size_t c = 0; c < w.channels.size(); ++c) {
      const std::string channel = std::to_string(w.channels[c]);
      const std::string what = "fetching channel " + channel;
      for (std::size_t start = 0; start < n; start += chunk) {
        const std::size_t count = std::min(chunk, n - start);
        if (!accepted(hsdigRemote_SetAttributeViInt64(vi_, "", HSDIG_ATTR_FETCH_OFFSET,
                                                      static_cast<ViInt64>(start)),
                      "setting the fetch offset") ||
            !accepted(fetch(vi_, channel.c_str(), secondsLeft(), static_cast<ViInt32>(count),
                            buffer.data(), info.data()),
                      what)) {
          return false;
        }
        for (std::size_t r = 0; r < records; ++r) {
          if (info[r].actualSamples != static_cast<ViInt32>(count)) {
            return refuse({what, 0,
                           "record " + std::to_string(r) + " came with " +
                               std::to_string(info[r].actualSamples) + " samples where " +
                               std::to_string(count) + " were asked for"});
          }
          const std::size_t waveform = c * records + r;
          std::memcpy(samples.data() + waveform * n + start, buffer.data() + r * count,
                      count * sizeof(T));
          if (start == 0) w.info[waveform] = info[r];
        }
        done += static_cast<double>(count * records * sizeof(T));
        char percent[16];
        std::snprintf(percent, sizeof percent, "%3.0f %%", 100.0 * done / total);
        line = "fetching: " + std::string(percent) + " (" + siQuantity(done, "B") + " of " +
               siQuantity(total, "B") + ")";
        progress_.show(line);
      }
    }
    progress_.finish(line);
    return true;
  }

  void close() {
    progress_.finish();
    if (vi_ == VI_NULL) return;
    const ViStatus status = hsdigRemote_close(vi_);
    vi_ = VI_NULL;
    // The error of a close is in session 0.
    if (status < 0) refuse({"closing the session", status, sessionErrorText(VI_NULL, status)});
  }

  const Options& options_;
  Progress& progress_;
  std::FILE* err_;
  ViSession vi_ = VI_NULL;
  Clock::time_point started_{}, deadline_{};
  Acquired result_;
  std::set<std::pair<std::string, ViStatus>> warned_;
};

}  // namespace

std::string report(const Refusal& refusal) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(refusal.status));
  if (refusal.status == 0) return "hsdig-fetch: " + refusal.what + ": " + refusal.text + "\n";
  return "hsdig-fetch: " + refusal.what + ": error " + code + "\n  " + indentedText(refusal.text) +
         "\n";
}

Acquired acquire(const Options& options, Progress& progress, std::FILE* err) {
  return Run(options, progress, err).run();
}

}  // namespace hsdig::fetch
