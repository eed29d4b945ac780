// Every one-call export against the real server on the simulated
// digitizer gives what the same call gives in-process on an identical
// session: the same status and the same outputs. The calls run as one
// scenario on both sessions, so that each session goes through the same
// states, and every function of the driver's one-call table has a case.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "HandlerFixture.h"

namespace hsdig::test {
namespace {

// An output the comparison provides: zeroed storage per side, compared
// byte for byte after the call.
struct Out {};
// Marker passed where the call needs an output pointer.
constexpr Out out;

struct Storage {
  // 8192 zeroed bytes per argument and side, aligned to 8 so doubles and 64-bit integers can be
  // written in place.
  alignas(8) std::array<unsigned char, 8192> bytes{};
};

template <class Param, class Argument>
Param pass(const Argument& argument, Storage& storage) {
  // An Out becomes a pointer to this argument's storage. Any other argument is converted to the
  // parameter's type: a literal to ViInt32, a string to a char pointer, nullptr to a null pointer.
  if constexpr (std::is_same_v<Argument, Out>) {
    return reinterpret_cast<Param>(storage.bytes.data());
  } else {
    return static_cast<Param>(argument);
  }
}

class RemoteMatchesLocal : public HandlerFixture {
 protected:
  // Calls `remoteFunction` on the client session and `localFunction` on
  // the reference session with the same arguments.
  template <class... Params, class... Arguments>
  void same(const char* name, ViStatus (*remoteFunction)(Params...),
            ViStatus (*localFunction)(Params...), const Arguments&... arguments) {
    // The first parameter is the session, which `same` supplies itself; every other parameter
    // takes one argument.
    static_assert(sizeof...(Params) == sizeof...(Arguments) + 1, "one argument per parameter");
    SCOPED_TRACE(name);
    // Recorded before the call, so the coverage check at the end finds every name that has a case,
    // whatever its result.
    covered_.insert(name);
    std::vector<Storage> remoteOutputs(sizeof...(Arguments) + 1);
    std::vector<Storage> localOutputs(sizeof...(Arguments) + 1);
    using ParamTuple = std::tuple<Params...>;
    const auto argumentTuple = std::forward_as_tuple(arguments...);
    // K + 1 skips the ViSession element of the parameter tuple, so argument K is converted to
    // parameter K + 1 and given storage K.
    auto call = [&]<std::size_t... K>(auto function, ViSession vi, std::vector<Storage>& outputs,
                                      std::index_sequence<K...>) {
      return function(vi, pass<std::tuple_element_t<K + 1, ParamTuple>>(std::get<K>(argumentTuple),
                                                                         outputs[K])...);
    };
    const auto sequence = std::index_sequence_for<Arguments...>{};
    // The remote call runs before the in-process one, each on its own zeroed storage.
    const ViStatus remoteStatus = call(remoteFunction, remote(), remoteOutputs, sequence);
    const ViStatus localStatus = call(localFunction, reference_, localOutputs, sequence);
    EXPECT_EQ(remoteStatus, localStatus);
    // Every storage is compared, including those of non-output arguments, which stay zero on both
    // sides.
    for (std::size_t k = 0; k < remoteOutputs.size(); ++k) {
      const auto& got = remoteOutputs[k].bytes;
      const auto& expected = localOutputs[k].bytes;
      const auto differ = std::mismatch(got.begin(), got.end(), expected.begin());
      // gtest builds the message only when the expectation fails, so `differ.first` is
      // dereferenced only when it points at a differing byte, never at end().
      EXPECT_TRUE(differ.first == got.end())
          << "argument " << k + 1 << " differs from byte " << (differ.first - got.begin())
          << ": " << int{*differ.first} << " remotely, " << int{*differ.second} << " in-process";
    }
  }

