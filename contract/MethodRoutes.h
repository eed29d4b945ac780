// The one table of the methods that are one driver call each: per wire
// name, what the contract cannot say about it. Both ends read it: the
// client's exports and the server's handlers.
//
// X(wireName, DriverFunction, sizeParameter, access, outputs, failure)
// - DriverFunction: the driver function hsdig_<DriverFunction> it serves
//   (driver/hsdigFunctions.h gives its parameters and their names).
// - sizeParameter: the request field that counts the elements of its array
//   and string arguments and outputs ("" for none).
// - access: Reads (a caller that may observe may call it) or Controls (the
//   caller needs control of the instrument).
// - outputs: Plain, or OneValue (scalar measurement outputs with room for
//   one record only: a channel list of more than one record is refused).
// - failure: CallFrame or Fetch, the family whose secondary code the
//   client stores a failure with.
//
// Everything else (argument, output and null-flag fields) comes from the
// generated method table; a driver parameter and a field join when their
// names are equal.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

// clang-format off
#define HSDIG_METHOD_ROUTES(X) \
  X(abort, Abort, "", Controls, Plain, CallFrame) \
  X(acquisitionStatus, AcquisitionStatus, "", Reads, Plain, CallFrame) \
  X(actualMeasWfmSize, ActualMeasWfmSize, "", Reads, Plain, CallFrame) \
  X(actualNumWfms, ActualNumWfms, "", Reads, Plain, CallFrame) \
  X(actualRecordLength, ActualRecordLength, "", Reads, Plain, CallFrame) \
  X(addWaveformProcessing, AddWaveformProcessing, "", Controls, Plain, CallFrame) \
  X(adjustSampleClockRelativeDelay, AdjustSampleClockRelativeDelay, "", Controls, Plain, CallFrame) \
  X(attributeWasSetByUser, AttributeWasSetByUser, "", Reads, Plain, CallFrame) \
  X(autoSetup, AutoSetup, "", Controls, Plain, CallFrame) \
  X(cableSenseSignalStart, CableSenseSignalStart, "", Controls, Plain, CallFrame) \
  X(cableSenseSignalStop, CableSenseSignalStop, "", Controls, Plain, CallFrame) \
  X(calSelfCalibrate, CalSelfCalibrate, "", Controls, Plain, CallFrame) \
  X(checkAttributeViBoolean, CheckAttributeViBoolean, "", Controls, Plain, CallFrame) \
  X(checkAttributeViInt32, CheckAttributeViInt32, "", Controls, Plain, CallFrame) \
  X(checkAttributeViInt64, CheckAttributeViInt64, "", Controls, Plain, CallFrame) \
  X(checkAttributeViReal64, CheckAttributeViReal64, "", Controls, Plain, CallFrame) \
  X(checkAttributeViSession, CheckAttributeViSession, "", Controls, Plain, CallFrame) \
  X(checkAttributeViString, CheckAttributeViString, "", Controls, Plain, CallFrame) \
  X(clearWaveformMeasurementStats, ClearWaveformMeasurementStats, "", Controls, Plain, CallFrame) \
  X(clearWaveformProcessing, ClearWaveformProcessing, "", Controls, Plain, CallFrame) \
  X(commit, Commit, "", Controls, Plain, CallFrame) \
  X(configureAcquisition, ConfigureAcquisition, "", Controls, Plain, CallFrame) \
  X(configureChanCharacteristics, ConfigureChanCharacteristics, "", Controls, Plain, CallFrame) \
  X(configureClock, ConfigureClock, "", Controls, Plain, CallFrame) \
  X(configureEqualizationFilterCoefficients, ConfigureEqualizationFilterCoefficients, "numberOfCoefficients", Controls, Plain, CallFrame) \
  X(configureHorizontalTiming, ConfigureHorizontalTiming, "", Controls, Plain, CallFrame) \
  X(configureTriggerDigital, ConfigureTriggerDigital, "", Controls, Plain, CallFrame) \
  X(configureTriggerEdge, ConfigureTriggerEdge, "", Controls, Plain, CallFrame) \
  X(configureTriggerGlitch, ConfigureTriggerGlitch, "", Controls, Plain, CallFrame) \
  X(configureTriggerHysteresis, ConfigureTriggerHysteresis, "", Controls, Plain, CallFrame) \
  X(configureTriggerImmediate, ConfigureTriggerImmediate, "", Controls, Plain, CallFrame) \
  X(configureTriggerRunt, ConfigureTriggerRunt, "", Controls, Plain, CallFrame) \
  X(configureTriggerSoftware, ConfigureTriggerSoftware, "", Controls, Plain, CallFrame) \
  X(configureTriggerVideo, ConfigureTriggerVideo, "", Controls, Plain, CallFrame) \
  X(configureTriggerWidth, ConfigureTriggerWidth, "", Controls, Plain, CallFrame) \
  X(configureTriggerWindow, ConfigureTriggerWindow, "", Controls, Plain, CallFrame) \
  X(configureVertical, ConfigureVertical, "", Controls, Plain, CallFrame) \
  X(disable, Disable, "", Controls, Plain, CallFrame) \
  X(exportAttributeConfigurationBuffer, ExportAttributeConfigurationBuffer, "sizeInBytes", Reads, Plain, CallFrame) \
  X(exportAttributeConfigurationFile, ExportAttributeConfigurationFile, "", Reads, Plain, CallFrame) \
  X(exportAttributes, ExportAttributes, "", Reads, Plain, CallFrame) \
  X(exportSignal, ExportSignal, "", Controls, Plain, CallFrame) \
  X(fetchMeasurement, FetchMeasurement, "", Reads, OneValue, CallFrame) \
  X(fetchMeasurementStats, FetchMeasurementStats, "", Reads, OneValue, CallFrame) \
  X(getAttributeFlags, GetAttributeFlags, "", Reads, Plain, CallFrame) \
  X(getAttributeViBoolean, GetAttributeViBoolean, "", Reads, Plain, CallFrame) \
  X(getAttributeViInt32, GetAttributeViInt32, "", Reads, Plain, CallFrame) \
  X(getAttributeViInt64, GetAttributeViInt64, "", Reads, Plain, CallFrame) \
  X(getAttributeViReal64, GetAttributeViReal64, "", Reads, Plain, CallFrame) \
  X(getAttributeViSession, GetAttributeViSession, "", Reads, Plain, CallFrame) \
  X(getAttributeViString, GetAttributeViString, "bufSize", Reads, Plain, CallFrame) \
  X(getAttributeWithOptionsViBoolean, GetAttributeWithOptionsViBoolean, "", Reads, Plain, CallFrame) \
  X(getAttributeWithOptionsViInt32, GetAttributeWithOptionsViInt32, "", Reads, Plain, CallFrame) \
  X(getAttributeWithOptionsViInt64, GetAttributeWithOptionsViInt64, "", Reads, Plain, CallFrame) \
  X(getAttributeWithOptionsViReal64, GetAttributeWithOptionsViReal64, "", Reads, Plain, CallFrame) \
  X(getAttributeWithOptionsViSession, GetAttributeWithOptionsViSession, "", Reads, Plain, CallFrame) \
  X(getAttributeWithOptionsViString, GetAttributeWithOptionsViString, "bufSize", Reads, Plain, CallFrame) \
  X(getChannelNameFromString, GetChannelNameFromString, "bufferSize", Reads, Plain, CallFrame) \
  X(getEqualizationFilterCoefficients, GetEqualizationFilterCoefficients, "numberOfCoefficients", Reads, Plain, CallFrame) \
  X(getFrequencyResponse, GetFrequencyResponse, "bufferSize", Reads, Plain, CallFrame) \
  X(getSessionState, GetSessionState, "", Reads, Plain, CallFrame) \
  X(getStartTimestampInformation, GetStartTimestampInformation, "", Reads, Plain, CallFrame) \
  X(getStreamEndpointHandle, GetStreamEndpointHandle, "", Controls, Plain, CallFrame) \
  X(importAttributeConfigurationBuffer, ImportAttributeConfigurationBuffer, "sizeInBytes", Controls, Plain, CallFrame) \
  X(importAttributeConfigurationFile, ImportAttributeConfigurationFile, "", Controls, Plain, CallFrame) \
  X(importAttributes, ImportAttributes, "", Controls, Plain, CallFrame) \
  X(initiateAcquisition, InitiateAcquisition, "", Controls, Plain, CallFrame) \
  X(parseNumberOfChannels, ParseNumberOfChannels, "", Reads, Plain, CallFrame) \
  X(probeCompensationSignalStart, ProbeCompensationSignalStart, "", Controls, Plain, CallFrame) \
  X(probeCompensationSignalStop, ProbeCompensationSignalStop, "", Controls, Plain, CallFrame) \
  X(readMeasurement, ReadMeasurement, "", Controls, OneValue, CallFrame) \
  X(readRegister, ReadRegister, "", Controls, Plain, CallFrame) \
  X(requestPrivilege, RequestPrivilege, "", Controls, Plain, CallFrame) \
  X(reset, reset, "", Controls, Plain, CallFrame) \
  X(resetAllAttributes, ResetAllAttributes, "", Controls, Plain, CallFrame) \
  X(resetAttribute, ResetAttribute, "", Controls, Plain, CallFrame) \
  X(resetDevice, ResetDevice, "", Controls, Plain, CallFrame) \
  X(restoreAttributes, RestoreAttributes, "", Controls, Plain, CallFrame) \
  X(revision_query, revision_query, "", Reads, Plain, Fetch) \
  X(sampleMode, SampleMode, "", Reads, Plain, CallFrame) \
  X(sampleRate, SampleRate, "", Reads, Plain, CallFrame) \
  X(saveAttributes, SaveAttributes, "", Reads, Plain, CallFrame) \
  X(self_test, self_test, "", Controls, Plain, Fetch) \
  X(sendSoftwareTriggerEdge, SendSoftwareTriggerEdge, "", Controls, Plain, CallFrame) \
  X(setAttributeViBoolean, SetAttributeViBoolean, "", Controls, Plain, CallFrame) \
  X(setAttributeViInt32, SetAttributeViInt32, "", Controls, Plain, CallFrame) \
  X(setAttributeViInt64, SetAttributeViInt64, "", Controls, Plain, CallFrame) \
  X(setAttributeViReal64, SetAttributeViReal64, "", Controls, Plain, CallFrame) \
  X(setAttributeViSession, SetAttributeViSession, "", Controls, Plain, CallFrame) \
  X(setAttributeViString, SetAttributeViString, "", Controls, Plain, CallFrame) \
  X(uncommit, Uncommit, "", Controls, Plain, CallFrame) \
  X(writeRegister, WriteRegister, "", Controls, Plain, CallFrame)
