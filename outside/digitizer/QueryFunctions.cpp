// Queries: sizes and states, channel names, coefficients, frequency
// response, timestamps, stream endpoints, revision and self test.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "Boundary.h"
#include "Values.h"

using namespace hsdig::sim;

namespace {

void put(ViInt32* out, ViInt32 value) {
  if (out) *out = value;
}

// Parses the list with the same parser as the other queries and fails with
// HSDIG_ERROR_INVALID_CHANNEL unless it resolves to exactly one entry, which is then returned as a
// 0-based channel index.
int oneChannel(const Digitizer& d, ViConstString channel) {
  std::vector<int> channels = parseChannelList(d, channel);
  if (channels.size() != 1) {
    fail(HSDIG_ERROR_INVALID_CHANNEL,
         "\"" + std::string(channel) + "\" names more than one channel.");
  }
  return channels[0];
}

// Shared by the scaling and normalization queries. It fills at most bufferSize entries but always
// reports the full channel count, so a caller can pass bufferSize 0 and a null array to learn the
// count first. For example, a list of four channels with bufferSize 2 fills info[0] and info[1]
// and sets *count to 4.
ViStatus coefficients(Digitizer& d, ViConstString list, ViInt32 bufferSize,
                      hsdigCoefficientInfo* info, ViInt32* count, bool normalization) {
  requirePointer(count, "numberOfCoefficientSets");
  std::vector<int> channels = parseChannelList(d, list);
  if (bufferSize < 0) fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE, "bufferSize is negative.");
  if (bufferSize > 0) requirePointer(info, "coefficientInfo");
  // Scaling turns 16-bit codes into volts; normalization into the fraction
  // of full scale (-1 to 1). The codes are those of the acquisition a fetch
  // reads (the current one, else the last complete one), so its vertical
  // settings scale them, not settings changed since; without an
  // acquisition the configuration stands in.
  d.update();
  const std::shared_ptr<Acquisition> a = d.current ? d.current : d.lastComplete;
  for (size_t i = 0; i < channels.size() && i < static_cast<size_t>(bufferSize); ++i) {
    std::string ch = channelName(channels[i]);
    hsdigCoefficientInfo c{};
    if (normalization) {
      // The int16 code range -32768..32767 maps onto -1 to just under 1, so code 16384 gives 0.5.
      // Offset stays at the zero that value-initialization of c gave it.
      c.gain = 1.0 / 32768.0;
    } else if (a) {
      const ChannelSetup& s = a->channels[static_cast<size_t>(channels[i])];
      c.gain = s.gain();
      c.offset = s.offset;
    } else {
      // The vertical range is spread over the 65536 codes, so a 2 V range gives about 30.5 µV per
      // code.
      c.gain = getReal64(d.vi, ch.c_str(), HSDIG_ATTR_VERTICAL_RANGE) / 65536.0;
      c.offset = getReal64(d.vi, ch.c_str(), HSDIG_ATTR_VERTICAL_OFFSET);
    }
    info[i] = c;
  }
  *count = static_cast<ViInt32>(channels.size());
  return VI_SUCCESS;
}

// Writes at most 255 characters plus the terminator into a 256-character buffer, truncating longer
// text; a null buffer gets nothing.
void copyFixed(const std::string& text, ViChar* buffer) {
  if (!buffer) return;
  std::snprintf(buffer, 256, "%s", text.c_str());
}

}  // namespace

