/* The public C interface of libhsdigRemote.so.
 *
 * Client role: the hsdigRemote_ functions mirror the digitizer driver's C
 * interface one for one; each call runs remotely in the process that owns
 * the instrument and returns the driver's own status.
 * Server role: the owning process allocates a server for its driver session.
 *
 * Only the names declared with HSDIGREMOTE_API are exported by the library. */
#ifndef HSDIGREMOTE_HSDIGREMOTE_H
#define HSDIGREMOTE_HSDIGREMOTE_H

#include <stdint.h>

#include "hsdigRemote/hsdigQLLayouts.h"
#include "hsdigRemote/hsdigRecords.h"
#include "hsdigRemote/vitypes.h"

#define HSDIGREMOTE_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* ==== Session open and close ====
 * Opens a session of `resourceName` (a device of the system configuration,
 * such as "Dev1") as the driver's hsdig_InitWithOptions does: the driver
 * session runs in a host process that the session manager starts (or that
 * serves the device already), and the new handle takes every hsdigRemote_
 * call below. The option string is the driver's; its DriverSetup may hold
 * "Language:en|fr|de|jp|ko|ch" (error texts), "AutoCloseBehavior:Never|
 * SameProcess|AnyProcess" (whether another process may close this session
 * to take the instrument over), "Priority:<n>", "DebugSession:1" (connect
 * to a host started by hand) and the driver's own tags ("Model:HSD-2").
 * A failure after the handle was made leaves it in *newVi with the error
 * information; a null newVi gives 0xBFFA0058 and opens nothing. */
HSDIGREMOTE_API ViStatus hsdigRemote_InitWithOptions(ViRsrc resourceName, ViBoolean idQuery,
                                                     ViBoolean resetDevice,
                                                     ViConstString optionString, ViSession* newVi);
/* Closes the session: the host's session ends, and the handle with it. A
 * handle that is not open gives 0xBFFA1190 and changes nothing. The error
 * of a failed close is in session 0. */
HSDIGREMOTE_API ViStatus hsdigRemote_close(ViSession vi);
/* The function the session table calls to close a session of this process
 * that another process takes over (AutoCloseBehavior:AnyProcess): it takes
 * a session handle (unsigned 32 bits) and returns a status, as
 * hsdigRemote_close does. Without one, an AnyProcess open fails. */
HSDIGREMOTE_API ViStatus hsdigRemote_SetCloseFunctionPointer(void* closeFunction);
/* The same for the graphical development environment: on failure the error
 * text of session 0 goes to `buffer` (at most bufferSize bytes). */
HSDIGREMOTE_API ViStatus hsdigRemote_QLInitWithOptions(ViRsrc resourceName, ViBoolean idQuery,
                                                       ViBoolean resetDevice,
                                                       ViConstString optionString,
                                                       ViSession* newVi, ViInt32 bufferSize,
                                                       ViChar buffer[]);
HSDIGREMOTE_API ViStatus hsdigRemote_QLClose(ViSession vi, ViInt32 bufferSize, ViChar buffer[]);

/* ==== The driver's functions, run in the process that owns the instrument ====
 * Each hsdigRemote_<Name> has the signature and the meaning of the driver's
 * hsdig_<Name>: one remote call carries its arguments, and the outputs and
 * the status of the driver's call come back. A null pointer is passed on as
 * null. Array and string outputs are never written past the caller's own
 * size argument; driverRev, instrRev and testMessage receive at most 256
 * bytes. A session handle that is not open gives 0xBFFA1190 and sends
 * nothing; transport failures give 0xBFFA914E to 0xBFFA915C. A failure or
 * warning leaves its text in the session's error information. */