// clang-format on

namespace hsdig {

enum class Access { Reads, Controls };
enum class Outputs { Plain, OneValue };
enum class FailureFamily { CallFrame, Fetch };

struct MethodRoute {
  std::string_view wireName;
  std::string_view driverName;
  std::string_view sizeParameter;
  Access access;
  Outputs outputs;
  FailureFamily failure;
};

inline constexpr MethodRoute kMethodRoutes[] = {
#define HSDIG_METHOD_ROUTE(wire, Name, size, access, outputs, failure) \
  {#wire, #Name, size, Access::access, Outputs::outputs, FailureFamily::failure},
    HSDIG_METHOD_ROUTES(HSDIG_METHOD_ROUTE)
#undef HSDIG_METHOD_ROUTE
};

// The position of a route by wire name or by driver function; -1 when
// there is none. (A position rather than a pointer: the sanitizer builds
// cannot compare addresses of globals at compile time.)
constexpr int routeOfWire(std::string_view wireName) {
  for (std::size_t i = 0; i < std::size(kMethodRoutes); ++i) {
    if (kMethodRoutes[i].wireName == wireName) return static_cast<int>(i);
  }
  return -1;
}
constexpr int routeOfDriver(std::string_view driverName) {
  for (std::size_t i = 0; i < std::size(kMethodRoutes); ++i) {
    if (kMethodRoutes[i].driverName == driverName) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace hsdig