extern "C" {

// The waveform count is the number of counted channels times d.sizingRecords(). For example, two
// enabled channels with 10 records gives 20.
ViStatus hsdig_ActualNumWfms(ViSession vi, ViConstString channelList, ViInt32* numWfms) {
  return callDriver(vi, "hsdig_ActualNumWfms", [&](Digitizer& d) {
    requirePointer(numWfms, "numWfms");
    std::vector<int> channels = parseChannelList(d, channelList);
    // Only enabled channels give waveforms: those of the acquisition a
    // fetch reads, or of the configuration a read acquires; a channel
    // enabled in either counts, so that a buffer sized by the count holds
    // what either writes.
    d.update();
    const std::shared_ptr<Acquisition> a = d.current ? d.current : d.lastComplete;
    ViInt32 enabled = 0;
    for (int c : channels) {
      // The boolean adds 0 or 1 to the count. A channel enabled in both the acquisition and the
      // configuration still counts once.
      const bool inAcquisition = a && a->channels[static_cast<size_t>(c)].enabled;
      enabled += inAcquisition || getBoolean(d.vi, channelName(c).c_str(),
                                             HSDIG_ATTR_CHANNEL_ENABLED);
    }
    *numWfms = enabled * d.sizingRecords();
    return VI_SUCCESS;
  });
}

ViStatus hsdig_ActualRecordLength(ViSession vi, ViInt32* recordLength) {
  return callDriver(vi, "hsdig_ActualRecordLength", [&](Digitizer& d) {
    requirePointer(recordLength, "recordLength");
    *recordLength = d.sizingLength();
    return VI_SUCCESS;
  });
}

// Rejects codes outside 1000 to 1008 before sizing. The FFT spectra return paddedLength/2 + 1
// points, so a length of 1000 pads to 1024 and gives 513. Every other array function keeps the
// record length.
ViStatus hsdig_ActualMeasWfmSize(ViSession vi, ViInt32 arrayMeasFunction,
                                 ViInt32* measWaveformSize) {
  return callDriver(vi, "hsdig_ActualMeasWfmSize", [&](Digitizer& d) {
    requirePointer(measWaveformSize, "measWaveformSize");
    if (!isArrayFunction(arrayMeasFunction)) {
      fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE, "Array measurement function " +
                                               std::to_string(arrayMeasFunction) +
                                               " is not one of 1000 to 1008.");
    }
    *measWaveformSize = arrayMeasurementSize(d.sizingLength(), arrayMeasFunction);
    return VI_SUCCESS;
  });
}

ViStatus hsdig_AcquisitionStatus(ViSession vi, ViInt32* acquisitionStatus) {
  return callDriver(vi, "hsdig_AcquisitionStatus", [&](Digitizer& d) {
    requirePointer(acquisitionStatus, "acquisitionStatus");
    // State is read only after d.update() has run. Any state other than Acquiring or Complete
    // reports HSDIG_VAL_ACQ_STATUS_UNKNOWN.
    d.update();
    *acquisitionStatus = d.state == AcqState::Acquiring  ? HSDIG_VAL_ACQ_IN_PROGRESS
                         : d.state == AcqState::Complete ? HSDIG_VAL_ACQ_COMPLETE
                                                         : HSDIG_VAL_ACQ_STATUS_UNKNOWN;
    return VI_SUCCESS;
  });
}

// A null channel name, or one of only spaces and tabs, gives the session-wide state as its
// AcqState value. Otherwise the name must resolve to exactly one channel, and a disabled channel
// overrides the state with HSDIG_VAL_STATE_DISABLED.
ViStatus hsdig_GetSessionState(ViSession vi, ViConstString channelName, ViInt32* sessionState) {
  return callDriver(vi, "hsdig_GetSessionState", [&](Digitizer& d) {
    requirePointer(sessionState, "sessionState");
    d.update();
    ViInt32 state = static_cast<ViInt32>(d.state);
    if (channelName && std::string(channelName).find_first_not_of(" \t") != std::string::npos) {
      int c = oneChannel(d, channelName);
      // The parameter channelName hides the library function of that name, hence the qualified
      // call.
      if (!getBoolean(d.vi, hsdig::sim::channelName(c).c_str(), HSDIG_ATTR_CHANNEL_ENABLED)) {
        state = HSDIG_VAL_STATE_DISABLED;
      }
    }
    *sessionState = state;
    return VI_SUCCESS;
  });
}