/* ---- Actions ---- */
HSDIGREMOTE_API ViStatus hsdigRemote_Abort(ViSession vi);
HSDIGREMOTE_API ViStatus hsdigRemote_AutoSetup(ViSession vi);
HSDIGREMOTE_API ViStatus hsdigRemote_Commit(ViSession vi);
HSDIGREMOTE_API ViStatus hsdigRemote_Uncommit(ViSession vi);
HSDIGREMOTE_API ViStatus hsdigRemote_Disable(ViSession vi);
HSDIGREMOTE_API ViStatus hsdigRemote_InitiateAcquisition(ViSession vi);
HSDIGREMOTE_API ViStatus hsdigRemote_reset(ViSession vi);
HSDIGREMOTE_API ViStatus hsdigRemote_ResetDevice(ViSession vi);
HSDIGREMOTE_API ViStatus hsdigRemote_ResetAllAttributes(ViSession vi);
HSDIGREMOTE_API ViStatus hsdigRemote_SaveAttributes(ViSession vi);
HSDIGREMOTE_API ViStatus hsdigRemote_RestoreAttributes(ViSession vi);
HSDIGREMOTE_API ViStatus hsdigRemote_ExportAttributes(ViSession vi);
HSDIGREMOTE_API ViStatus hsdigRemote_ImportAttributes(ViSession vi);
HSDIGREMOTE_API ViStatus hsdigRemote_RequestPrivilege(ViSession vi, ViInt32 privilegeLevel);
HSDIGREMOTE_API ViStatus hsdigRemote_ProbeCompensationSignalStart(ViSession vi);
HSDIGREMOTE_API ViStatus hsdigRemote_ProbeCompensationSignalStop(ViSession vi);
HSDIGREMOTE_API ViStatus hsdigRemote_CableSenseSignalStart(ViSession vi);
HSDIGREMOTE_API ViStatus hsdigRemote_CableSenseSignalStop(ViSession vi);

/* ---- Configuration ---- */
HSDIGREMOTE_API ViStatus hsdigRemote_ConfigureVertical(ViSession vi, ViConstString channelList,
                                                       ViReal64 range, ViReal64 offset,
                                                       ViInt32 coupling, ViReal64 probeAttenuation,
                                                       ViBoolean enabled);
HSDIGREMOTE_API ViStatus hsdigRemote_ConfigureChanCharacteristics(ViSession vi,
                                                                  ViConstString channelList,
                                                                  ViReal64 inputImpedance,
                                                                  ViReal64 maxInputFrequency);
HSDIGREMOTE_API ViStatus hsdigRemote_ConfigureHorizontalTiming(ViSession vi, ViReal64 minSampleRate,
                                                               ViInt32 minNumPts,
                                                               ViReal64 refPosition,
                                                               ViInt32 numRecords,
                                                               ViBoolean enforceRealtime);
HSDIGREMOTE_API ViStatus hsdigRemote_ConfigureAcquisition(ViSession vi, ViInt32 acquisitionType);
HSDIGREMOTE_API ViStatus hsdigRemote_ConfigureClock(ViSession vi, ViConstString inputClockSource,
                                                    ViConstString outputClockSource,
                                                    ViConstString clockSyncPulseSource,
                                                    ViBoolean masterEnabled);
HSDIGREMOTE_API ViStatus hsdigRemote_AdjustSampleClockRelativeDelay(ViSession vi, ViReal64 delay);
HSDIGREMOTE_API ViStatus hsdigRemote_ConfigureEqualizationFilterCoefficients(ViSession vi,
                                                                             ViConstString channelList,
                                                                             ViInt32 numberOfCoefficients,
                                                                             const ViReal64 coefficients[]);
HSDIGREMOTE_API ViStatus hsdigRemote_ConfigureTriggerEdge(ViSession vi, ViConstString triggerSource,
                                                          ViReal64 level, ViInt32 slope,
                                                          ViInt32 triggerCoupling, ViReal64 holdoff,
                                                          ViReal64 delay);
HSDIGREMOTE_API ViStatus hsdigRemote_ConfigureTriggerHysteresis(ViSession vi,
                                                                ViConstString triggerSource,
                                                                ViReal64 level, ViReal64 hysteresis,
                                                                ViInt32 slope,
                                                                ViInt32 triggerCoupling,
                                                                ViReal64 holdoff, ViReal64 delay);
HSDIGREMOTE_API ViStatus hsdigRemote_ConfigureTriggerWindow(ViSession vi,
                                                            ViConstString triggerSource,
                                                            ViReal64 lowLevel, ViReal64 highLevel,
                                                            ViInt32 windowMode,
                                                            ViInt32 triggerCoupling,
                                                            ViReal64 holdoff, ViReal64 delay);
HSDIGREMOTE_API ViStatus hsdigRemote_ConfigureTriggerWidth(ViSession vi,
                                                           ViConstString triggerSource,
                                                           ViReal64 level, ViReal64 lowThreshold,
                                                           ViReal64 highThreshold, ViInt32 polarity,
                                                           ViInt32 condition,
                                                           ViInt32 triggerCoupling,
                                                           ViReal64 holdoff, ViReal64 delay);
