#include "Demo.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "HostProcess.h"
#include "hsdigAttributes.h"
#include "hsdigRemote/hsdigRemote.h"
#include "tools/common/SessionErrorText.h"

namespace hsdig::demo {

namespace {

using tools::indentedText;
using tools::sessionErrorText;

// The status a host gives a client whose configuration call another
// client's control of the instrument forbids.
constexpr ViStatus kInsufficientPrivilege = static_cast<ViStatus>(0xBFFA9181);
// The status of an open whose device another process's session holds.
constexpr ViStatus kResourceReserved = static_cast<ViStatus>(0xBFFA402E);
// The privilege of a client that reads what the controlling client set up:
// queries and cached fetches, no configuration.
constexpr ViInt32 kReadingPrivilege = 1;

// Reports a refused call with the library's text for its status. Returns
// true when the job can go on (success or a warning).
bool accepted(std::FILE* out, ViSession vi, ViStatus status, const char* what) {
  if (status == 0) return true;
  std::fprintf(out, "%s: %s 0x%08X\n  %s\n", what, status < 0 ? "error" : "warning",
               static_cast<unsigned>(status), indentedText(sessionErrorText(vi, status)).c_str());
  hsdigRemote_ClearError(vi);
  return status > 0;
}

// Says which process serves the session: the instrument is not in this one.
void sayServedBy(std::FILE* out, const std::string& resource) {
  const HostProcess host = findHost(resource);
  if (host.error != 0) {
    std::fprintf(out, "%s is served by another process on pipe %s (its pid is unknown: %s)\n",
                 resource.c_str(), host.pipePath.c_str(), std::strerror(host.error));
  } else {
    std::fprintf(out, "%s is served by process %d on pipe %s (this demo is process %d)\n",
                 resource.c_str(), static_cast<int>(host.pid), host.pipePath.c_str(),
                 static_cast<int>(::getpid()));
  }
}

void plot(std::FILE* out, const std::vector<double>& samples, double range, int width, int height) {
  std::vector<std::string> rows(static_cast<size_t>(height), std::string(width, ' '));
  const size_t n = samples.size();
  for (int x = 0; x < width; ++x) {
    const double v = samples[static_cast<size_t>(x) * n / static_cast<size_t>(width)];
    const double top = range / 2;
    int y = static_cast<int>(std::lround((top - v) / range * (height - 1)));
    y = std::clamp(y, 0, height - 1);
    rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = '*';
  }
  for (int y = 0; y < height; ++y) {
    const double level = range / 2 - range * y / (height - 1);
    std::fprintf(out, "%+6.2f V |%s\n", level, rows[static_cast<size_t>(y)].c_str());
  }
}

}  // namespace

int run(const Options& options, std::FILE* out) {
  // Joining connects straight to the host that already serves the device,
  // past the machine-wide reservation that the first session holds.
  const std::string setup =
      "DriverSetup=Model:" + options.model + (options.join ? ";DebugSession:1" : "");
  std::string resource = options.resource;
  ViSession vi = 0;
  const ViStatus opened =
      hsdigRemote_InitWithOptions(resource.data(), VI_FALSE, VI_FALSE, setup.c_str(), &vi);
  if (!accepted(out, vi, opened, ("opening " + resource).c_str()) ||
      (options.join && !accepted(out, vi, hsdigRemote_RequestPrivilege(vi, kReadingPrivilege),
                                 "asking to read what the controlling client sets up"))) {
    if (opened == kResourceReserved && !options.join) {
      std::fprintf(out,
                   "Another process holds %s; 'hsdig-demo --join' shares its host as a "
                   "second client.\n",
                   resource.c_str());
    }
    // A failure after the handle was made leaves it open.
    if (vi != 0) hsdigRemote_close(vi);
    return 1;
  }
  ViInt32 channels = 0;  // the engine's channel count attribute
  hsdigRemote_GetAttributeViInt32(vi, "", 1050203, &channels);
  std::fprintf(out, "Session %u on %s, a simulated digitizer with %d channels\n", vi,
               resource.c_str(), channels);
  sayServedBy(out, resource);
  std::fprintf(out, "\n");

  // Channel 0: a sine at the chosen frequency; channel 1: a square wave of
  // half that frequency with a little noise. Trigger on channel 0's rising
  // edge at 0 V. While another client controls the instrument, its first
  // configuration call is refused and this one reads what that client set up.
  const double range = 2.0;
  const ViInt32 points = 2000;
  ViInt32 length = 0;
  std::vector<double> samples;
  std::vector<hsdigWfmInfo> info(1);
  const ViStatus vertical =
      hsdigRemote_ConfigureVertical(vi, "0,1", range, 0.0, HSDIG_VAL_DC, 1.0, VI_TRUE);
  const bool reader = vertical == kInsufficientPrivilege;
  if (reader) {
    std::fprintf(out, "Another client controls %s; this one only reads. Its configuration call:\n",
                 resource.c_str());
    accepted(out, vi, vertical, "  configuring the vertical range");
    std::fprintf(out, "\n");
  }
  const bool configured =
      (reader ||
       (accepted(out, vi, vertical, "configuring the vertical range") &&
        accepted(out, vi,
                 hsdigRemote_SetAttributeViInt32(vi, "1", HSDIG_ATTR_SIGNAL_SHAPE,
                                                 HSDIG_VAL_SHAPE_SQUARE),
                 "choosing the square wave") &&
        accepted(out, vi,
                 hsdigRemote_SetAttributeViReal64(vi, "0", HSDIG_ATTR_SIGNAL_FREQUENCY,
                                                  options.frequencyHz),
                 "setting the frequency") &&
        accepted(out, vi,
                 hsdigRemote_SetAttributeViReal64(vi, "1", HSDIG_ATTR_SIGNAL_FREQUENCY,
                                                  options.frequencyHz / 2),
                 "setting the frequency") &&
        accepted(out, vi, hsdigRemote_SetAttributeViReal64(vi, "1", HSDIG_ATTR_SIGNAL_NOISE, 0.01),
                 "setting the noise") &&
        accepted(out, vi,
                 hsdigRemote_ConfigureHorizontalTiming(vi, 100.0e6, points, 0.0, 1, VI_TRUE),
                 "configuring the timing") &&
        accepted(out, vi,
                 hsdigRemote_ConfigureTriggerEdge(vi, "0", 0.0, HSDIG_VAL_POSITIVE,
                                                  HSDIG_VAL_TRIGGER_COUPLING_DC, 0.0, 0.0),
                 "configuring the trigger") &&
        accepted(out, vi, hsdigRemote_InitiateAcquisition(vi), "starting the acquisition"))) &&
      accepted(out, vi, hsdigRemote_ActualRecordLength(vi, &length),
               "asking for the record length");
  if (configured) {
    samples.resize(static_cast<size_t>(std::max<ViInt32>(length, 0)));
  }
  if (!configured || samples.empty() ||
      !accepted(out, vi, hsdigRemote_Fetch(vi, "0", 5.0, length, samples.data(), info.data()),
                "fetching channel 0")) {
    hsdigRemote_close(vi);
    return 1;
  }

  std::fprintf(out, "%-9s %12s %12s %14s %12s\n", "channel", "Vpp", "RMS", "frequency",
               "rise time");
  double frequency0 = 0;
  for (const char* channel : {"0", "1"}) {
    double vpp = 0, rms = 0, frequency = 0, rise = 0;
    hsdigRemote_FetchMeasurement(vi, channel, 5.0, HSDIG_MEAS_VOLTAGE_PEAK_TO_PEAK, &vpp);
    hsdigRemote_FetchMeasurement(vi, channel, 5.0, HSDIG_MEAS_VOLTAGE_RMS, &rms);
    hsdigRemote_FetchMeasurement(vi, channel, 5.0, HSDIG_MEAS_FREQUENCY, &frequency);
    hsdigRemote_FetchMeasurement(vi, channel, 5.0, HSDIG_MEAS_RISE_TIME, &rise);
    if (frequency0 == 0) frequency0 = frequency;
    std::fprintf(out, "%-9s %10.3f V %10.3f V %11.3f kHz %9.1f ns\n", channel, vpp, rms,
                 frequency / 1e3, rise * 1e9);
  }
  hsdigRemote_ClearError(vi);
  // Three periods of channel 0 fill the plot; a reader goes by the frequency
  // it measured, since the controlling client chose it.
  const double shownFrequency = reader && frequency0 > 0 ? frequency0 : options.frequencyHz;
  const double samplesPerPeriod =
      info[0].xIncrement > 0 ? 1.0 / (shownFrequency * info[0].xIncrement) : 0.0;
  const size_t shown = std::clamp<size_t>(static_cast<size_t>(3 * samplesPerPeriod),
                                          static_cast<size_t>(options.width), samples.size());
  std::fprintf(out, "\nChannel 0, the first %zu of %d samples at %.0f MS/s:\n", shown, length,
               info[0].xIncrement > 0 ? 1.0 / info[0].xIncrement / 1e6 : 0.0);
  plot(out, std::vector<double>(samples.begin(), samples.begin() + static_cast<long>(shown)), range,
       options.width, options.height);

  // A refused call, and the text the library gives for it.
  std::fprintf(out, "\nAsking for a vertical range of -5 V on channel 9:\n");
  const ViStatus status =
      hsdigRemote_ConfigureVertical(vi, "9", -5.0, 0.0, HSDIG_VAL_DC, 1.0, VI_TRUE);
  std::fprintf(out, "  status 0x%08X: %s\n", static_cast<unsigned>(status),
               indentedText(sessionErrorText(vi, status)).c_str());
  hsdigRemote_ClearError(vi);

  if (options.holdSeconds > 0) {
    std::fprintf(out,
                 "\nKeeping the session open for %d s; 'hsdig-demo --join' started now "
                 "shares %s.\n",
                 options.holdSeconds, resource.c_str());
    std::fflush(out);
    std::this_thread::sleep_for(std::chrono::seconds(options.holdSeconds));
  }
  const ViStatus closed = hsdigRemote_close(vi);
  if (closed != 0) {
    std::fprintf(out, "closing: status 0x%08X\n", static_cast<unsigned>(closed));
    return 1;
  }
  std::fprintf(out, "\nSession closed.\n");
  return 0;
}

}  // namespace hsdig::demo
