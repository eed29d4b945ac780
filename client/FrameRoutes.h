// What the contract cannot say about the exports that are one remote call
// each: per wire name, the driver function it serves, the caller's argument
// that bounds its array and string outputs and inputs ("" for none), and the
// secondary code a failure is stored with.
//
// Everything else comes from the two tables it joins: the driver table
// (driver/hsdigFunctions.h: the C signature and the parameter names) and the
// generated method table (the argument, output and null-flag fields of the
// method, by name). A parameter and a field join when their names are
// equal; the export frame (ExportFrame.h) checks at compile time that every
// field finds its parameter.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

#include "conversion/CallError.h"

// clang-format off
// X(wireName, DriverFunction, sizeParameter, secondaryCode)
#define HSDIG_FRAME_EXPORTS(X) \
  X(abort, Abort, "", kSecondaryErrorCallFrame) \
  X(acquisitionStatus, AcquisitionStatus, "", kSecondaryErrorCallFrame) \
  X(actualMeasWfmSize, ActualMeasWfmSize, "", kSecondaryErrorCallFrame) \
  X(actualNumWfms, ActualNumWfms, "", kSecondaryErrorCallFrame) \
  X(actualRecordLength, ActualRecordLength, "", kSecondaryErrorCallFrame) \
  X(addWaveformProcessing, AddWaveformProcessing, "", kSecondaryErrorCallFrame) \
  X(adjustSampleClockRelativeDelay, AdjustSampleClockRelativeDelay, "", kSecondaryErrorCallFrame) \
  X(attributeWasSetByUser, AttributeWasSetByUser, "", kSecondaryErrorCallFrame) \
  X(autoSetup, AutoSetup, "", kSecondaryErrorCallFrame) \
  X(cableSenseSignalStart, CableSenseSignalStart, "", kSecondaryErrorCallFrame) \
  X(cableSenseSignalStop, CableSenseSignalStop, "", kSecondaryErrorCallFrame) \
  X(calSelfCalibrate, CalSelfCalibrate, "", kSecondaryErrorCallFrame) \
  X(checkAttributeViBoolean, CheckAttributeViBoolean, "", kSecondaryErrorCallFrame) \
  X(checkAttributeViInt32, CheckAttributeViInt32, "", kSecondaryErrorCallFrame) \
  X(checkAttributeViInt64, CheckAttributeViInt64, "", kSecondaryErrorCallFrame) \
  X(checkAttributeViReal64, CheckAttributeViReal64, "", kSecondaryErrorCallFrame) \
  X(checkAttributeViSession, CheckAttributeViSession, "", kSecondaryErrorCallFrame) \
  X(checkAttributeViString, CheckAttributeViString, "", kSecondaryErrorCallFrame) \
  X(clearWaveformMeasurementStats, ClearWaveformMeasurementStats, "", kSecondaryErrorCallFrame) \
  X(clearWaveformProcessing, ClearWaveformProcessing, "", kSecondaryErrorCallFrame) \
  X(commit, Commit, "", kSecondaryErrorCallFrame) \
  X(configureAcquisition, ConfigureAcquisition, "", kSecondaryErrorCallFrame) \
  X(configureChanCharacteristics, ConfigureChanCharacteristics, "", kSecondaryErrorCallFrame) \
  X(configureClock, ConfigureClock, "", kSecondaryErrorCallFrame) \
  X(configureEqualizationFilterCoefficients, ConfigureEqualizationFilterCoefficients, "numberOfCoefficients", kSecondaryErrorCallFrame) \
  X(configureHorizontalTiming, ConfigureHorizontalTiming, "", kSecondaryErrorCallFrame) \
  X(configureTriggerDigital, ConfigureTriggerDigital, "", kSecondaryErrorCallFrame) \
  X(configureTriggerEdge, ConfigureTriggerEdge, "", kSecondaryErrorCallFrame) \
  X(configureTriggerGlitch, ConfigureTriggerGlitch, "", kSecondaryErrorCallFrame) \
  X(configureTriggerHysteresis, ConfigureTriggerHysteresis, "", kSecondaryErrorCallFrame) \
  X(configureTriggerImmediate, ConfigureTriggerImmediate, "", kSecondaryErrorCallFrame) \
  X(configureTriggerRunt, ConfigureTriggerRunt, "", kSecondaryErrorCallFrame) \
  X(configureTriggerSoftware, ConfigureTriggerSoftware, "", kSecondaryErrorCallFrame) \
  X(configureTriggerVideo, ConfigureTriggerVideo, "", kSecondaryErrorCallFrame) \
  X(configureTriggerWidth, ConfigureTriggerWidth, "", kSecondaryErrorCallFrame) \
  X(configureTriggerWindow, ConfigureTriggerWindow, "", kSecondaryErrorCallFrame) \
  X(configureVertical, ConfigureVertical, "", kSecondaryErrorCallFrame) \
  X(disable, Disable, "", kSecondaryErrorCallFrame) \
  X(exportAttributeConfigurationBuffer, ExportAttributeConfigurationBuffer, "sizeInBytes", kSecondaryErrorCallFrame) \
  X(exportAttributeConfigurationFile, ExportAttributeConfigurationFile, "", kSecondaryErrorCallFrame) \
  X(exportAttributes, ExportAttributes, "", kSecondaryErrorCallFrame) \
  X(exportSignal, ExportSignal, "", kSecondaryErrorCallFrame) \
  X(fetchMeasurement, FetchMeasurement, "", kSecondaryErrorCallFrame) \
  X(fetchMeasurementStats, FetchMeasurementStats, "", kSecondaryErrorCallFrame) \
  X(getAttributeFlags, GetAttributeFlags, "", kSecondaryErrorCallFrame) \
  X(getAttributeViBoolean, GetAttributeViBoolean, "", kSecondaryErrorCallFrame) \
  X(getAttributeViInt32, GetAttributeViInt32, "", kSecondaryErrorCallFrame) \
  X(getAttributeViInt64, GetAttributeViInt64, "", kSecondaryErrorCallFrame) \
  X(getAttributeViReal64, GetAttributeViReal64, "", kSecondaryErrorCallFrame) \
  X(getAttributeViSession, GetAttributeViSession, "", kSecondaryErrorCallFrame) \
  X(getAttributeViString, GetAttributeViString, "bufSize", kSecondaryErrorCallFrame) \
  X(getAttributeWithOptionsViBoolean, GetAttributeWithOptionsViBoolean, "", kSecondaryErrorCallFrame) \
  X(getAttributeWithOptionsViInt32, GetAttributeWithOptionsViInt32, "", kSecondaryErrorCallFrame) \
  X(getAttributeWithOptionsViInt64, GetAttributeWithOptionsViInt64, "", kSecondaryErrorCallFrame) \
  X(getAttributeWithOptionsViReal64, GetAttributeWithOptionsViReal64, "", kSecondaryErrorCallFrame) \
  X(getAttributeWithOptionsViSession, GetAttributeWithOptionsViSession, "", kSecondaryErrorCallFrame) \
  X(getAttributeWithOptionsViString, GetAttributeWithOptionsViString, "bufSize", kSecondaryErrorCallFrame) \
  X(getChannelNameFromString, GetChannelNameFromString, "bufferSize", kSecondaryErrorCallFrame) \
  X(getEqualizationFilterCoefficients, GetEqualizationFilterCoefficients, "numberOfCoefficients", kSecondaryErrorCallFrame) \
  X(getFrequencyResponse, GetFrequencyResponse, "bufferSize", kSecondaryErrorCallFrame) \
  X(getSessionState, GetSessionState, "", kSecondaryErrorCallFrame) \
  X(getStartTimestampInformation, GetStartTimestampInformation, "", kSecondaryErrorCallFrame) \
  X(getStreamEndpointHandle, GetStreamEndpointHandle, "", kSecondaryErrorCallFrame) \
  X(importAttributeConfigurationBuffer, ImportAttributeConfigurationBuffer, "sizeInBytes", kSecondaryErrorCallFrame) \
  X(importAttributeConfigurationFile, ImportAttributeConfigurationFile, "", kSecondaryErrorCallFrame) \
  X(importAttributes, ImportAttributes, "", kSecondaryErrorCallFrame) \
  X(initiateAcquisition, InitiateAcquisition, "", kSecondaryErrorCallFrame) \
  X(parseNumberOfChannels, ParseNumberOfChannels, "", kSecondaryErrorCallFrame) \
  X(probeCompensationSignalStart, ProbeCompensationSignalStart, "", kSecondaryErrorCallFrame) \
  X(probeCompensationSignalStop, ProbeCompensationSignalStop, "", kSecondaryErrorCallFrame) \
  X(readMeasurement, ReadMeasurement, "", kSecondaryErrorCallFrame) \
  X(readRegister, ReadRegister, "", kSecondaryErrorCallFrame) \
  X(requestPrivilege, RequestPrivilege, "", kSecondaryErrorCallFrame) \
  X(reset, reset, "", kSecondaryErrorCallFrame) \
  X(resetAllAttributes, ResetAllAttributes, "", kSecondaryErrorCallFrame) \
  X(resetAttribute, ResetAttribute, "", kSecondaryErrorCallFrame) \
  X(resetDevice, ResetDevice, "", kSecondaryErrorCallFrame) \
  X(restoreAttributes, RestoreAttributes, "", kSecondaryErrorCallFrame) \
  X(revision_query, revision_query, "", kSecondaryErrorFetch) \
  X(sampleMode, SampleMode, "", kSecondaryErrorCallFrame) \
  X(sampleRate, SampleRate, "", kSecondaryErrorCallFrame) \
  X(saveAttributes, SaveAttributes, "", kSecondaryErrorCallFrame) \
  X(self_test, self_test, "", kSecondaryErrorFetch) \
  X(sendSoftwareTriggerEdge, SendSoftwareTriggerEdge, "", kSecondaryErrorCallFrame) \
  X(setAttributeViBoolean, SetAttributeViBoolean, "", kSecondaryErrorCallFrame) \
  X(setAttributeViInt32, SetAttributeViInt32, "", kSecondaryErrorCallFrame) \
  X(setAttributeViInt64, SetAttributeViInt64, "", kSecondaryErrorCallFrame) \
  X(setAttributeViReal64, SetAttributeViReal64, "", kSecondaryErrorCallFrame) \
  X(setAttributeViSession, SetAttributeViSession, "", kSecondaryErrorCallFrame) \
  X(setAttributeViString, SetAttributeViString, "", kSecondaryErrorCallFrame) \
  X(uncommit, Uncommit, "", kSecondaryErrorCallFrame) \
  X(writeRegister, WriteRegister, "", kSecondaryErrorCallFrame)