HSDIGREMOTE_API ViStatus hsdigRemote_ConfigureTriggerRunt(ViSession vi, ViConstString triggerSource,
                                                          ViReal64 lowThreshold,
                                                          ViReal64 highThreshold, ViInt32 polarity,
                                                          ViInt32 triggerCoupling, ViReal64 holdoff,
                                                          ViReal64 delay);
HSDIGREMOTE_API ViStatus hsdigRemote_ConfigureTriggerGlitch(ViSession vi,
                                                            ViConstString triggerSource,
                                                            ViReal64 level, ViReal64 width,
                                                            ViInt32 polarity,
                                                            ViInt32 glitchCondition,
                                                            ViInt32 triggerCoupling,
                                                            ViReal64 holdoff, ViReal64 delay);
HSDIGREMOTE_API ViStatus hsdigRemote_ConfigureTriggerVideo(ViSession vi,
                                                           ViConstString triggerSource,
                                                           ViBoolean enableDcRestore,
                                                           ViInt32 signalFormat, ViInt32 event,
                                                           ViInt32 lineNumber, ViInt32 polarity,
                                                           ViInt32 triggerCoupling,
                                                           ViReal64 holdoff, ViReal64 delay);
HSDIGREMOTE_API ViStatus hsdigRemote_ConfigureTriggerDigital(ViSession vi,
                                                             ViConstString triggerSource,
                                                             ViInt32 slope, ViReal64 holdoff,
                                                             ViReal64 delay);
HSDIGREMOTE_API ViStatus hsdigRemote_ConfigureTriggerSoftware(ViSession vi, ViReal64 holdoff,
                                                              ViReal64 delay);
HSDIGREMOTE_API ViStatus hsdigRemote_ConfigureTriggerImmediate(ViSession vi);
HSDIGREMOTE_API ViStatus hsdigRemote_SendSoftwareTriggerEdge(ViSession vi, ViInt32 whichTrigger);
HSDIGREMOTE_API ViStatus hsdigRemote_ExportSignal(ViSession vi, ViInt32 signal,
                                                  ViConstString signalIdentifier,
                                                  ViConstString outputTerminal);
HSDIGREMOTE_API ViStatus hsdigRemote_AddWaveformProcessing(ViSession vi, ViConstString channelList,
                                                           ViInt32 measFunction);
HSDIGREMOTE_API ViStatus hsdigRemote_ClearWaveformProcessing(ViSession vi,
                                                             ViConstString channelList);
HSDIGREMOTE_API ViStatus hsdigRemote_CalSelfCalibrate(ViSession vi, ViConstString channelList,
                                                      ViInt32 option);
HSDIGREMOTE_API ViStatus hsdigRemote_WriteRegister(ViSession vi, ViInt32 size, ViInt32 offset,
                                                   ViInt32 value);

/* ---- Attributes ---- */
HSDIGREMOTE_API ViStatus hsdigRemote_SetAttributeViInt32(ViSession vi, ViConstString channelList,
                                                         ViAttr attributeId, ViInt32 value);
HSDIGREMOTE_API ViStatus hsdigRemote_CheckAttributeViInt32(ViSession vi, ViConstString channelList,
                                                           ViAttr attributeId, ViInt32 value);
HSDIGREMOTE_API ViStatus hsdigRemote_GetAttributeViInt32(ViSession vi, ViConstString channelList,
                                                         ViAttr attributeId, ViInt32* value);
HSDIGREMOTE_API ViStatus hsdigRemote_GetAttributeWithOptionsViInt32(ViSession vi,
                                                                    ViConstString channelList,
                                                                    ViAttr attributeId,
                                                                    ViInt32 retrievalMode,
                                                                    ViInt32* value);
HSDIGREMOTE_API ViStatus hsdigRemote_SetAttributeViInt64(ViSession vi, ViConstString channelList,
                                                         ViAttr attributeId, ViInt64 value);
HSDIGREMOTE_API ViStatus hsdigRemote_CheckAttributeViInt64(ViSession vi, ViConstString channelList,
                                                           ViAttr attributeId, ViInt64 value);
HSDIGREMOTE_API ViStatus hsdigRemote_GetAttributeViInt64(ViSession vi, ViConstString channelList,
                                                         ViAttr attributeId, ViInt64* value);
HSDIGREMOTE_API ViStatus hsdigRemote_GetAttributeWithOptionsViInt64(ViSession vi,
                                                                    ViConstString channelList,
                                                                    ViAttr attributeId,
                                                                    ViInt32 retrievalMode,
                                                                    ViInt64* value);
