// Actions and configuration: the acquisition state machine's transitions,
// the Configure functions, triggers, clock, signal export, waveform
// processing, calibration and the register file.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "Boundary.h"
#include "Values.h"

using namespace hsdig::sim;

// GCC 12 reports the std::string member of a Value built from an
// initializer list as maybe uninitialized; the variant holds another
// alternative then and never reads it.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace {

// The instrument's non-volatile configuration slot (ExportAttributes /
// ImportAttributes), per resource and model, shared by the sessions of this
// process.
std::mutex storedMutex;
// The map is allocated on first call and never destroyed, so no destructor for it runs at exit.
// Every access shown here takes storedMutex first, because sessions of the process share the map.
std::map<std::string, std::string>& storedConfigurations() {
  static auto* stored = new std::map<std::string, std::string>();
  return *stored;
}
// A model named M opened on resource R gets the key "M|R". The same resource opened as another
// model therefore gets a separate slot.
std::string storedKey(const Digitizer& d) {
  return std::string(d.model.name) + "|" + d.resource;
}

// The pointer is checked before validTriggerSource sees it. The error text lists the sources that
// the given trigger type accepts.
void checkSource(const Digitizer& d, ViConstString source, ViInt32 type) {
  requirePointer(source, "triggerSource");
  if (!validTriggerSource(d, source, type)) {
    fail(HSDIG_ERROR_INVALID_TRIGGER_SOURCE,
         "\"" + std::string(source) + "\" is not a source of this trigger kind on the " +
             d.model.name +
             (type == HSDIG_VAL_DIGITAL_TRIGGER
                  ? " (digital triggers take \"PFI0\", \"PFI1\" or \"Trig0\" to \"Trig7\")."
                  : " (a channel, \"External\", \"PFI0\", \"PFI1\" or \"Trig0\" to \"Trig7\")."));
  }
}

// Takes the changes by value so it can append the source and type to the caller's list. A null
// source (software and immediate triggers) adds no source change, and the current source stays.
// The source is checked before anything is applied, and everything goes through one applyChanges
// call. It returns VI_SUCCESS so that callers can return its result from their lambdas.
ViStatus configureTrigger(Digitizer& d, ViInt32 type, ViConstString source,
                          std::vector<Change> changes) {
  if (source) {
    checkSource(d, source, type);
    changes.push_back({HSDIG_ATTR_TRIGGER_SOURCE, std::string(source)});
  }
  changes.push_back({HSDIG_ATTR_TRIGGER_TYPE, ViInt32{type}});
  applyChanges(d, {}, changes);
  return VI_SUCCESS;
}

// Returns channel indices 0 to channels-1; a four-channel model gives {0, 1, 2, 3}.
std::vector<int> allChannels(const Digitizer& d) {
  std::vector<int> all;
  for (int c = 0; c < d.model.channels; ++c) all.push_back(c);
  return all;
}

// A null list, "" or a list of only spaces and tabs (for example "  ") means every channel. Any
// other text goes to parseChannelList.
std::vector<int> channelsOrAll(const Digitizer& d, ViConstString list) {
  if (!list || std::string(list).find_first_not_of(" \t") == std::string::npos)
    return allChannels(d);
  return parseChannelList(d, list);
}

// A size must be 1, 2 or 4, and the offset must be a multiple of the size with the whole access
// inside the register file. For example, size 4 at offset 4092 ends exactly at 4096 and is
// accepted, and size 2 at offset 7 is refused as unaligned. Writes below HSDIG_REG_SCRATCH are
// refused; reads there are allowed.
void checkRegister(ViInt32 size, ViInt32 offset, bool write) {
  if (size != 1 && size != 2 && size != 4) {
    fail(HSDIG_ERROR_INVALID_REGISTER,
         "The register size " + std::to_string(size) + " is not 1, 2 or 4 bytes.");
  }
  if (offset < 0 || offset > HSDIG_REG_FILE_SIZE - size || offset % size) {
    fail(HSDIG_ERROR_INVALID_REGISTER,
         "The register offset " + std::to_string(offset) +
             " is outside the 4096-byte register file or not a multiple of " +
             std::to_string(size) + ".");
  }
  if (write && offset < HSDIG_REG_SCRATCH) {
    fail(HSDIG_ERROR_INVALID_REGISTER,
         "The registers below 0x10 (identification, revision, channel count, "
         "status) are read-only.");
  }
}