// clang-format on

namespace hsdig::client {

// One row of the route table, built from one HSDIG_FRAME_EXPORTS entry. The three names are string
// views over string literals, so the table owns no strings and can be read in constant
// expressions. Rows are plain aggregates initialised by position, so the field order below must
// match the macro's argument order: wire, driver, size, secondary.
struct FrameRoute {
  // The wire name produced by stringizing the macro's first argument; for example, the row
  // X(calSelfCalibrate, CalSelfCalibrate, ...) gives "calSelfCalibrate".
  std::string_view wireName;
  // The driver function's name, also stringized, and the key routeIndexOf searches. Most rows
  // capitalise it, but reset, revision_query and self_test keep lower case, and the comparison is
  // exact, so the spelling must match the driver table character for character.
  std::string_view driverName;
  // The caller's argument that bounds the array and string data, or the empty string when there is
  // none. Only a few rows set one: the two ViString attribute getters use "bufSize", the
  // configuration buffer import and export use "sizeInBytes", the equalization coefficient pair
  // uses "numberOfCoefficients", and getChannelNameFromString and getFrequencyResponse use
  // "bufferSize".
  std::string_view sizeParameter;
  // The secondary code a failure of this call is stored with: kSecondaryErrorCallFrame for every
  // row except revision_query and self_test, which use kSecondaryErrorFetch, the same code runCall
  // in FetchFrame.cpp passes for the fetch family.
  int32_t secondaryCode;
};

// The routes in the order of HSDIG_FRAME_EXPORTS, one row per X entry. That order is what
// routeIndexOf's index counts, so inserting a row shifts the index of every later row. The row
// macro exists only for this expansion and is undefined right after, which leaves the name free
// for other tables. Being inline constexpr, the array is shared by every translation unit that
// includes the header and is readable during constant evaluation.
inline constexpr FrameRoute kFrameRoutes[] = {
#define HSDIG_FRAME_ROUTE(wire, Name, size, secondary) {#wire, #Name, size, secondary},
    HSDIG_FRAME_EXPORTS(HSDIG_FRAME_ROUTE)
#undef HSDIG_FRAME_ROUTE
};

// The position of driver function `driverName`'s route, or -1. (An index
// rather than a pointer: the sanitizer builds cannot compare addresses of
// globals at compile time.)
constexpr int routeIndexOf(std::string_view driverName) {
  // A linear scan over every route, usable at compile time because the array and string_view
  // comparison are both constexpr. If two rows shared a driver name, the first would win. Example:
  // routeIndexOf("Abort") returns 0, since abort is the first row, while routeIndexOf("Reset")
  // returns -1 because the table spells that driver function reset.
  for (std::size_t i = 0; i < std::size(kFrameRoutes); ++i) {
    // string_view equality compares length as well as characters, so "Configure" does not match
    // "ConfigureClock".
    if (kFrameRoutes[i].driverName == driverName) return static_cast<int>(i);
  }
  // Reached only when no row carries the name. Since -1 lies outside every valid index, a caller
  // can test for it before indexing kFrameRoutes.
  return -1;
}

}  // namespace hsdig::client