HSDIGREMOTE_API ViStatus hsdigRemote_SetAttributeViReal64(ViSession vi, ViConstString channelList,
                                                          ViAttr attributeId, ViReal64 value);
HSDIGREMOTE_API ViStatus hsdigRemote_CheckAttributeViReal64(ViSession vi, ViConstString channelList,
                                                            ViAttr attributeId, ViReal64 value);
HSDIGREMOTE_API ViStatus hsdigRemote_GetAttributeViReal64(ViSession vi, ViConstString channelList,
                                                          ViAttr attributeId, ViReal64* value);
HSDIGREMOTE_API ViStatus hsdigRemote_GetAttributeWithOptionsViReal64(ViSession vi,
                                                                     ViConstString channelList,
                                                                     ViAttr attributeId,
                                                                     ViInt32 retrievalMode,
                                                                     ViReal64* value);
HSDIGREMOTE_API ViStatus hsdigRemote_SetAttributeViBoolean(ViSession vi, ViConstString channelList,
                                                           ViAttr attributeId, ViBoolean value);
HSDIGREMOTE_API ViStatus hsdigRemote_CheckAttributeViBoolean(ViSession vi,
                                                             ViConstString channelList,
                                                             ViAttr attributeId, ViBoolean value);
HSDIGREMOTE_API ViStatus hsdigRemote_GetAttributeViBoolean(ViSession vi, ViConstString channelList,
                                                           ViAttr attributeId, ViBoolean* value);
HSDIGREMOTE_API ViStatus hsdigRemote_GetAttributeWithOptionsViBoolean(ViSession vi,
                                                                      ViConstString channelList,
                                                                      ViAttr attributeId,
                                                                      ViInt32 retrievalMode,
                                                                      ViBoolean* value);
HSDIGREMOTE_API ViStatus hsdigRemote_SetAttributeViSession(ViSession vi, ViConstString channelList,
                                                           ViAttr attributeId, ViSession value);
HSDIGREMOTE_API ViStatus hsdigRemote_CheckAttributeViSession(ViSession vi,
                                                             ViConstString channelList,
                                                             ViAttr attributeId, ViSession value);
HSDIGREMOTE_API ViStatus hsdigRemote_GetAttributeViSession(ViSession vi, ViConstString channelList,
                                                           ViAttr attributeId, ViSession* value);
HSDIGREMOTE_API ViStatus hsdigRemote_GetAttributeWithOptionsViSession(ViSession vi,
                                                                      ViConstString channelList,
                                                                      ViAttr attributeId,
                                                                      ViInt32 retrievalMode,
                                                                      ViSession* value);
HSDIGREMOTE_API ViStatus hsdigRemote_SetAttributeViString(ViSession vi, ViConstString channelList,
                                                          ViAttr attributeId, ViConstString value);
HSDIGREMOTE_API ViStatus hsdigRemote_CheckAttributeViString(ViSession vi, ViConstString channelList,
                                                            ViAttr attributeId,
                                                            ViConstString value);
HSDIGREMOTE_API ViStatus hsdigRemote_GetAttributeViString(ViSession vi, ViConstString channelList,
                                                          ViAttr attributeId, ViInt32 bufSize,
                                                          ViChar value[]);
HSDIGREMOTE_API ViStatus hsdigRemote_GetAttributeWithOptionsViString(ViSession vi,
                                                                     ViConstString channelList,
                                                                     ViAttr attributeId,
                                                                     ViInt32 retrievalMode,
                                                                     ViInt32 bufSize,
                                                                     ViChar value[]);
HSDIGREMOTE_API ViStatus hsdigRemote_ResetAttribute(ViSession vi, ViConstString channelList,
                                                    ViAttr attributeId);
HSDIGREMOTE_API ViStatus hsdigRemote_AttributeWasSetByUser(ViSession vi, ViConstString repCapName,
                                                           ViAttr attributeId,
                                                           ViBoolean* wasSetByUser);
HSDIGREMOTE_API ViStatus hsdigRemote_GetAttributeFlags(ViSession vi, ViAttr attributeId,
                                                       ViInt32* flags, ViBoolean* supported);
HSDIGREMOTE_API ViStatus hsdigRemote_ExportAttributeConfigurationBuffer(ViSession vi,
                                                                        ViInt32 sizeInBytes,
                                                                        ViInt8 configuration[]);
