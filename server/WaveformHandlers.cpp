/*
 * Serves the handlers whose replies the driver writes into buffers sized here. Each runs inside
 * runHandlerFrame, reads its sizes from the driver (record length, waveform count, measurement
 * size) or the caller, checks with requireOneFrame that the reply fits in one frame before
 * allocating, calls the driver on the client's host session and copies the results into the reply.
 * setResult records each driver status on call.status, and most steps return at the first error.
 * Read and fetch pick their driver function from a table keyed by data type; clients at privilege
 * level 1 go to the cached fetch instead.
 */
#include "server/WaveformHandlers.h"

#include <algorithm>
#include <vector>

#include "contract/BulkBuffer.h"
#include "contract/RecordFields.h"
#include "conversion/CallError.h"
#include "errors/Exception.h"
#include "errors/StatusCodes.h"
#include "hsdig.h"
#include "server/HandlerFrame.h"
#include "server/RecordCompaction.h"
#include "server/RecordConversion.h"

namespace hsdig::server {

namespace {

// The two rule sets differ only in their first field; the self-test uses kControls, every other
// handler here kReads.
constexpr HandlerRules kReads{false, status::kResourceReserved, kSecondaryErrorFetch};
constexpr HandlerRules kControls{true, status::kResourceReserved, kSecondaryErrorFetch};

// The driver's fixed text buffers of the revision and self-test functions.
constexpr std::size_t kTextBufferBytes = 256;

// Adapts a typed driver function to the untyped WaveformFunction signature, so one table can hold
// all of them, and casts the sample memory back to the element type that function takes.
template <class Sample, ViStatus (*Function)(ViSession, ViConstString, ViReal64, ViInt32, Sample*,
                                             hsdigWfmInfo*)>
ViStatus callWith(ViSession vi, ViConstString channels, ViReal64 timeout, ViInt32 numSamples,
                  void* samples, hsdigWfmInfo* timing) {
  return Function(vi, channels, timeout, numSamples, static_cast<Sample*>(samples), timing);
}

// A fetch or read function of the driver, over untyped sample memory.
using WaveformFunction = ViStatus (*)(ViSession, ViConstString, ViReal64, ViInt32, void*,
                                      hsdigWfmInfo*);

// sampleBytes sizes the reply buffer; a null fetch or read means the driver has no such call for
// that format, and only the real64 format has a read.
struct DataType {
  int32_t dataType;
  std::size_t sampleBytes;
  WaveformFunction fetch;
  WaveformFunction read;
};

// Formats with both functions null still carry a sample size, so an observer's cached fetch can
// use them.
const DataType kDataTypes[] = {
    {HSDIG_VAL_BINARY8, 1, callWith<ViInt8, hsdig_FetchBinary8>, nullptr},
    {HSDIG_VAL_BINARY16, 2, callWith<ViInt16, hsdig_FetchBinary16>, nullptr},
    {HSDIG_VAL_BINARY32, 4, callWith<ViInt32, hsdig_FetchBinary32>, nullptr},
    {HSDIG_VAL_REAL64, 8, callWith<ViReal64, hsdig_Fetch>, callWith<ViReal64, hsdig_Read>},
    {HSDIG_VAL_COMPLEX_BINARY8, 2, nullptr, nullptr},
    {HSDIG_VAL_COMPLEX_BINARY16, 4, callWith<ViInt16, hsdig_FetchComplexBinary16>, nullptr},
    {HSDIG_VAL_COMPLEX_BINARY32, 8, nullptr, nullptr},
    {HSDIG_VAL_COMPLEX_REAL64, 16, callWith<ViReal64, hsdig_FetchComplex>, nullptr},
};

// Linear search; an unknown type yields null, which serveReadOrFetch refuses.
const DataType* dataTypeOf(int32_t dataType) {
  for (const DataType& entry : kDataTypes) {
    if (entry.dataType == dataType) return &entry;
  }
  return nullptr;
}

const char* channelsOf(const std::string& channelList) { return channelList.c_str(); }

}  // namespace

void serveRevisionQuery(RetRevisionQuery& reply, int32_t clientID) {
  runHandlerFrame(reply.status, clientID, kReads, [&](HandlerCall& call) {
    // The driver writes into fixed buffers of kTextBufferBytes, so each reply string is sized to
    // that before the call; this handler leaves the zeros after the text in place.
    reply.driverRev.assign(kTextBufferBytes, '\0');
    reply.instrRev.assign(kTextBufferBytes, '\0');
    call.setResult(hsdig_revision_query(call.clientRec.hostID, reply.driverRev.data(),
                                        reply.instrRev.data()),
                   "(hsdig_revision_query(clientRec.hostID, driverRev, instrRev))");
  });
}

void serveSelfTest(RetSelfTest& reply, int32_t clientID) {
  runHandlerFrame(reply.status, clientID, kControls, [&](HandlerCall& call) {
    reply.testMessage.assign(kTextBufferBytes, '\0');
    ViInt16 testResult = 0;
    call.setResult(hsdig_self_test(call.clientRec.hostID, &testResult, reply.testMessage.data()),
                   "(hsdig_self_test(clientRec.hostID, &testResult, testMessage))");
    // Copied even when the call failed; it then stays 0 unless the driver wrote it.
    reply.testResult = testResult;
  });
}

void serveCoefficients(RetCoefficients& reply, int32_t clientID, const std::string& channelList,
                       int32_t bufferSize, bool isNormalization) {
  runHandlerFrame(reply.status, clientID, kReads, [&](HandlerCall& call) {
    requireOneFrame(sizeof(hsdigCoefficientInfo), nonNegative(bufferSize), 0);
    // At least one element, so data() points at real memory even when bufferSize is 0 or below;
    // the driver still gets bufferSize itself.
    std::vector<hsdigCoefficientInfo> coefficientInfoVector(
        std::max<std::size_t>(nonNegative(bufferSize), 1), hsdigCoefficientInfo{});
    ViInt32 sets = 0;
    if (isNormalization) {
      call.setResult(hsdig_GetNormalizationCoefficients(call.clientRec.hostID,
                                                        channelsOf(channelList), bufferSize,
                                                        coefficientInfoVector.data(), &sets),
                     "(hsdig_GetNormalizationCoefficients(clientRec.hostID, channelList.c_str(), "
                     "bufferSize, coefficientInfoVector.data(), &numberOfCoefficientSets))");
    } else {
      call.setResult(hsdig_GetScalingCoefficients(call.clientRec.hostID, channelsOf(channelList),
                                                  bufferSize, coefficientInfoVector.data(), &sets),
                     "(hsdig_GetScalingCoefficients(clientRec.hostID, channelList.c_str(), "
                     "bufferSize, coefficientInfoVector.data(), &numberOfCoefficientSets))");
    }
    // The set count reaches the reply even on an error.
    reply.numberOfCoefficientSets = sets;
    if (call.status.isError() || bufferSize < 1) return;
    // All bufferSize entries are copied, not only the sets reported: with bufferSize 4 and 2 sets
    // the list holds 4 entries, the last two as value-initialised.
    reply.coefficientInfoList.resize(static_cast<std::size_t>(bufferSize));
    for (std::size_t i = 0; i < reply.coefficientInfoList.size(); ++i) {
      copyCoefficientFields(coefficientInfoVector[i], reply.coefficientInfoList[i]);
    }
  });
}

namespace {

// The number of waveforms the channel list yields; an error ends the call.
int32_t expectedWaveforms(HandlerCall& call, const std::string& channelList) {
  ViInt32 expectedNumWfms = 0;
  call.setResult(hsdig_ActualNumWfms(call.clientRec.hostID, channelsOf(channelList),
                                     &expectedNumWfms),
                 "(hsdig_ActualNumWfms(clientRec.hostID, channelList.c_str(), "
                 "(ViInt32*)&expectedNumWfms))");
  // Returned even when the call failed; callers check call.status first.
  return expectedNumWfms;
}

}  // namespace

void serveArrayMeasurement(RetWfmRecords& reply, int32_t clientID, const std::string& channelList,
                           double timeout, int32_t arrayMeasFunction, int32_t measWfmSize,
                           bool allowMultipleRecords) {
  runHandlerFrame(reply.status, clientID, kReads, [&](HandlerCall& call) {
    const ViSession host = call.clientRec.hostID;
    // -1 asks the driver for the size; anything lower is refused.
    if (measWfmSize < -1) throw Exception(status::kInvalidValue);
    ViInt32 expectedNumPoints = measWfmSize;
    if (measWfmSize == -1) {
      // Only the sizing uses the driver's answer; the fetch below still receives -1.
      call.setResult(hsdig_ActualMeasWfmSize(host, arrayMeasFunction, &expectedNumPoints),
                     "(hsdig_ActualMeasWfmSize(clientRec.hostID, arrayMeasFunction, "
                     "(ViInt32*)&expectedNumPoints))");
      if (call.status.isError()) return;
    }
    const int32_t expectedNumWfms = expectedWaveforms(call, channelList);
    if (call.status.isError()) return;
    if (expectedNumWfms > 1 && !allowMultipleRecords) {
      throw Exception(status::kMultipleRecordsNotAllowed);
    }
    const uint64_t records = nonNegative(expectedNumWfms);
    const uint64_t points = nonNegative(expectedNumPoints);
    // For 2 waveforms of 1000 points this checks 2000 doubles, 16000 bytes, before any allocation.
    requireOneFrame(sizeof(double), records * points, records);

    // At least one element each, so the driver never gets a null buffer when a count is zero.
    std::vector<hsdigWfmInfo> wfmInfoVector(std::max<uint64_t>(records, 1), hsdigWfmInfo{});
    std::vector<double> measWfmVector(std::max<uint64_t>(records * points, 1), 0.0);
    call.setResult(hsdig_FetchArrayMeasurement(host, channelsOf(channelList), timeout,
                                               arrayMeasFunction, measWfmSize,
                                               measWfmVector.data(), wfmInfoVector.data()),
                   "(hsdig_FetchArrayMeasurement(clientRec.hostID, channelList.c_str(), timeout, "
                   "arrayMeasFunction, measWfmSize, measWfmVector.data(), wfmInfoVector.data()))");
    if (call.status.isError()) return;
    // Multiple records are passed as false here, since more than one was refused above unless
    // allowed.
    reply.numRecords = convertRecords(wfmInfoVector, expectedNumWfms, false, reply.wfmInfoList);
    // The point count is taken from the first record only.
    reply.numPoints = reply.wfmInfoList.empty() ? 0 : reply.wfmInfoList.front().actualSamples;
    // The whole buffer goes out as raw bytes, records times points doubles.
    reply.wfmData.assign(reinterpret_cast<const char*>(measWfmVector.data()),
                         measWfmVector.size() * sizeof(double));
  });
}

void serveReadOrFetch(RetWfmRecords& reply, int32_t clientID, const std::string& channelList,
                      double timeout, int32_t numSamples, int32_t dataType, bool isFetch,
                      bool allowMultipleRecords, bool isInterleaved) {
  runHandlerFrame(reply.status, clientID, kReads, [&](HandlerCall& call) {
    const ViSession host = call.clientRec.hostID;
    // -1 asks for the whole record; anything lower is refused.
    if (numSamples < -1) throw Exception(status::kInvalidValue);
    ViInt32 expectedNumSamples = 0;
    call.setResult(hsdig_ActualRecordLength(host, &expectedNumSamples),
                   "(hsdig_ActualRecordLength(clientRec.hostID, (ViInt32*)&expectedNumSamples))");
    if (call.status.isError()) return;
    // A request beyond the record is clamped: with a record length of 2000, both -1 and 5000
    // become 2000.
    if (numSamples == -1 || numSamples > expectedNumSamples) numSamples = expectedNumSamples;
    const int32_t expectedNumWfms = expectedWaveforms(call, channelList);
    if (call.status.isError()) return;
    const bool observer = call.clientRec.privilegeLevel == 1;
    // Only levels above 1 are refused here, so observers may receive several records.
    if (expectedNumWfms > 1 && !allowMultipleRecords && call.clientRec.privilegeLevel > 1) {
      throw Exception(status::kMultipleRecordsNotAllowed);
    }

    // A cached fetch takes any format the driver knows, but the buffer is
    // sized here: a format without a known sample size is refused for it
    // too, rather than handing the driver a buffer of unknown need.
    const DataType* type = dataTypeOf(dataType);
    const std::size_t sampleBytes = type != nullptr ? type->sampleBytes : 0;
    const WaveformFunction function =
        type == nullptr ? nullptr : isFetch ? type->fetch : type->read;
    // Callers other than observers also need a driver function for the format; observers need only
    // its size.
    if (sampleBytes == 0 || (!observer && function == nullptr)) {
      throw Exception(status::kValueNotSupported);
    }
    const uint64_t factor = isInterleaved ? 2 : 1;
    const uint64_t records = nonNegative(expectedNumWfms);
    // Interleaved data doubles each record's slot: 3 records of 1000 samples in a 2-byte format
    // give 2000 samples a slot, 6000 samples, 12000 bytes.
    const uint64_t allocated = factor * nonNegative(numSamples);
    requireOneFrame(sampleBytes, records * allocated, records);

    std::vector<hsdigWfmInfo> wfmInfoVector(std::max<uint64_t>(records, 1), hsdigWfmInfo{});
    // The driver writes straight into the zeroed reply buffer, sized exactly to all slots.
    contract::assignZeroedBulk(reply.wfmData, sampleBytes * records * allocated);
    // The status is held back, so records are converted and compacted even when the driver failed.
    const ViStatus callStatus =
        observer ? hsdig_CachedFetch(host, channelsOf(channelList), numSamples, dataType,
                                     reply.wfmData.data(), wfmInfoVector.data())
                 : function(host, channelsOf(channelList), timeout, numSamples,
                            reply.wfmData.data(), wfmInfoVector.data());

    reply.numRecords =
        convertRecords(wfmInfoVector, expectedNumWfms, allowMultipleRecords, reply.wfmInfoList);
    int64_t numPoints = 0;
    // numPoints is the longest record's actualSamples times the interleave factor.
    for (const TypeWfmInfo& record : reply.wfmInfoList) {
      numPoints = std::max<int64_t>(numPoints, static_cast<int64_t>(record.actualSamples) *
                                                   static_cast<int64_t>(factor));
    }
    reply.numPoints = static_cast<int32_t>(numPoints);
    // compactRecords receives the slot size per record and the longest record, both in samples,
    // with the sample size in bytes.
    compactRecords(reply.wfmData, reply.numRecords, static_cast<int64_t>(allocated), numPoints,
                   sampleBytes);
    // The driver status is applied last, and only if no earlier error was recorded.
    if (!call.status.isError()) call.setResult(callStatus, "(callStatus)");
  });
}

}  // namespace hsdig::server