void autoSetup(Digitizer& d) {
  // Fit each enabled channel's range to its signal with a 1-2-5 step and
  // some headroom, centre the offset on it, show about ten periods of the
  // first enabled channel and trigger on its mid level.
  int first = -1;
  // Disabled channels are skipped and keep their settings. `first` ends up as the lowest enabled
  // index, or -1 if none is enabled.
  for (int c = 0; c < d.model.channels; ++c) {
    std::string ch = channelName(c);
    if (!getBoolean(d.vi, ch.c_str(), HSDIG_ATTR_CHANNEL_ENABLED)) continue;
    if (first < 0) first = c;
    const double att = getReal64(d.vi, ch.c_str(), HSDIG_ATTR_PROBE_ATTENUATION);
    // Amplitude and offset are multiplied by the probe attenuation, which puts them in the same
    // terms as the range and offset written below.
    const double amp = getReal64(d.vi, ch.c_str(), HSDIG_ATTR_SIGNAL_AMPLITUDE) * att;
    const double off = getReal64(d.vi, ch.c_str(), HSDIG_ATTR_SIGNAL_OFFSET) * att;
    // Takes the peak-to-peak value with 25% headroom, at least 0.01. An amplitude of 0.3 V with
    // attenuation 1 gives want = 0.75.
    const double want = std::max(2.0 * amp * 1.25, 0.01);
    double range = 0.01;
    // The range climbs 0.01, 0.02, 0.05, 0.1 and so on, and stops changing once it reaches want.
    // For want = 0.75, 0.5 is still short, the next step sets 1.0, and every later step leaves it
    // there. A want above 100 runs on to 500.
    for (double decade = 0.01; decade <= 100.0; decade *= 10.0) {
      for (double step : {1.0, 2.0, 5.0}) {
        if (range < want) range = decade * step;
      }
    }
    // Caps the range at 100, including the case where the loop overshot to 200 or 500.
    range = std::min(range, 100.0);
    // The offset as far toward the signal's as the range allows.
    const double limit = offsetLimit(offeredRange(range / att)) * att;
    // Range, offset and DC coupling go into one call for channel c. The offset is then checked
    // against the new range as a pending change rather than the old setting.
    applyChanges(d, {c},
                 {{HSDIG_ATTR_VERTICAL_RANGE, range},
                  {HSDIG_ATTR_VERTICAL_OFFSET, std::clamp(off, -limit, limit)},
                  {HSDIG_ATTR_VERTICAL_COUPLING, ViInt32{HSDIG_VAL_DC}}});
  }
  // Reached only after the loop; with no enabled channel, no channel setting was changed.
  if (first < 0)
    fail(HSDIG_ERROR_INVALID_CHANNEL, "Auto setup needs at least one enabled channel.");
  std::string ch = channelName(first);
  const double f = getReal64(d.vi, ch.c_str(), HSDIG_ATTR_SIGNAL_FREQUENCY);
  const ViInt32 length = getInt32(d.vi, "", HSDIG_ATTR_RECORD_LENGTH);
  // Sets the rate so that the record holds about ten periods. A record length of 1000 and 1 MHz
  // give 100 MS/s. A frequency of zero or less takes the model's fastest rate. The clamp keeps the
  // rate between 1 kS/s and the model's maximum.
  double rate = f > 0 ? length * f / 10.0 : d.model.maxSampleRate;
  rate = std::clamp(rate, 1.0e3, d.model.maxSampleRate);
  // The trigger level is the first channel's signal offset scaled by its attenuation, so the
  // trigger sits on the signal's middle.
  const double level = getReal64(d.vi, ch.c_str(), HSDIG_ATTR_SIGNAL_OFFSET) *
                       getReal64(d.vi, ch.c_str(), HSDIG_ATTR_PROBE_ATTENUATION);
  // Rate, edge type, source, level and rising slope are applied together in one call.
  applyChanges(d, {},
               {{HSDIG_ATTR_SAMPLE_RATE, rate},
                {HSDIG_ATTR_TRIGGER_TYPE, ViInt32{HSDIG_VAL_EDGE_TRIGGER}},
                {HSDIG_ATTR_TRIGGER_SOURCE, ch},
                {HSDIG_ATTR_TRIGGER_LEVEL, std::clamp(level, -100.0, 100.0)},
                {HSDIG_ATTR_TRIGGER_SLOPE, ViInt32{HSDIG_VAL_POSITIVE}}});
}

// Aborts first so that no acquisition is running while the attributes and state are reset.
// Registers from HSDIG_REG_SCRATCH upward are zeroed; those below it are kept.
void fullReset(Digitizer& d) {
  d.abort();
  resetAttributes(d);
  d.resetState();
  std::fill(d.registers.begin() + HSDIG_REG_SCRATCH, d.registers.end(), 0);
}

}  // namespace