HSDIGREMOTE_API ViStatus hsdigRemote_ImportAttributeConfigurationBuffer(ViSession vi,
                                                                        ViInt32 sizeInBytes,
                                                                        const ViInt8 configuration[]);
HSDIGREMOTE_API ViStatus hsdigRemote_ExportAttributeConfigurationFile(ViSession vi,
                                                                      ViConstString filePath);
HSDIGREMOTE_API ViStatus hsdigRemote_ImportAttributeConfigurationFile(ViSession vi,
                                                                      ViConstString filePath);

/* ---- Queries ---- */
HSDIGREMOTE_API ViStatus hsdigRemote_ActualNumWfms(ViSession vi, ViConstString channelList,
                                                   ViInt32* numWfms);
HSDIGREMOTE_API ViStatus hsdigRemote_ActualRecordLength(ViSession vi, ViInt32* recordLength);
HSDIGREMOTE_API ViStatus hsdigRemote_ActualMeasWfmSize(ViSession vi, ViInt32 arrayMeasFunction,
                                                       ViInt32* measWaveformSize);
HSDIGREMOTE_API ViStatus hsdigRemote_AcquisitionStatus(ViSession vi, ViInt32* acquisitionStatus);
HSDIGREMOTE_API ViStatus hsdigRemote_GetSessionState(ViSession vi, ViConstString channelName,
                                                     ViInt32* sessionState);
HSDIGREMOTE_API ViStatus hsdigRemote_SampleRate(ViSession vi, ViReal64* sampleRate);
HSDIGREMOTE_API ViStatus hsdigRemote_SampleMode(ViSession vi, ViInt32* sampleMode);
HSDIGREMOTE_API ViStatus hsdigRemote_ParseNumberOfChannels(ViSession vi, ViConstString channel,
                                                           ViInt32* numChannels);
HSDIGREMOTE_API ViStatus hsdigRemote_GetChannelNameFromString(ViSession vi, ViConstString index,
                                                              ViInt32 bufferSize, ViChar name[]);
HSDIGREMOTE_API ViStatus hsdigRemote_GetStartTimestampInformation(ViSession vi,
                                                                  ViInt32* sysTimeIn128BitsT1,
                                                                  ViInt32* sysTimeIn128BitsT2,
                                                                  ViInt32* sysTimeIn128BitsT3,
                                                                  ViInt32* sysTimeIn128BitsT4,
                                                                  ViReal64* deviceTimeInAbsoluteTimeUnits);
HSDIGREMOTE_API ViStatus hsdigRemote_GetStreamEndpointHandle(ViSession vi, ViConstString streamName,
                                                             ViInt32* writerHandle);
HSDIGREMOTE_API ViStatus hsdigRemote_GetEqualizationFilterCoefficients(ViSession vi,
                                                                       ViConstString channel,
                                                                       ViInt32 numberOfCoefficients,
                                                                       ViReal64 coefficients[]);
HSDIGREMOTE_API ViStatus hsdigRemote_GetFrequencyResponse(ViSession vi, ViConstString channel,
                                                          ViInt32 bufferSize,
                                                          ViReal64 frequencies[],
                                                          ViReal64 amplitudes[], ViReal64 phases[],
                                                          ViInt32* numberOfFrequencies);
HSDIGREMOTE_API ViStatus hsdigRemote_ReadRegister(ViSession vi, ViInt32 size, ViInt32 offset,
                                                  ViInt32* value);
HSDIGREMOTE_API ViStatus hsdigRemote_revision_query(ViSession vi, ViChar driverRev[256],
                                                    ViChar instrRev[256]);
HSDIGREMOTE_API ViStatus hsdigRemote_self_test(ViSession vi, ViInt16* testResult,
                                               ViChar testMessage[256]);

/* ---- Measurements ---- */
HSDIGREMOTE_API ViStatus hsdigRemote_FetchMeasurement(ViSession vi, ViConstString channelList,
                                                      ViReal64 timeout, ViInt32 scalarMeasFunction,
                                                      ViReal64* result);
HSDIGREMOTE_API ViStatus hsdigRemote_ReadMeasurement(ViSession vi, ViConstString channelList,
                                                     ViReal64 timeout, ViInt32 scalarMeasFunction,
                                                     ViReal64* result);
HSDIGREMOTE_API ViStatus hsdigRemote_FetchMeasurementStats(ViSession vi, ViConstString channelList,
                                                           ViReal64 timeout,
                                                           ViInt32 scalarMeasFunction,
                                                           ViReal64* result, ViReal64* mean,
                                                           ViReal64* stdev, ViReal64* min,
                                                           ViReal64* max, ViInt32* numInStats);