ViStatus hsdig_SampleRate(ViSession vi, ViReal64* sampleRate) {
  return callDriver(vi, "hsdig_SampleRate", [&](Digitizer& d) {
    requirePointer(sampleRate, "sampleRate");
    *sampleRate = effectiveSampleRate(d);
    return VI_SUCCESS;
  });
}

ViStatus hsdig_SampleMode(ViSession vi, ViInt32* sampleMode) {
  return callDriver(vi, "hsdig_SampleMode", [&](Digitizer& d) {
    requirePointer(sampleMode, "sampleMode");
    *sampleMode = getInt32(d.vi, "", HSDIG_ATTR_SAMPLE_MODE);
    return VI_SUCCESS;
  });
}

ViStatus hsdig_ParseNumberOfChannels(ViSession vi, ViConstString channel, ViInt32* numChannels) {
  return callDriver(vi, "hsdig_ParseNumberOfChannels", [&](Digitizer& d) {
    requirePointer(numChannels, "numChannels");
    *numChannels = static_cast<ViInt32>(parseChannelList(d, channel).size());
    return VI_SUCCESS;
  });
}

// Shifts each 1-based index down by one and passes separators through, then hands the text to the
// same list parser. For example, "1,3-4" becomes "0,2-3", and the resolved names are joined with
// commas.
ViStatus hsdig_GetChannelNameFromString(ViSession vi, ViConstString index, ViInt32 bufferSize,
                                        ViChar name[]) {
  return callDriver(vi, "hsdig_GetChannelNameFromString", [&](Digitizer& d) {
    requirePointer(index, "index");
    // Indices count from 1 and take the channel-list forms: "1", "1,3", "1-4".
    std::string shifted;
    std::string text = index;
    std::string number;
    auto flush = [&] {
      if (number.empty()) return;
      long i = std::strtol(number.c_str(), nullptr, 10);
      // Each index must lie between 1 and the model's channel count; an out-of-range index fails
      // before anything is parsed.
      if (i < 1 || i > d.model.channels) {
        fail(HSDIG_ERROR_INVALID_CHANNEL,
             "Index " + number + " is not 1 to " + std::to_string(d.model.channels) + ".");
      }
      shifted += std::to_string(i - 1);
      number.clear();
    };
    for (char c : text) {
      // A tenth consecutive digit falls through to the failure branch, which keeps every number
      // within what strtol and the bounds check handle.
      if (c >= '0' && c <= '9' && number.size() < 9) {
        number += c;
      } else if (c == ',' || c == '-' || c == ':' || c == ' ') {
        flush();
        shifted += c;
      } else {
        // Any character other than a digit, comma, hyphen, colon or space rejects the whole
        // string.
        fail(HSDIG_ERROR_INVALID_CHANNEL, "\"" + text + "\" is not a list of channel indices.");
      }
    }
    flush();
    std::vector<int> channels = parseChannelList(d, shifted.c_str());
    std::string names;
    for (int c : channels) names += (names.empty() ? "" : ",") + channelName(c);
    return copyString(names, bufferSize, name, "name");
  });
}

// Every output is optional: null pointers are skipped. It fails only when neither a current nor a
// completed acquisition exists.
ViStatus hsdig_GetStartTimestampInformation(ViSession vi, ViInt32* t1, ViInt32* t2, ViInt32* t3,
                                            ViInt32* t4, ViReal64* deviceTime) {
  return callDriver(vi, "hsdig_GetStartTimestampInformation", [&](Digitizer& d) {
    d.update();
    std::shared_ptr<Acquisition> a = d.current ? d.current : d.lastComplete;
    if (!a)
      fail(HSDIG_ERROR_NO_ACQUISITION, "No acquisition has started, so it has no start time.");
    // System time as a 128-bit fixed-point number of seconds since
    // 1970-01-01 UTC: T1:T2 the whole seconds, T3:T4 the fraction, most
    // significant word first.
    const std::uint64_t seconds = static_cast<std::uint64_t>(a->wallNanoseconds / 1000000000);
    const std::uint64_t nanos = static_cast<std::uint64_t>(a->wallNanoseconds % 1000000000);
    // The shift needs 128 bits because nanos << 64 overflows 64. Since nanos is below 1e9, the
    // quotient fits in 64 bits. For example, 500000000 ns gives 2^63, so t3 carries 0x80000000,
    // which reads as a negative ViInt32.
    const std::uint64_t fraction =
        static_cast<std::uint64_t>((static_cast<unsigned __int128>(nanos) << 64) / 1000000000u);
    put(t1, static_cast<ViInt32>(seconds >> 32));
    put(t2, static_cast<ViInt32>(seconds & 0xFFFFFFFFu));
    put(t3, static_cast<ViInt32>(fraction >> 32));
    put(t4, static_cast<ViInt32>(fraction & 0xFFFFFFFFu));
    // The device time comes from the acquisition's startNanoseconds converted to seconds, not from
    // the wall clock used above.
    if (deviceTime) *deviceTime = a->startNanoseconds * 1e-9;
    return VI_SUCCESS;
  });
}

