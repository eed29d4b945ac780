// The generated service against the contract's method list: count, order,
// and the shape facts that the dispatcher and the client exports rely on.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "hsdigEP_methods.h"

namespace hsdig {
namespace {

// The contract's methods in declaration order.
const std::vector<std::string> kDeclared = {"pingServer",
                                            "registerClientSession",
                                            "unregisterClientSession",
                                            "getStartTimestampInformation",
                                            "commit",
                                            "saveAttributes",
                                            "getAttributeWithOptionsViInt64",
                                            "addWaveformProcessing",
                                            "resetDevice",
                                            "importAttributeConfigurationBuffer",
                                            "autoSetup",
                                            "reset",
                                            "getAttributeViReal64",
                                            "actualMeasWfmSize",
                                            "getAttributeViInt32",
                                            "checkAttributeViInt32",
                                            "checkAttributeViBoolean",
                                            "checkAttributeViReal64",
                                            "readMeasurement",
                                            "fetchMeasurement",
                                            "getAttributeWithOptionsViReal64",
                                            "exportAttributeConfigurationBuffer",
                                            "getStreamEndpointHandle",
                                            "sampleRate",
                                            "configureVertical",
                                            "configureAcquisition",
                                            "readRegister",
                                            "setAttributeViSession",
                                            "resetAllAttributes",
                                            "fetchMeasurementStats",
                                            "setAttributeViInt64",
                                            "configureEqualizationFilterCoefficients",
                                            "configureTriggerWidth",
                                            "configureTriggerWindow",
                                            "requestPrivilege",
                                            "resetAttribute",
                                            "actualRecordLength",
                                            "importAttributes",
                                            "restoreAttributes",
                                            "setAttributeViString",
                                            "initiateAcquisition",
                                            "clearWaveformMeasurementStats",
                                            "disable",
                                            "setAttributeViBoolean",
                                            "checkAttributeViSession",
                                            "importAttributeConfigurationFile",
                                            "getAttributeFlags",
                                            "getAttributeWithOptionsViString",
                                            "getAttributeWithOptionsViSession",
                                            "checkAttributeViInt64",
                                            "clearWaveformProcessing",
                                            "getAttributeViInt64",
                                            "exportAttributeConfigurationFile",
                                            "configureChanCharacteristics",
                                            "actualNumWfms",
                                            "calSelfCalibrate",
                                            "parseNumberOfChannels",
                                            "writeRegister",
                                            "getAttributeWithOptionsViInt32",
                                            "getAttributeWithOptionsViBoolean",
                                            "acquisitionStatus",
                                            "adjustSampleClockRelativeDelay",
                                            "cableSenseSignalStop",
                                            "configureTriggerSoftware",
                                            "configureClock",
                                            "probeCompensationSignalStart",
                                            "exportSignal",
                                            "configureTriggerEdge",
                                            "sendSoftwareTriggerEdge",
                                            "configureTriggerRunt",
                                            "configureTriggerGlitch",
                                            "configureTriggerVideo",
                                            "setAttributeViReal64",
                                            "getAttributeViBoolean",
                                            "cableSenseSignalStart",
                                            "checkAttributeViString",
                                            "getFrequencyResponse",
                                            "getChannelNameFromString",
                                            "attributeWasSetByUser",
                                            "configureTriggerDigital",
                                            "setAttributeViInt32",
                                            "getAttributeViSession",
                                            "exportAttributes",
                                            "abort",
                                            "uncommit",
                                            "sampleMode",
                                            "getAttributeViString",
                                            "getSessionState",
                                            "configureHorizontalTiming",
                                            "configureTriggerImmediate",
                                            "configureTriggerHysteresis",
                                            "probeCompensationSignalStop",
                                            "getEqualizationFilterCoefficients",
                                            "getScalingOrNormalizationCoefficients",
                                            "revision_query",
                                            "self_test",
                                            "fetchArrayMeasurement",
                                            "omniReadOrFetch"};

// Both sizes are checked with ASSERT, so the test stops before the loop below could index
// kWireNames past its end. A method added on one side only fails here with a count mismatch.
TEST(MethodTable, HasTheDeclaredMethodsInOrder) {
  ASSERT_EQ(kDeclared.size(), 98u);
  ASSERT_EQ(methods::kCount, 98);
  for (size_t i = 0; i < kDeclared.size(); ++i) {
    // Names the expected method, so a mismatch reports which entry is out of place and not only
    // its index.
    SCOPED_TRACE(kDeclared[i]);
    // Comparing position by position catches a reordering even when the count still matches, since
    // each method's place in the list is its index.
    EXPECT_EQ(methods::kWireNames[i], kDeclared[i]);
  }
}

// Every traits record carries the index and wire name of its place in the
// list, and the list macro expands in the order of kWireNames.
#define HSDIG_CHECK_METHOD(position, name)                           \
  static_assert(methods::name::index == position);                   \
  static_assert(std::string_view(methods::name::wireName) == #name); \
  static_assert(methods::kWireNames[(position)-1] == std::string_view(#name));
// The list macro expands once per method with its position and name, and every check fails at
// compile time, not at run time. The traits index equals the macro's position, which counts from
// 1, while kWireNames counts from 0; hence the (position)-1 in the third check.
HSDIG_EP_METHODS(HSDIG_CHECK_METHOD)
#undef HSDIG_CHECK_METHOD

// Shape facts the dispatcher and the client exports rely on.
static_assert(!methods::pingServer::hasResult && methods::pingServer::argumentCount == 0);
// registerClientSession returns a result but carries no null flags.
static_assert(methods::registerClientSession::hasResult &&
              !methods::registerClientSession::hasNulls);
// configureVertical carries null flags and exactly 8 arguments; a change in either would shift the
// fields that callers of this method fill.
static_assert(methods::configureVertical::hasNulls &&
              methods::configureVertical::argumentCount == 8);
// The waveform, coefficient, revision and self-test methods name the session
// clientID and carry no null flags.
static_assert(!methods::getScalingOrNormalizationCoefficients::hasNulls &&
              !methods::revision_query::hasNulls && !methods::self_test::hasNulls &&
              !methods::fetchArrayMeasurement::hasNulls && !methods::omniReadOrFetch::hasNulls);
// omniReadOrFetch succeeds with the waveform records type, and abort with the plain status record;
// peers decode the reply by these types.
static_assert(std::is_same_v<methods::omniReadOrFetch::Success, RetWfmRecords>);
static_assert(std::is_same_v<methods::abort::Success, RetStatus>);
// The second field of omniReadOrFetch is spelled channeList.
static_assert(std::is_same_v<decltype(methods::omniReadOrFetch::Args::channeList), std::string>);

}  // namespace
}  // namespace hsdig