HSDIGREMOTE_API ViStatus hsdigRemote_ClearWaveformMeasurementStats(ViSession vi,
                                                                   ViConstString channelList,
                                                                   ViInt32 clearableMeasurementFunction);

/* ---- Waveforms and coefficients ----
 * The fetch family: the samples of every record of the channel list, record
 * i at element i x numSamples of wfm (numSamples -1: the record length), and
 * one timing record per record in wfmInfo. The samples and records are
 * copied only after a reply without error; a reply that would not fit the
 * caller's arrays (more records than it announces, or more bytes than
 * records x numSamples samples) is refused with 0xBFFA9150 and copies
 * nothing. A null wfm or wfmInfo gives 0xBFFA0058 and sends nothing. The
 * reply is waited for timeout seconds + 60 s (without limit for a negative
 * timeout). */
HSDIGREMOTE_API ViStatus hsdigRemote_Fetch(ViSession vi, ViConstString channelList, ViReal64 timeout,
                                           ViInt32 numSamples, ViReal64 wfm[],
                                           hsdigWfmInfo wfmInfo[]);
HSDIGREMOTE_API ViStatus hsdigRemote_FetchBinary8(ViSession vi, ViConstString channelList,
                                                  ViReal64 timeout, ViInt32 numSamples,
                                                  ViInt8 wfm[], hsdigWfmInfo wfmInfo[]);
HSDIGREMOTE_API ViStatus hsdigRemote_FetchBinary16(ViSession vi, ViConstString channelList,
                                                   ViReal64 timeout, ViInt32 numSamples,
                                                   ViInt16 wfm[], hsdigWfmInfo wfmInfo[]);
HSDIGREMOTE_API ViStatus hsdigRemote_FetchBinary32(ViSession vi, ViConstString channelList,
                                                   ViReal64 timeout, ViInt32 numSamples,
                                                   ViInt32 wfm[], hsdigWfmInfo wfmInfo[]);
/* Complex samples: a (real, imaginary) pair per sample. */
HSDIGREMOTE_API ViStatus hsdigRemote_FetchComplex(ViSession vi, ViConstString channelList,
                                                  ViReal64 timeout, ViInt32 numSamples,
                                                  ViReal64 wfm[], hsdigWfmInfo wfmInfo[]);
HSDIGREMOTE_API ViStatus hsdigRemote_FetchComplexBinary16(ViSession vi, ViConstString channelList,
                                                          ViReal64 timeout, ViInt32 numSamples,
                                                          ViInt16 wfm[], hsdigWfmInfo wfmInfo[]);
/* Acquires, then fetches. */
HSDIGREMOTE_API ViStatus hsdigRemote_Read(ViSession vi, ViConstString channelList, ViReal64 timeout,
                                          ViInt32 numSamples, ViReal64 wfm[],
                                          hsdigWfmInfo wfmInfo[]);
/* An array measurement of every record; only the first timing record is
 * filled. */
HSDIGREMOTE_API ViStatus hsdigRemote_FetchArrayMeasurement(ViSession vi, ViConstString channelList,
                                                           ViReal64 timeout,
                                                           ViInt32 arrayMeasFunction,
                                                           ViInt32 measWfmSize, ViReal64 measWfm[],
                                                           hsdigWfmInfo wfmInfo[]);
/* At most bufferSize coefficient sets; *numberOfCoefficientSets tells how
 * many there are. */
HSDIGREMOTE_API ViStatus hsdigRemote_GetScalingCoefficients(ViSession vi, ViConstString channelList,
                                                            ViInt32 bufferSize,
                                                            hsdigCoefficientInfo coefficientInfo[],
                                                            ViInt32* numberOfCoefficientSets);
HSDIGREMOTE_API ViStatus hsdigRemote_GetNormalizationCoefficients(
    ViSession vi, ViConstString channelList, ViInt32 bufferSize,
    hsdigCoefficientInfo coefficientInfo[], ViInt32* numberOfCoefficientSets);

/* ---- Server role ----
 * The process that owns the instrument gives remote clients access to one of
 * its own driver sessions (the host session). */