extern "C" {

// ---- Actions ----
ViStatus hsdig_Abort(ViSession vi) {
  return callDriver(vi, "hsdig_Abort", [](Digitizer& d) {
    d.abort();
    return VI_SUCCESS;
  });
}
ViStatus hsdig_AutoSetup(ViSession vi) {
  return callDriver(vi, "hsdig_AutoSetup", [](Digitizer& d) {
    // Any running acquisition is stopped before the settings are changed.
    d.abort();
    autoSetup(d);
    return VI_SUCCESS;
  });
}
ViStatus hsdig_Commit(ViSession vi) {
  return callDriver(vi, "hsdig_Commit", [](Digitizer& d) {
    d.commit();
    return VI_SUCCESS;
  });
}
ViStatus hsdig_Uncommit(ViSession vi) {
  return callDriver(vi, "hsdig_Uncommit", [](Digitizer& d) {
    // After the abort, the state is forced to Idle whatever state the abort left.
    d.abort();
    d.state = AcqState::Idle;
    return VI_SUCCESS;
  });
}
ViStatus hsdig_Disable(ViSession vi) {
  return callDriver(vi, "hsdig_Disable", [](Digitizer& d) {
    // Does the same as hsdig_Abort here.
    d.abort();
    return VI_SUCCESS;
  });
}
ViStatus hsdig_InitiateAcquisition(ViSession vi) {
  return callDriver(vi, "hsdig_InitiateAcquisition", [](Digitizer& d) {
    d.initiate();
    return VI_SUCCESS;
  });
}
ViStatus hsdig_reset(ViSession vi) {
  return callDriver(vi, "hsdig_reset", [](Digitizer& d) {
    // hsdig_reset and hsdig_ResetDevice both run the same fullReset.
    fullReset(d);
    return VI_SUCCESS;
  });
}
ViStatus hsdig_ResetDevice(ViSession vi) {
  return callDriver(vi, "hsdig_ResetDevice", [](Digitizer& d) {
    fullReset(d);
    return VI_SUCCESS;
  });
}
ViStatus hsdig_ResetAllAttributes(ViSession vi) {
  return callDriver(vi, "hsdig_ResetAllAttributes", [](Digitizer& d) {
    // Resets only the attributes. Unlike fullReset, it does not abort and leaves the registers and
    // acquisition state untouched.
    resetAttributes(d);
    return VI_SUCCESS;
  });
}
ViStatus hsdig_SaveAttributes(ViSession vi) {
  return callDriver(vi, "hsdig_SaveAttributes", [](Digitizer& d) {
    // Kept in the session and replaces any earlier save; hsdig_RestoreAttributes reads it back.
    d.savedConfiguration = exportConfiguration(d);
    return VI_SUCCESS;
  });
}
ViStatus hsdig_RestoreAttributes(ViSession vi) {
  return callDriver(vi, "hsdig_RestoreAttributes", [](Digitizer& d) {
    // Restoring before any save in this session is refused.
    if (!d.savedConfiguration)
      fail(HSDIG_ERROR_CONFIGURATION_DATA, "No configuration was saved in this session.");
    importConfiguration(d, *d.savedConfiguration);
    return VI_SUCCESS;
  });
}
ViStatus hsdig_ExportAttributes(ViSession vi) {
  return callDriver(vi, "hsdig_ExportAttributes", [](Digitizer& d) {
    // The text is built before the lock is taken, so the lock covers only the map write. A later
    // export under the same key overwrites the earlier one.
    std::string text = exportConfiguration(d);
    std::lock_guard lock(storedMutex);
    storedConfigurations()[storedKey(d)] = std::move(text);
    return VI_SUCCESS;
  });
}
ViStatus hsdig_ImportAttributes(ViSession vi) {
  return callDriver(vi, "hsdig_ImportAttributes", [](Digitizer& d) {
    std::string text;
    {
      // The text is copied out under the lock, and the lock is released before importConfiguration
      // runs.
      std::lock_guard lock(storedMutex);
      auto it = storedConfigurations().find(storedKey(d));
      if (it == storedConfigurations().end()) {
        fail(HSDIG_ERROR_CONFIGURATION_DATA,
             "The instrument holds no exported configuration for \"" + d.resource + "\".");
      }
      text = it->second;
    }
    importConfiguration(d, text);
    return VI_SUCCESS;
  });
}
ViStatus hsdig_RequestPrivilege(ViSession vi, ViInt32 privilegeLevel) {
  return callDriver(vi, "hsdig_RequestPrivilege", [&](Digitizer& d) {
    // Only levels from HSDIG_VAL_PRIVILEGE_NONE to HSDIG_VAL_PRIVILEGE_CONTROL are stored. The
    // level is set with setInternal, not through applyChanges.
    if (privilegeLevel < HSDIG_VAL_PRIVILEGE_NONE || privilegeLevel > HSDIG_VAL_PRIVILEGE_CONTROL) {
      fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE,
           "The privilege level " + std::to_string(privilegeLevel) + " is not 0 to 3.");
    }
    setInternal(d.vi, "", HSDIG_ATTR_PRIVILEGE_LEVEL, ViInt32{privilegeLevel});
    return VI_SUCCESS;
  });
}

// Builds one exported function per use. For example, Function = ProbeCompensationSignalStart gives
// hsdig_ProbeCompensationSignalStart, which passes "hsdig_ProbeCompensationSignalStart" to
// callDriver and sets the attribute to true.
#define HSDIG_SIGNAL_SWITCH(Function, attribute, on)             \
  ViStatus hsdig_##Function(ViSession vi) {                      \
    return callDriver(vi, "hsdig_" #Function, [](Digitizer& d) { \
      setInternalBoolean(d.vi, "", attribute, on);               \
      return VI_SUCCESS;                                         \
    });                                                          \
  }
// Each Start and Stop pair drives the same boolean attribute, to true and false respectively.
HSDIG_SIGNAL_SWITCH(ProbeCompensationSignalStart, HSDIG_ATTR_PROBE_COMPENSATION_ENABLED, true)
HSDIG_SIGNAL_SWITCH(ProbeCompensationSignalStop, HSDIG_ATTR_PROBE_COMPENSATION_ENABLED, false)
HSDIG_SIGNAL_SWITCH(CableSenseSignalStart, HSDIG_ATTR_CABLE_SENSE_ENABLED, true)
HSDIG_SIGNAL_SWITCH(CableSenseSignalStop, HSDIG_ATTR_CABLE_SENSE_ENABLED, false)
#undef HSDIG_SIGNAL_SWITCH