  // Names of the functions exercised by SAME, checked against the driver's one-call table.
  std::set<std::string> covered_;
};

// Pastes the name into both function names. __VA_OPT__ drops the comma when there are no
// arguments: SAME(Abort) becomes same("Abort", hsdigRemote_Abort, hsdig_Abort).
#define SAME(Name, ...) same(#Name, hsdigRemote_##Name, hsdig_##Name __VA_OPT__(, ) __VA_ARGS__)

TEST_F(RemoteMatchesLocal, EveryOneCallExportGivesTheDriversOwnResult) {
  // The fixture's private folder keeps the file out of any shared directory.
  const std::string configurationFile = folder_.path() + "/attributes.cfg";
  const ViReal64 coefficients[3] = {0.25, 0.5, 0.25};

  // Privilege and configuration.
  SAME(RequestPrivilege, HSDIG_VAL_PRIVILEGE_CONFIGURE);
  SAME(ConfigureVertical, "0", 2.0, 0.1, HSDIG_VAL_DC, 1.0, VI_TRUE);
  // Failing calls are compared too: both sessions must give the same status.
  SAME(ConfigureVertical, "9", 2.0, 0.1, HSDIG_VAL_DC, 1.0, VI_TRUE);  // no such channel
  SAME(ConfigureChanCharacteristics, "1", 50.0, 20.0e6);
  SAME(ConfigureHorizontalTiming, 100.0e6, 2000, 25.0, 1, VI_TRUE);
  SAME(ConfigureAcquisition, HSDIG_VAL_NORMAL);
  SAME(ConfigureClock, "Internal", "None", "None", VI_FALSE);
  SAME(AdjustSampleClockRelativeDelay, 1.0e-9);
  SAME(ConfigureEqualizationFilterCoefficients, "0", 3, coefficients);
  // Reads back the three coefficients set just above and compares them byte for byte.
  SAME(GetEqualizationFilterCoefficients, "0", 3, out);
  SAME(ExportSignal, HSDIG_VAL_START_TRIGGER, "", "PFI0");
  SAME(ConfigureTriggerSoftware, 0.0, 0.0);
  SAME(SendSoftwareTriggerEdge, HSDIG_VAL_SOFTWARE_TRIGGER_START);
  SAME(ConfigureTriggerDigital, "PFI1", HSDIG_VAL_POSITIVE, 0.0, 0.0);
  SAME(ConfigureTriggerVideo, "0", VI_FALSE, HSDIG_VAL_PAL, HSDIG_VAL_VIDEO_LINE_NUMBER, 20,
       HSDIG_VAL_POLARITY_NEGATIVE, HSDIG_VAL_TRIGGER_COUPLING_DC, 0.0, 0.0);
  SAME(ConfigureTriggerGlitch, "0", 0.1, 1.0e-6, HSDIG_VAL_POLARITY_POSITIVE, HSDIG_VAL_LESS_THAN,
       HSDIG_VAL_TRIGGER_COUPLING_DC, 0.0, 0.0);
  SAME(ConfigureTriggerRunt, "0", -0.1, 0.1, HSDIG_VAL_POLARITY_EITHER,
       HSDIG_VAL_TRIGGER_COUPLING_DC, 0.0, 0.0);
  SAME(ConfigureTriggerWidth, "0", 0.0, 1.0e-7, 1.0e-6, HSDIG_VAL_POLARITY_POSITIVE,
       HSDIG_VAL_WITHIN, HSDIG_VAL_TRIGGER_COUPLING_DC, 0.0, 0.0);
  SAME(ConfigureTriggerWindow, "0", -0.1, 0.1, HSDIG_VAL_ENTERING_WINDOW,
       HSDIG_VAL_TRIGGER_COUPLING_DC, 0.0, 0.0);
  SAME(ConfigureTriggerHysteresis, "0", 0.0, 0.05, HSDIG_VAL_POSITIVE,
       HSDIG_VAL_TRIGGER_COUPLING_DC, 0.0, 0.0);
  SAME(ConfigureTriggerImmediate);
  SAME(ConfigureTriggerEdge, "0", 0.0, HSDIG_VAL_POSITIVE, HSDIG_VAL_TRIGGER_COUPLING_DC, 0.0,
       0.0);

  // Attributes of every type: set, check, get, get with options.
  SAME(SetAttributeViInt32, "", HSDIG_ATTR_RECORD_LENGTH, 1500);
  // -5 is checked, not set, so both sessions must answer the invalid record length alike.
  SAME(CheckAttributeViInt32, "", HSDIG_ATTR_RECORD_LENGTH, -5);
  SAME(GetAttributeViInt32, "", HSDIG_ATTR_RECORD_LENGTH, out);
  SAME(GetAttributeWithOptionsViInt32, "", HSDIG_ATTR_RECORD_LENGTH, HSDIG_VAL_RETRIEVE_MAX, out);
  SAME(SetAttributeViInt64, "", HSDIG_ATTR_FETCH_OFFSET, int64_t{16});
  SAME(CheckAttributeViInt64, "", HSDIG_ATTR_FETCH_OFFSET, int64_t{1} << 40);
  SAME(GetAttributeViInt64, "", HSDIG_ATTR_FETCH_OFFSET, out);
  SAME(GetAttributeWithOptionsViInt64, "", HSDIG_ATTR_FETCH_OFFSET, HSDIG_VAL_RETRIEVE_MIN, out);
  // Puts the fetch offset back to 0 for the rest of the scenario.
  SAME(SetAttributeViInt64, "", HSDIG_ATTR_FETCH_OFFSET, int64_t{0});
  SAME(SetAttributeViReal64, "0", HSDIG_ATTR_VERTICAL_RANGE, 4.0);
  SAME(CheckAttributeViReal64, "0", HSDIG_ATTR_VERTICAL_RANGE, 1000.0);
  SAME(GetAttributeViReal64, "0", HSDIG_ATTR_VERTICAL_RANGE, out);
  SAME(GetAttributeWithOptionsViReal64, "0", HSDIG_ATTR_VERTICAL_RANGE, HSDIG_VAL_RETRIEVE_DEFAULT,
       out);
  SAME(SetAttributeViBoolean, "2", HSDIG_ATTR_CHANNEL_ENABLED, VI_FALSE);
  SAME(CheckAttributeViBoolean, "2", HSDIG_ATTR_CHANNEL_ENABLED, VI_TRUE);
  SAME(GetAttributeViBoolean, "2", HSDIG_ATTR_CHANNEL_ENABLED, out);
  SAME(GetAttributeWithOptionsViBoolean, "2", HSDIG_ATTR_CHANNEL_ENABLED,
       HSDIG_VAL_RETRIEVE_CURRENT, out);
  SAME(SetAttributeViSession, "", HSDIG_ATTR_REFERENCE_SESSION, ViSession{0});
  SAME(CheckAttributeViSession, "", HSDIG_ATTR_REFERENCE_SESSION, ViSession{0});
  SAME(GetAttributeViSession, "", HSDIG_ATTR_REFERENCE_SESSION, out);
  SAME(GetAttributeWithOptionsViSession, "", HSDIG_ATTR_REFERENCE_SESSION,
       HSDIG_VAL_RETRIEVE_CURRENT, out);
  SAME(SetAttributeViString, "0", HSDIG_ATTR_CHANNEL_LABEL, "probe A");
  SAME(CheckAttributeViString, "0", HSDIG_ATTR_CHANNEL_LABEL, "probe B");
  SAME(GetAttributeViString, "0", HSDIG_ATTR_CHANNEL_LABEL, 64, out);
  SAME(GetAttributeViString, "0", HSDIG_ATTR_CHANNEL_LABEL, 4, out);  // truncated
  // A size of 0 with a null buffer asks for the size needed. The null pointer is passed through as
  // it stands and its storage stays zero.
  SAME(GetAttributeViString, "0", HSDIG_ATTR_CHANNEL_LABEL, 0, nullptr);  // the size needed
  SAME(GetAttributeWithOptionsViString, "", HSDIG_ATTR_MODEL, HSDIG_VAL_RETRIEVE_CURRENT, 64, out);
  SAME(GetAttributeViInt32, "", 42, out);  // no such attribute
  SAME(AttributeWasSetByUser, "0", HSDIG_ATTR_VERTICAL_RANGE, out);
  SAME(GetAttributeFlags, HSDIG_ATTR_MODEL, out, out);
  SAME(ResetAttribute, "0", HSDIG_ATTR_CHANNEL_LABEL);

  // Saving and restoring the configuration.
  SAME(SaveAttributes);
  SAME(SetAttributeViReal64, "1", HSDIG_ATTR_VERTICAL_OFFSET, 0.2);
  SAME(RestoreAttributes);
  SAME(ExportAttributes);
  SAME(ImportAttributes);
  SAME(ExportAttributeConfigurationBuffer, 4096, out);
  std::vector<ViInt8> configuration(4096);
  // The buffer is exported once from the reference session and imported on both sides, so both get
  // the same bytes.
  ASSERT_EQ(hsdig_ExportAttributeConfigurationBuffer(reference_, 4096, configuration.data()), 0);
  SAME(ImportAttributeConfigurationBuffer, 4096, configuration.data());
  SAME(ExportAttributeConfigurationFile, configurationFile.c_str());
  SAME(ImportAttributeConfigurationFile, configurationFile.c_str());

  // Queries.
  SAME(ActualNumWfms, "0-1", out);
  SAME(ActualRecordLength, out);
  SAME(ActualMeasWfmSize, HSDIG_MEAS_FFT_AMP_SPECTRUM_DB, out);
  SAME(GetSessionState, "0", out);
  SAME(SampleRate, out);
  SAME(SampleMode, out);
  SAME(ParseNumberOfChannels, "0-3", out);
  SAME(GetChannelNameFromString, "2", 16, out);
  SAME(GetFrequencyResponse, "0", 16, out, out, out, out);
  SAME(GetStreamEndpointHandle, "stream0", out);
  SAME(WriteRegister, 4, HSDIG_REG_SCRATCH, 0x12345678);
  SAME(ReadRegister, 4, HSDIG_REG_SCRATCH, out);
  SAME(ReadRegister, 4, 2, out);  // misaligned
  SAME(revision_query, out, out);
  SAME(self_test, out, out);
  SAME(CalSelfCalibrate, "0", HSDIG_VAL_CAL_NORMAL);

  // An acquisition and its measurements.
  SAME(Commit);
  SAME(Uncommit);
  SAME(AddWaveformProcessing, "0", HSDIG_MEAS_ARRAY_DC_REMOVE);
  SAME(ClearWaveformProcessing, "0");
  SAME(InitiateAcquisition);
  SAME(FetchMeasurement, "0", 5.0, HSDIG_MEAS_VOLTAGE_PEAK_TO_PEAK, out);
  SAME(AcquisitionStatus, out);
  SAME(FetchMeasurementStats, "0", 5.0, HSDIG_MEAS_FREQUENCY, out, out, out, out, out, out);
  SAME(ClearWaveformMeasurementStats, "0", HSDIG_MEAS_ALL_MEASUREMENTS);
  SAME(ReadMeasurement, "1", 5.0, HSDIG_MEAS_VOLTAGE_RMS, out);
  // Every output is null, so only the statuses are compared.
  SAME(GetStartTimestampInformation, nullptr, nullptr, nullptr, nullptr, nullptr);
  SAME(Abort);

  // Signals, sessions and resets.
  SAME(ProbeCompensationSignalStart);
  SAME(ProbeCompensationSignalStop);
  SAME(CableSenseSignalStart);
  SAME(CableSenseSignalStop);
  SAME(AutoSetup);
  SAME(Disable);
  SAME(ResetAllAttributes);
  SAME(ResetDevice);
  SAME(reset);

  std::set<std::string> missing;
// HSDIG_DRIVER_CALL_FUNCTIONS expands this once per function of the driver's one-call table. Each
// name without a SAME case is collected, so a new function in the table fails this test until it
// gets one.
#define HSDIG_EXPECT_CASE(Name, params, args) \
  if (!covered_.contains(#Name)) missing.insert(#Name);
  HSDIG_DRIVER_CALL_FUNCTIONS(HSDIG_EXPECT_CASE)
#undef HSDIG_EXPECT_CASE
  EXPECT_TRUE(missing.empty()) << "functions without a case: " << ::testing::PrintToString(missing);
}

}  // namespace
}  // namespace hsdig::test