/* Serves `resourceName` for `hostSession` until FreeServer: up to five
 * clients may register. A second call for the same resource (also written
 * with another case or other white space) and session does nothing; for
 * another session it gives 0xBFFA9178. A null name gives 0xBFFA0058; a pipe
 * name that another user serves gives the transport's status. At each
 * client's registration, a "Language" in the host session's DriverSetup
 * becomes the process's default language, the language of the texts its
 * clients are given. */
HSDIGREMOTE_API ViStatus hsdigRemote_AllocateServer(ViConstString resourceName,
                                                    ViSession hostSession);
/* Stops the server of `hostSession` (every connection closes, every thread
 * ends) and forgets its clients; 0 also when there is none. */
HSDIGREMOTE_API ViStatus hsdigRemote_FreeServer(ViSession hostSession);
/* Takes control back from the remote client that holds it; *controlRevoked
 * tells whether one did. Asked from inside a call that a remote client runs
 * on this thread, it changes nothing and reports VI_FALSE. A null pointer
 * gives 0xBFFA000F. */
HSDIGREMOTE_API ViStatus hsdigRemote_RevokeControl(ViSession hostSession,
                                                   ViBoolean* controlRevoked);

/* ---- Errors ----
 * A failing or warning call leaves its error in the session's error
 * information (primary error, secondary error, elaboration); session 0 holds
 * the error of a failed open and of every close. */

/* The pending error of `vi` and its description in the session's language.
 * Text follows the IVI string rule: bufferSize 0 returns the size needed; a
 * smaller buffer receives a truncated, terminated text and the size needed
 * is returned; a negative size promises a big enough buffer. The pending
 * error is not cleared. */
HSDIGREMOTE_API ViStatus hsdigRemote_GetError(ViSession vi, ViStatus* errorCode, ViInt32 bufferSize,
                                              ViChar description[]);
/* The text of any status code, without contacting the server. bufferSize 0
 * returns the text length; otherwise at most bufferSize bytes are written,
 * zero-filled after a shorter text. A negative size gives 0xBFFA000F. */
HSDIGREMOTE_API ViStatus hsdigRemote_GetErrorMessage(ViSession vi, ViStatus errorCode,
                                                     ViInt32 bufferSize, ViChar message[]);
/* Clears the pending error of `vi`. */
HSDIGREMOTE_API ViStatus hsdigRemote_ClearError(ViSession vi);
/* The same for the graphical development environment. */
HSDIGREMOTE_API ViStatus hsdigRemote_QLGetError(ViSession vi, ViStatus* errorCode,
                                                ViInt32 bufferSize, ViChar description[]);
HSDIGREMOTE_API ViStatus hsdigRemote_QLGetErrorMessage(ViSession vi, ViStatus errorCode,
                                                       ViInt32 bufferSize, ViChar message[]);

/* ---- The graphical development environment ----
 * The environment hands over its runtime module (a dlopen handle) or the
 * thread-local slot (a pthread_key_t) where each thread finds it; the
 * library calls the runtime's memory manager through them. The hooks do
 * nothing (an extension point under two names). */
HSDIGREMOTE_API void SetQLRTModule(void* module);
HSDIGREMOTE_API void SetQLRTTLSIndex(uint32_t index);
HSDIGREMOTE_API void SetQLRTModuleHook(void);
HSDIGREMOTE_API void SetQLRTTLSIndexHook(void);
/* The measurement exports as the environment calls them; the same as the
 * exports without "QL" (QLSingleFetchMeasurementStats is the same entry
 * point as QLFetchMeasurementStats). */
HSDIGREMOTE_API ViStatus hsdigRemote_QLFetchMeasurementStats(
    ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 scalarMeasFunction,
    ViReal64* result, ViReal64* mean, ViReal64* stdev, ViReal64* min, ViReal64* max,
    ViInt32* numInStats);
HSDIGREMOTE_API ViStatus hsdigRemote_QLSingleFetchMeasurementStats(
    ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 scalarMeasFunction,
    ViReal64* result, ViReal64* mean, ViReal64* stdev, ViReal64* min, ViReal64* max,
    ViInt32* numInStats);
HSDIGREMOTE_API ViStatus hsdigRemote_QLSingleFetchMeasurement(ViSession vi,
                                                              ViConstString channelList,
                                                              ViReal64 timeout,
                                                              ViInt32 scalarMeasFunction,
                                                              ViReal64* result);
HSDIGREMOTE_API ViStatus hsdigRemote_QLSingleReadMeasurement(ViSession vi,
                                                             ViConstString channelList,
                                                             ViReal64 timeout,
                                                             ViInt32 scalarMeasFunction,
                                                             ViReal64* result);