// ---- Configuration ----
ViStatus hsdig_ConfigureVertical(ViSession vi, ViConstString channelList, ViReal64 range,
                                 ViReal64 offset, ViInt32 coupling, ViReal64 probeAttenuation,
                                 ViBoolean enabled) {
  // Range and probe attenuation travel in one call, so the range is coerced with the new
  // attenuation from the pending changes. A range of 10 with probe 10 gives offeredRange(1.0) =
  // 1.0, which is read back as 10. The channel list goes straight to parseChannelList, not
  // channelsOrAll.
  return callDriver(vi, "hsdig_ConfigureVertical", [&](Digitizer& d) {
    std::vector<int> channels = parseChannelList(d, channelList);
    applyChanges(d, channels,
                 {{HSDIG_ATTR_VERTICAL_RANGE, range},
                  {HSDIG_ATTR_VERTICAL_OFFSET, offset},
                  {HSDIG_ATTR_VERTICAL_COUPLING, coupling},
                  {HSDIG_ATTR_PROBE_ATTENUATION, probeAttenuation},
                  {HSDIG_ATTR_CHANNEL_ENABLED, ViBoolean(enabled ? VI_TRUE : VI_FALSE)}});
    return VI_SUCCESS;
  });
}
ViStatus hsdig_ConfigureChanCharacteristics(ViSession vi, ViConstString channelList,
                                            ViReal64 inputImpedance, ViReal64 maxInputFrequency) {
  return callDriver(vi, "hsdig_ConfigureChanCharacteristics", [&](Digitizer& d) {
    std::vector<int> channels = parseChannelList(d, channelList);
    // A 50 ohm impedance is checked against the range in force after this call. With range 10 V
    // and probe 1, 10 is above 5, so the change is refused until a smaller range is chosen.
    applyChanges(d, channels,
                 {{HSDIG_ATTR_INPUT_IMPEDANCE, inputImpedance},
                  {HSDIG_ATTR_MAX_INPUT_FREQUENCY, maxInputFrequency}});
    return VI_SUCCESS;
  });
}
ViStatus hsdig_ConfigureHorizontalTiming(ViSession vi, ViReal64 minSampleRate, ViInt32 minNumPts,
                                         ViReal64 refPosition, ViInt32 numRecords,
                                         ViBoolean enforceRealtime) {
  return callDriver(vi, "hsdig_ConfigureHorizontalTiming", [&](Digitizer& d) {
    // The minimum rate is raised to an offered one. Asking 300 MS/s gives a divisor of floor(1e9 /
    // 3e8) = 3, which is about 333.3 MS/s, provided the model's fastest rate allows divisor 3.
    applyChanges(d, {},
                 {{HSDIG_ATTR_SAMPLE_RATE, minSampleRate},
                  {HSDIG_ATTR_RECORD_LENGTH, minNumPts},
                  {HSDIG_ATTR_REF_POSITION, refPosition},
                  {HSDIG_ATTR_NUM_RECORDS, numRecords},
                  {HSDIG_ATTR_ENFORCE_REALTIME, ViBoolean(enforceRealtime ? VI_TRUE : VI_FALSE)}});
    return VI_SUCCESS;
  });
}
ViStatus hsdig_ConfigureAcquisition(ViSession vi, ViInt32 acquisitionType) {
  return callDriver(vi, "hsdig_ConfigureAcquisition", [&](Digitizer& d) {
    applyChanges(d, {}, {{HSDIG_ATTR_ACQUISITION_TYPE, acquisitionType}});
    return VI_SUCCESS;
  });
}
ViStatus hsdig_ConfigureClock(ViSession vi, ViConstString inputClockSource,
                              ViConstString outputClockSource, ViConstString clockSyncPulseSource,
                              ViBoolean masterEnabled) {
  return callDriver(vi, "hsdig_ConfigureClock", [&](Digitizer& d) {
    // All three pointers are checked before anything is applied, so a null in any one leaves every
    // clock setting unchanged.
    requirePointer(inputClockSource, "inputClockSource");
    requirePointer(outputClockSource, "outputClockSource");
    requirePointer(clockSyncPulseSource, "clockSyncPulseSource");
    applyChanges(d, {},
                 {{HSDIG_ATTR_INPUT_CLOCK_SOURCE, std::string(inputClockSource)},
                  {HSDIG_ATTR_OUTPUT_CLOCK_SOURCE, std::string(outputClockSource)},
                  {HSDIG_ATTR_CLOCK_SYNC_PULSE_SOURCE, std::string(clockSyncPulseSource)},
                  {HSDIG_ATTR_MASTER_ENABLED, ViBoolean(masterEnabled ? VI_TRUE : VI_FALSE)}});
    return VI_SUCCESS;
  });
}
ViStatus hsdig_AdjustSampleClockRelativeDelay(ViSession vi, ViReal64 delay) {
  return callDriver(vi, "hsdig_AdjustSampleClockRelativeDelay", [&](Digitizer& d) {
    applyChanges(d, {}, {{HSDIG_ATTR_SAMPLE_CLOCK_DELAY, delay}});
    return VI_SUCCESS;
  });
}
ViStatus hsdig_ConfigureEqualizationFilterCoefficients(ViSession vi, ViConstString channelList,
                                                       ViInt32 numberOfCoefficients,
                                                       const ViReal64 coefficients[]) {
  return callDriver(vi, "hsdig_ConfigureEqualizationFilterCoefficients", [&](Digitizer& d) {
    constexpr ViInt32 kMax = 64;
    std::vector<int> channels = parseChannelList(d, channelList);
    // The count is checked before the pointer and the values are looked at.
    if (numberOfCoefficients < 0 || numberOfCoefficients > kMax) {
      fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE,
           "The equalization filter takes 0 to 64 coefficients, not " +
               std::to_string(numberOfCoefficients) + ".");
    }
    // A count of zero needs no array, so (0, null) clears the filter.
    if (numberOfCoefficients > 0) requirePointer(coefficients, "coefficients");
    // Every coefficient is checked before any channel is changed, so one non-finite value leaves
    // all channels as they were.
    for (ViInt32 i = 0; i < numberOfCoefficients; ++i) {
      if (!std::isfinite(coefficients[i]))
        fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE,
             "Coefficient " + std::to_string(i) + " is not finite.");
    }
    for (int c : channels) {
      // Each listed channel gets its own copy of the coefficients. The filter is enabled only when
      // there is at least one; a count of 0 leaves an empty vector and the filter disabled.
      d.equalization[static_cast<size_t>(c)].assign(coefficients,
                                                    coefficients + numberOfCoefficients);
      setInternalBoolean(d.vi, channelName(c).c_str(), HSDIG_ATTR_EQUALIZATION_FILTER_ENABLED,
                         numberOfCoefficients > 0);
    }
    return VI_SUCCESS;
  });
}
ViStatus hsdig_ConfigureTriggerEdge(ViSession vi, ViConstString triggerSource, ViReal64 level,
                                    ViInt32 slope, ViInt32 triggerCoupling, ViReal64 holdoff,
                                    ViReal64 delay) {
  return callDriver(vi, "hsdig_ConfigureTriggerEdge", [&](Digitizer& d) {
    requirePointer(triggerSource, "triggerSource");
    return configureTrigger(d, HSDIG_VAL_EDGE_TRIGGER, triggerSource,
                            {{HSDIG_ATTR_TRIGGER_LEVEL, level},
                             {HSDIG_ATTR_TRIGGER_SLOPE, slope},
                             {HSDIG_ATTR_TRIGGER_COUPLING, triggerCoupling},
                             {HSDIG_ATTR_TRIGGER_HOLDOFF, holdoff},
                             {HSDIG_ATTR_TRIGGER_DELAY, delay}});
  });
}
ViStatus hsdig_ConfigureTriggerHysteresis(ViSession vi, ViConstString triggerSource, ViReal64 level,
                                          ViReal64 hysteresis, ViInt32 slope,
                                          ViInt32 triggerCoupling, ViReal64 holdoff,
                                          ViReal64 delay) {
  return callDriver(vi, "hsdig_ConfigureTriggerHysteresis", [&](Digitizer& d) {
    requirePointer(triggerSource, "triggerSource");
    return configureTrigger(d, HSDIG_VAL_HYSTERESIS_TRIGGER, triggerSource,
                            {{HSDIG_ATTR_TRIGGER_LEVEL, level},
                             {HSDIG_ATTR_TRIGGER_HYSTERESIS, hysteresis},
                             {HSDIG_ATTR_TRIGGER_SLOPE, slope},
                             {HSDIG_ATTR_TRIGGER_COUPLING, triggerCoupling},
                             {HSDIG_ATTR_TRIGGER_HOLDOFF, holdoff},
                             {HSDIG_ATTR_TRIGGER_DELAY, delay}});
  });
}
ViStatus hsdig_ConfigureTriggerWindow(ViSession vi, ViConstString triggerSource, ViReal64 lowLevel,
                                      ViReal64 highLevel, ViInt32 windowMode,
                                      ViInt32 triggerCoupling, ViReal64 holdoff, ViReal64 delay) {
  return callDriver(vi, "hsdig_ConfigureTriggerWindow", [&](Digitizer& d) {
    requirePointer(triggerSource, "triggerSource");
    // Equal levels are accepted; only a low level above the high level is refused.
    if (lowLevel > highLevel)
      fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE, "The window's low level is above its high level.");
    return configureTrigger(d, HSDIG_VAL_WINDOW_TRIGGER, triggerSource,
                            {{HSDIG_ATTR_TRIGGER_LOW_LEVEL, lowLevel},
                             {HSDIG_ATTR_TRIGGER_HIGH_LEVEL, highLevel},
                             {HSDIG_ATTR_TRIGGER_WINDOW_MODE, windowMode},
                             {HSDIG_ATTR_TRIGGER_COUPLING, triggerCoupling},
                             {HSDIG_ATTR_TRIGGER_HOLDOFF, holdoff},
                             {HSDIG_ATTR_TRIGGER_DELAY, delay}});
  });
}
ViStatus hsdig_ConfigureTriggerWidth(ViSession vi, ViConstString triggerSource, ViReal64 level,
                                     ViReal64 lowThreshold, ViReal64 highThreshold,
                                     ViInt32 polarity, ViInt32 condition, ViInt32 triggerCoupling,
                                     ViReal64 holdoff, ViReal64 delay) {
  return callDriver(vi, "hsdig_ConfigureTriggerWidth", [&](Digitizer& d) {
    requirePointer(triggerSource, "triggerSource");
    // Equal thresholds are accepted.
    if (lowThreshold > highThreshold)
      fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE, "The low width threshold is above the high one.");
    return configureTrigger(d, HSDIG_VAL_WIDTH_TRIGGER, triggerSource,
                            {{HSDIG_ATTR_TRIGGER_LEVEL, level},
                             {HSDIG_ATTR_TRIGGER_WIDTH_LOW, lowThreshold},
                             {HSDIG_ATTR_TRIGGER_WIDTH_HIGH, highThreshold},
                             {HSDIG_ATTR_TRIGGER_POLARITY, polarity},
                             {HSDIG_ATTR_TRIGGER_WIDTH_CONDITION, condition},
                             {HSDIG_ATTR_TRIGGER_COUPLING, triggerCoupling},
                             {HSDIG_ATTR_TRIGGER_HOLDOFF, holdoff},
                             {HSDIG_ATTR_TRIGGER_DELAY, delay}});
  });
}
ViStatus hsdig_ConfigureTriggerRunt(ViSession vi, ViConstString triggerSource,
                                    ViReal64 lowThreshold, ViReal64 highThreshold, ViInt32 polarity,
                                    ViInt32 triggerCoupling, ViReal64 holdoff, ViReal64 delay) {
  return callDriver(vi, "hsdig_ConfigureTriggerRunt", [&](Digitizer& d) {
    requirePointer(triggerSource, "triggerSource");
    // The runt thresholds are stored in the same low and high level attributes that the window
    // trigger uses.
    if (lowThreshold > highThreshold)
      fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE, "The runt's low threshold is above its high threshold.");
    return configureTrigger(d, HSDIG_VAL_RUNT_TRIGGER, triggerSource,
                            {{HSDIG_ATTR_TRIGGER_LOW_LEVEL, lowThreshold},
                             {HSDIG_ATTR_TRIGGER_HIGH_LEVEL, highThreshold},
                             {HSDIG_ATTR_TRIGGER_POLARITY, polarity},
                             {HSDIG_ATTR_TRIGGER_COUPLING, triggerCoupling},
                             {HSDIG_ATTR_TRIGGER_HOLDOFF, holdoff},
                             {HSDIG_ATTR_TRIGGER_DELAY, delay}});
  });
}
ViStatus hsdig_ConfigureTriggerGlitch(ViSession vi, ViConstString triggerSource, ViReal64 level,
                                      ViReal64 width, ViInt32 polarity, ViInt32 glitchCondition,
                                      ViInt32 triggerCoupling, ViReal64 holdoff, ViReal64 delay) {
  return callDriver(vi, "hsdig_ConfigureTriggerGlitch", [&](Digitizer& d) {
    requirePointer(triggerSource, "triggerSource");
    return configureTrigger(d, HSDIG_VAL_GLITCH_TRIGGER, triggerSource,
                            {{HSDIG_ATTR_TRIGGER_LEVEL, level},
                             {HSDIG_ATTR_TRIGGER_GLITCH_WIDTH, width},
                             {HSDIG_ATTR_TRIGGER_POLARITY, polarity},
                             {HSDIG_ATTR_TRIGGER_GLITCH_CONDITION, glitchCondition},
                             {HSDIG_ATTR_TRIGGER_COUPLING, triggerCoupling},
                             {HSDIG_ATTR_TRIGGER_HOLDOFF, holdoff},
                             {HSDIG_ATTR_TRIGGER_DELAY, delay}});
  });
}
ViStatus hsdig_ConfigureTriggerVideo(ViSession vi, ViConstString triggerSource,
                                     ViBoolean enableDcRestore, ViInt32 signalFormat, ViInt32 event,
                                     ViInt32 lineNumber, ViInt32 polarity, ViInt32 triggerCoupling,
                                     ViReal64 holdoff, ViReal64 delay) {
  return callDriver(vi, "hsdig_ConfigureTriggerVideo", [&](Digitizer& d) {
    requirePointer(triggerSource, "triggerSource");
    // NTSC and M-PAL frames have 525 lines; every other format is taken as 625.
    const ViInt32 lines =
        signalFormat == HSDIG_VAL_NTSC || signalFormat == HSDIG_VAL_M_PAL ? 525 : 625;
    // The line number is checked only when the event is a line number. Otherwise it is stored as
    // max(lineNumber, 1), so 0 or a negative value becomes 1.
    if (event == HSDIG_VAL_VIDEO_LINE_NUMBER && (lineNumber < 1 || lineNumber > lines)) {
      fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE, "Line " + std::to_string(lineNumber) +
                                               " does not exist in a " + std::to_string(lines) +
                                               "-line frame.");
    }
    return configureTrigger(
        d, HSDIG_VAL_VIDEO_TRIGGER, triggerSource,
        {{HSDIG_ATTR_TRIGGER_VIDEO_DC_RESTORE, ViBoolean(enableDcRestore ? VI_TRUE : VI_FALSE)},
         {HSDIG_ATTR_TRIGGER_VIDEO_FORMAT, signalFormat},
         {HSDIG_ATTR_TRIGGER_VIDEO_EVENT, event},
         {HSDIG_ATTR_TRIGGER_VIDEO_LINE, std::max<ViInt32>(lineNumber, 1)},
         {HSDIG_ATTR_TRIGGER_POLARITY, polarity},
         {HSDIG_ATTR_TRIGGER_COUPLING, triggerCoupling},
         {HSDIG_ATTR_TRIGGER_HOLDOFF, holdoff},
         {HSDIG_ATTR_TRIGGER_DELAY, delay}});
  });
}
ViStatus hsdig_ConfigureTriggerDigital(ViSession vi, ViConstString triggerSource, ViInt32 slope,
                                       ViReal64 holdoff, ViReal64 delay) {
  return callDriver(vi, "hsdig_ConfigureTriggerDigital", [&](Digitizer& d) {
    requirePointer(triggerSource, "triggerSource");
    // The digital trigger type narrows the sources that checkSource accepts.
    return configureTrigger(d, HSDIG_VAL_DIGITAL_TRIGGER, triggerSource,
                            {{HSDIG_ATTR_TRIGGER_SLOPE, slope},
                             {HSDIG_ATTR_TRIGGER_HOLDOFF, holdoff},
                             {HSDIG_ATTR_TRIGGER_DELAY, delay}});
  });
}
ViStatus hsdig_ConfigureTriggerSoftware(ViSession vi, ViReal64 holdoff, ViReal64 delay) {
  return callDriver(vi, "hsdig_ConfigureTriggerSoftware", [&](Digitizer& d) {
    // A null source leaves the current trigger source in place; only holdoff, delay and type
    // change.
    return configureTrigger(
        d, HSDIG_VAL_SOFTWARE_TRIGGER, nullptr,
        {{HSDIG_ATTR_TRIGGER_HOLDOFF, holdoff}, {HSDIG_ATTR_TRIGGER_DELAY, delay}});
  });
}
ViStatus hsdig_ConfigureTriggerImmediate(ViSession vi) {
  return callDriver(vi, "hsdig_ConfigureTriggerImmediate", [&](Digitizer& d) {
    // Only the trigger type changes.
    return configureTrigger(d, HSDIG_VAL_IMMEDIATE_TRIGGER, nullptr, {});
  });
}
ViStatus hsdig_SendSoftwareTriggerEdge(ViSession vi, ViInt32 whichTrigger) {
  return callDriver(vi, "hsdig_SendSoftwareTriggerEdge", [&](Digitizer& d) {
    // The whole range from START to ARM_REFERENCE is accepted, even though only two of these
    // values act below.
    if (whichTrigger < HSDIG_VAL_SOFTWARE_TRIGGER_START ||
        whichTrigger > HSDIG_VAL_SOFTWARE_TRIGGER_ARM_REFERENCE) {
      fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE,
           "whichTrigger " + std::to_string(whichTrigger) + " is not 0 to 3.");
    }
    // The state is brought up to date first, so the check below sees whether the acquisition is
    // still running.
    d.update();
    // The start and reference triggers release an acquisition that waits
    // for software; the others (and a trigger nobody waits for) are accepted
    // and change nothing.
    if (d.state == AcqState::Acquiring && d.current->waitsForSoftwareTrigger &&
        (whichTrigger == HSDIG_VAL_SOFTWARE_TRIGGER_START ||
         whichTrigger == HSDIG_VAL_SOFTWARE_TRIGGER_REFERENCE)) {
      // The start time is counted from d.opened. Triggers are planned with no source, level 0 and
      // a positive slope. Completion is scheduled, waiters are woken, and the state is updated
      // again after the schedule changed.
      Acquisition& a = *d.current;
      a.waitsForSoftwareTrigger = false;
      a.startNanoseconds =
          std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - d.opened).count();
      planTriggers(d, a, "", 0, HSDIG_VAL_POSITIVE);
      d.scheduleCompletion(a);
      d.notifyWaiters();
      d.update();
    }
    return VI_SUCCESS;
  });
}
ViStatus hsdig_ExportSignal(ViSession vi, ViInt32 signal, ViConstString signalIdentifier,
                            ViConstString outputTerminal) {
  return callDriver(vi, "hsdig_ExportSignal", [&](Digitizer& d) {
    // The array is indexed by the signal value, so its order must follow the signal values 0 to 4.
    static constexpr ViAttr terminals[] = {
        HSDIG_ATTR_EXPORTED_REF_CLOCK_TERMINAL, HSDIG_ATTR_EXPORTED_START_TRIGGER_TERMINAL,
        HSDIG_ATTR_EXPORTED_REF_TRIGGER_TERMINAL, HSDIG_ATTR_EXPORTED_END_OF_RECORD_TERMINAL,
        HSDIG_ATTR_EXPORTED_READY_FOR_START_TERMINAL};
    // This range check also keeps terminals[signal] inside the array.
    if (signal < 0 || signal > HSDIG_VAL_READY_FOR_START_EVENT) {
      fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE, "The signal " + std::to_string(signal) +
                                               " is not one of HSDIG_VAL_REF_CLOCK (0) "
                                               "to HSDIG_VAL_READY_FOR_START_EVENT (4).");
    }
    requirePointer(outputTerminal, "outputTerminal");
    // The identifier names an instance of the signal; this instrument has
    // one of each, so only "" (or a null pointer) is accepted.
    if (signalIdentifier && *signalIdentifier) {
      // Any non-empty identifier is refused.
      fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE, "The signal identifier \"" +
                                               std::string(signalIdentifier) +
                                               "\" is not known; this instrument takes \"\".");
    }
    applyChanges(d, {}, {{terminals[signal], std::string(outputTerminal)}});
    return VI_SUCCESS;
  });
}
ViStatus hsdig_AddWaveformProcessing(ViSession vi, ViConstString channelList,
                                     ViInt32 measFunction) {
  return callDriver(vi, "hsdig_AddWaveformProcessing", [&](Digitizer& d) {
    std::vector<int> channels = parseChannelList(d, channelList);
    // The function is checked before any channel is looked at.
    if (!isArrayFunction(measFunction)) {
      fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE,
           "Processing steps are array measurement functions (1000 to 1008), not " +
               std::to_string(measFunction) + ".");
    }
    // Every channel is checked for room before any step is added, so one full channel (16 steps)
    // leaves all channels unchanged.
    for (int c : channels) {
      if (d.processing[static_cast<size_t>(c)].size() >= 16) {
        fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE,
             "Channel " + channelName(c) + " already has 16 processing steps.");
      }
    }
    // Steps are appended in call order, and a function already present is added again.
    for (int c : channels) d.processing[static_cast<size_t>(c)].push_back(measFunction);
    return VI_SUCCESS;
  });
}
ViStatus hsdig_ClearWaveformProcessing(ViSession vi, ViConstString channelList) {
  return callDriver(vi, "hsdig_ClearWaveformProcessing", [&](Digitizer& d) {
    // A null or blank list clears every channel.
    for (int c : channelsOrAll(d, channelList)) d.processing[static_cast<size_t>(c)].clear();
    return VI_SUCCESS;
  });
}
ViStatus hsdig_CalSelfCalibrate(ViSession vi, ViConstString channelList, ViInt32 option) {
  return callDriver(vi, "hsdig_CalSelfCalibrate", [&](Digitizer& d) {
    std::vector<int> channels = channelsOrAll(d, channelList);
    // The option is checked after the channel list is parsed, so a bad list is reported first.
    if (option != HSDIG_VAL_CAL_NORMAL && option != HSDIG_VAL_CAL_RESTRICTED) {
      fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE,
           "The calibration option " + std::to_string(option) + " is not 0 or 1.");
    }
    // Any acquisition is stopped, and the current device temperature is then recorded as each
    // listed channel's last calibration temperature.
    d.abort();
    const double temperature = getReal64(d.vi, "", HSDIG_ATTR_DEVICE_TEMPERATURE);
    for (int c : channels)
      setInternal(d.vi, channelName(c).c_str(), HSDIG_ATTR_LAST_CAL_TEMPERATURE, temperature);
    return VI_SUCCESS;
  });
}
ViStatus hsdig_WriteRegister(ViSession vi, ViInt32 size, ViInt32 offset, ViInt32 value) {
  return callDriver(vi, "hsdig_WriteRegister", [&](Digitizer& d) {
    checkRegister(size, offset, true);
    const std::uint32_t v = static_cast<std::uint32_t>(value);
    // For sizes below 4, values from -(2^(8*size-1)) to 2^(8*size)-1 are accepted, so both signed
    // and unsigned readings fit. For size 1 that is -128 to 255, and -1 is stored as 0xFF.
    const std::int64_t low = -(std::int64_t(1) << (8 * size - 1));
    const std::int64_t high = (std::int64_t(1) << (8 * size)) - 1;
    if (size < 4 && (value < low || value > high)) {
      fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE,
           "The value does not fit in " + std::to_string(size) + " bytes.");
    }
    // Bytes are stored low byte first, starting at offset.
    for (int i = 0; i < size; ++i)
      d.registers[static_cast<size_t>(offset + i)] = (v >> (8 * i)) & 0xFF;
    return VI_SUCCESS;
  });
}
ViStatus hsdig_ReadRegister(ViSession vi, ViInt32 size, ViInt32 offset, ViInt32* value) {
  return callDriver(vi, "hsdig_ReadRegister", [&](Digitizer& d) {
    requirePointer(value, "value");
    checkRegister(size, offset, false);
    d.update();
    // The status register is refreshed on every read: bit 0 is set while acquiring, bit 1 once
    // complete, and neither when idle.
    const std::uint8_t status =
        (d.state == AcqState::Acquiring ? 1 : 0) | (d.state == AcqState::Complete ? 2 : 0);
    d.registers[HSDIG_REG_STATUS] = status;
    std::uint32_t v = 0;
    // Bytes are assembled low byte first without sign extension. A 1-byte 0xFF reads as 255, while
    // a 4-byte value with its top bit set comes back negative.
    for (int i = 0; i < size; ++i)
      v |= std::uint32_t(d.registers[static_cast<size_t>(offset + i)]) << (8 * i);
    *value = static_cast<ViInt32>(v);
    return VI_SUCCESS;
  });
}

}  // extern "C"