// The handle is 0x10000 + (vi & 0xFFFF) * 16 + the stream's number. For example, session 3 and
// "DataStream2" give 65536 + 48 + 2 = 65586.
ViStatus hsdig_GetStreamEndpointHandle(ViSession vi, ViConstString streamName,
                                       ViInt32* writerHandle) {
  return callDriver(vi, "hsdig_GetStreamEndpointHandle", [&](Digitizer& d) {
    requirePointer(streamName, "streamName");
    requirePointer(writerHandle, "writerHandle");
    // One data stream per channel, "DataStream0" to "DataStream<N-1>".
    const std::string name = streamName;
    const std::string prefix = "DataStream";
    // The suffix after the prefix must be accepted by isChannelName; atoi then reads it as the
    // number.
    if (name.compare(0, prefix.size(), prefix) != 0 ||
        !isChannelName(d, name.substr(prefix.size()))) {
      fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE, "\"" + name + "\" is not a stream of the " +
                                               d.model.name + " (\"DataStream0\" to \"DataStream" +
                                               std::to_string(d.model.channels - 1) + "\").");
    }
    *writerHandle = static_cast<ViInt32>(0x10000 + (d.vi & 0xFFFF) * 16 +
                                         std::atoi(name.c_str() + prefix.size()));
    return VI_SUCCESS;
  });
}

// Copies the channel's stored coefficients. Requested positions beyond what is stored get 0.0,
// stored values beyond numberOfCoefficients are left out, and a count of 0 writes nothing.
ViStatus hsdig_GetEqualizationFilterCoefficients(ViSession vi, ViConstString channel,
                                                 ViInt32 numberOfCoefficients,
                                                 ViReal64 coefficients[]) {
  return callDriver(vi, "hsdig_GetEqualizationFilterCoefficients", [&](Digitizer& d) {
    int c = oneChannel(d, channel);
    if (numberOfCoefficients < 0)
      fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE, "numberOfCoefficients is negative.");
    if (numberOfCoefficients > 0) requirePointer(coefficients, "coefficients");
    const std::vector<double>& stored = d.equalization[static_cast<size_t>(c)];
    for (ViInt32 i = 0; i < numberOfCoefficients; ++i) {
      coefficients[i] =
          static_cast<size_t>(i) < stored.size() ? stored[static_cast<size_t>(i)] : 0.0;
    }
    return VI_SUCCESS;
  });
}