/* Generic fetch and read into the environment's data
 * (hsdigRemote/hsdigQLLayouts.h); the environment's runtime must be bound.
 * dataType is the sample format of hsdigRemote_Fetch...: 1, 2, 4 or 8 bits
 * x 8, 1001 complex 16-bit, 1003 complex real (1000 and 1002 give
 * 0xBFFA0013); bit 0x10000 sends nothing and writes empty outputs. Arrays
 * grow through the environment's memory manager (a failure gives
 * 0xBFFF003C, 0xBFFF0078 or 0xBFFF0000). The multi-record variants write
 * one entry per record up to the last one with samples. Outputs are
 * written only after a reply without error, except by the array-measurement
 * pair, which writes them first. `interleaved` is 1 for interleaved
 * channels. */
HSDIGREMOTE_API ViStatus hsdigRemote_QLGenericFetchCluster(
    ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 numSamples,
    ViInt32 dataType, uint8_t interleaved, hsdigQLInfoCluster* info, hsdigQLWaveformCluster* wfm);
HSDIGREMOTE_API ViStatus hsdigRemote_QLGenericReadCluster(
    ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 numSamples,
    ViInt32 dataType, uint8_t interleaved, hsdigQLInfoCluster* info, hsdigQLWaveformCluster* wfm);
HSDIGREMOTE_API ViStatus hsdigRemote_QLGenericMultiFetchCluster(
    ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 numSamples,
    ViInt32 dataType, uint8_t interleaved, hsdigQLHandle wfm_info_arr,
    hsdigQLHandle in_cluster_arr);
HSDIGREMOTE_API ViStatus hsdigRemote_QLGenericMultiReadCluster(
    ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 numSamples,
    ViInt32 dataType, uint8_t interleaved, hsdigQLHandle wfm_info_arr,
    hsdigQLHandle in_cluster_arr);
HSDIGREMOTE_API ViStatus hsdigRemote_QLGenericFetchSelfAlloc(
    ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 numSamples,
    ViInt32 dataType, hsdigQLInfoCluster* wfm_info, hsdigQLHandle ql2DArrayHdl);
HSDIGREMOTE_API ViStatus hsdigRemote_QLGenericMultiFetchSelfAlloc(
    ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 numSamples,
    ViInt32 dataType, hsdigQLHandle wfm_info_arr, hsdigQLHandle ql2DArrayHdl);
HSDIGREMOTE_API ViStatus hsdigRemote_QLGenericFetchWDT_Info(
    ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 numSamples,
    ViInt32 dataType, hsdigQLInfoCluster* wfmInfo, hsdigQLWaveformCluster* wfm);
HSDIGREMOTE_API ViStatus hsdigRemote_QLGenericMultiFetchWDT_Info(
    ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 numSamples,
    ViInt32 dataType, hsdigQLHandle wfmInfo, hsdigQLHandle wfm);
HSDIGREMOTE_API ViStatus hsdigRemote_QLGenericReadWDT_TS(ViSession vi, ViConstString channelList,
                                                        ViReal64 timeout, ViInt32 numSamples,
                                                        ViInt32 dataType,
                                                        hsdigQLWaveformCluster* wfm);
HSDIGREMOTE_API ViStatus hsdigRemote_QLGenericMultiReadWDT_TS(ViSession vi,
                                                             ViConstString channelList,
                                                             ViReal64 timeout, ViInt32 numSamples,
                                                             ViInt32 dataType, hsdigQLHandle wfm);
HSDIGREMOTE_API ViStatus hsdigRemote_QLGenericFetchArrayMeasurement(
    ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 arrayMeasFunction,
    ViInt32 measWfmSize, ViInt32* actualSamples, ViReal64* absoluteInitialX,
    ViReal64* relativeInitialX, ViReal64* xIncrement, ViReal64* offset, ViReal64* gain,
    ViReal64* reserved1, ViReal64* reserved2, hsdigQLHandle measWfm);
HSDIGREMOTE_API ViStatus hsdigRemote_QLGenericMultiFetchArrayMeasurement(
    ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 arrayMeasFunction,
    ViInt32 measWfmSize, ViInt32* actualSamples, ViReal64* absoluteInitialX,
    ViReal64* relativeInitialX, ViReal64* xIncrement, ViReal64* offset, ViReal64* gain,
    ViReal64* reserved1, ViReal64* reserved2, hsdigQLHandle measWfm);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* HSDIGREMOTE_HSDIGREMOTE_H */