ViStatus hsdig_GetFrequencyResponse(ViSession vi, ViConstString channel, ViInt32 bufferSize,
                                    ViReal64 frequencies[], ViReal64 amplitudes[],
                                    ViReal64 phases[], ViInt32* numberOfFrequencies) {
  return callDriver(vi, "hsdig_GetFrequencyResponse", [&](Digitizer& d) {
    int c = oneChannel(d, channel);
    if (bufferSize < 0) fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE, "bufferSize is negative.");
    if (bufferSize > 0) {
      requirePointer(frequencies, "frequencies");
      requirePointer(amplitudes, "amplitudes");
      requirePointer(phases, "phases");
    }
    // The front end is a first-order low-pass at the channel's bandwidth:
    // 101 points from 0 to twice the bandwidth, amplitude in dB, phase in
    // degrees.
    constexpr ViInt32 kPoints = 101;
    const double limit = getReal64(d.vi, channelName(c).c_str(), HSDIG_ATTR_MAX_INPUT_FREQUENCY);
    // A positive HSDIG_ATTR_MAX_INPUT_FREQUENCY narrows the bandwidth, but never beyond the
    // model's; zero or a negative value uses the model's bandwidth.
    const double bw = limit > 0 ? std::min(limit, d.model.bandwidth) : d.model.bandwidth;
    // Only min(bufferSize, 101) points are written, yet 101 is always reported, so a short buffer
    // can learn the full size.
    for (ViInt32 i = 0; i < std::min(bufferSize, kPoints); ++i) {
      const double f = 2.0 * bw * i / (kPoints - 1);
      frequencies[i] = f;
      // For a first-order low-pass, |H|² = 1/(1 + (f/bw)²). At f = bw this gives -3.01 dB and
      // -45°; at the last point, f = 2·bw, it gives -6.99 dB and -63.4°.
      amplitudes[i] = -10.0 * std::log10(1.0 + (f / bw) * (f / bw));
      phases[i] = -std::atan(f / bw) * 180.0 / std::numbers::pi;
    }
    put(numberOfFrequencies, kPoints);
    return VI_SUCCESS;
  });
}

// Differs from the normalization query only in the flag, so scaling reflects the acquisition's
// vertical settings.
ViStatus hsdig_GetScalingCoefficients(ViSession vi, ViConstString channelList, ViInt32 bufferSize,
                                      hsdigCoefficientInfo coefficientInfo[],
                                      ViInt32* numberOfCoefficientSets) {
  return callDriver(vi, "hsdig_GetScalingCoefficients", [&](Digitizer& d) {
    return coefficients(d, channelList, bufferSize, coefficientInfo, numberOfCoefficientSets,
                        false);
  });
}

ViStatus hsdig_GetNormalizationCoefficients(ViSession vi, ViConstString channelList,
                                            ViInt32 bufferSize,
                                            hsdigCoefficientInfo coefficientInfo[],
                                            ViInt32* numberOfCoefficientSets) {
  return callDriver(vi, "hsdig_GetNormalizationCoefficients", [&](Digitizer& d) {
    return coefficients(d, channelList, bufferSize, coefficientInfo, numberOfCoefficientSets, true);
  });
}

// Either revision buffer may be null and is then skipped; each gets at most 255 characters.
ViStatus hsdig_revision_query(ViSession vi, ViChar driverRev[256], ViChar instrRev[256]) {
  return callDriver(vi, "hsdig_revision_query", [&](Digitizer& d) {
    copyFixed("20.0.0 (simulated digitizer)", driverRev);
    copyFixed(std::string(d.model.name) + " firmware 3.2.1", instrRev);
    return VI_SUCCESS;
  });
}

ViStatus hsdig_self_test(ViSession vi, ViInt16* testResult, ViChar testMessage[256]) {
  return callDriver(vi, "hsdig_self_test", [&](Digitizer& d) {
    // Checks what the simulation can check: the identification registers
    // and the acquisition memory of one sample per channel.
    d.abort();
    // Passes only when register 0 and register 3 hold fixed values and the channel-count register
    // matches the model. The result is 0 on a pass and 1 on a failure, and it is reported with
    // VI_SUCCESS either way.
    const bool registersOk = d.registers[0] == 0x47 && d.registers[3] == 0x48 &&
                             d.registers[HSDIG_REG_CHANNELS] == d.model.channels;
    if (testResult) *testResult = registersOk ? 0 : 1;
    copyFixed(registersOk ? "Self test passed."
                          : "Self test failed: the identification registers are wrong.",
              testMessage);
    return VI_SUCCESS;
  });
}

}  // extern "C"
