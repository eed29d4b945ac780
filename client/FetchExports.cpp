// The fetch family and the coefficient queries. Unlike the one-call
// exports, they check their output pointers before anything is sent,
// stretch the pipe's read time-out to the driver time-out of the call, and
// copy the samples and records only after a reply without error (the
// coefficient queries copy before the status is checked).
#include <thrift/Thrift.h>
#include <thrift/protocol/TProtocolException.h>
#include <thrift/transport/TTransportException.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>

#include "client/ExportFrame.h"
#include "client/FetchFrame.h"
#include "contract/BulkBuffer.h"
#include "contract/RecordFields.h"
#include "errors/ErrorDescription.h"
#include "errors/Exception.h"
#include "errors/StatusCodes.h"
#include "hsdigRemote/hsdigRemote.h"

namespace hsdig::client {

namespace {

using apache::thrift::protocol::TProtocolException;

void copyRecord(const TypeWfmInfo& from, hsdigWfmInfo& to) {
  to = hsdigWfmInfo{};
  copyWfmInfoFields(from, to);
}

}  // namespace

// The reply of a waveform call and the caller's two arrays: the samples
// (`samplesPerRecord` samples of `sampleBytes` each per record; -1 for the
// record length, which the caller sized its array by) and the records.
//
// While its DirectBulkScope lives, the samples of a reply whose status
// (no error) and record count arrived before them, and that fit the
// caller's array, are read off the wire straight into that array; any
// other reply is read into `reply` and copied, or refused, by copy().
class WaveformRecordsSink : public contract::DirectBulkTarget {
 public:
  WaveformRecordsSink(void* samples, std::size_t sampleBytes, int32_t samplesPerRecord,
                      hsdigWfmInfo* records, bool firstRecordOnly)
      : samples_(samples),
        sampleBytes_(sampleBytes),
        samplesPerRecord_(samplesPerRecord),
        records_(records),
        firstRecordOnly_(firstRecordOnly) {}

  RetWfmRecords reply;

  void* placeFor(const std::string& destination, std::size_t size) override {
    if (&destination != &reply.wfmData || size == 0) return nullptr;
    if (!reply.__isset.status || !reply.__isset.numRecords || reply.status.code < 0 ||
        reply.numRecords < 0 || !fits(size)) {
      return nullptr;
    }
    direct_ = true;
    directBytes_ = size;
    return samples_;
  }

  // After a reply without error: the samples and the records into the
  // caller's arrays. A reply that does not fit them copies nothing.
  void copy() const {
    const auto& list = reply.wfmInfoList;
    const auto& data = reply.wfmData;
    const std::size_t dataBytes = direct_ ? directBytes_ : data.size();
    if (reply.numRecords < 0) refuse("a negative number of records");
    if (!firstRecordOnly_ && list.size() > static_cast<std::size_t>(reply.numRecords)) {
      refuse("more timing records than the reply's records");
    }
    if (!fits(dataBytes)) refuse("more samples than the caller's records hold");
    if (!direct_ && !data.empty()) std::memcpy(samples_, data.data(), data.size());
    if (firstRecordOnly_) {
      if (!list.empty()) copyRecord(list.front(), records_[0]);
      return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) copyRecord(list[i], records_[i]);
  }

 private:
  [[noreturn]] static void refuse(const std::string& what) {
    throw TProtocolException(TProtocolException::INVALID_DATA,
                             "the waveform reply does not fit: " + what);
  }

  // Whether `bytes` of samples fit the caller's records (always, for the
  // record length, which the caller sized its array by).
  bool fits(std::size_t bytes) const {
    if (samplesPerRecord_ < 0) return true;
    const uint64_t room = static_cast<uint64_t>(std::max(reply.numRecords, 0)) *
                          static_cast<uint64_t>(samplesPerRecord_) * sampleBytes_;
    return bytes <= room;
  }

  void* samples_;
  std::size_t sampleBytes_;
  int32_t samplesPerRecord_;
  hsdigWfmInfo* records_;
  bool firstRecordOnly_;
  bool direct_ = false;
  std::size_t directBytes_ = 0;
};

namespace {

// One of the seven sample fetches: `dataType` and the bytes of one sample
// (both values of a complex pair).
ViStatus fetchSamples(ViSession vi, ViConstString channelList, ViReal64 timeout,
                      ViInt32 numSamples, void* wfm, hsdigWfmInfo* wfmInfo, int32_t dataType,
                      std::size_t sampleBytes, bool isFetch) {
  return runCall(vi, [&](Client& client, hsdigEPConcurrentClient& remote, Status& status) {
    checkPointerArgument(wfm, "wfm");
    checkPointerArgument(wfmInfo, "wfmInfo");
    Client::ReadTimeoutGuard guard(client, status);
    client.ping();
    client.setReadTimeout(readTimeoutFor(timeout));
    WaveformRecordsSink sink(wfm, sampleBytes, numSamples, wfmInfo, false);
    const contract::DirectBulkScope direct(sink);
    remote.omniReadOrFetch(sink.reply, client.getRemoteSession(), channelList ? channelList : "",
                           timeout, numSamples, dataType, isFetch, true, false);
    client.checkStatus(sink.reply.status);
    sink.copy();
  });
}

ViStatus coefficients(ViSession vi, ViConstString channelList, ViInt32 bufferSize,
                      hsdigCoefficientInfo* coefficientInfo, ViInt32* numberOfCoefficientSets,
                      bool isNormalization) {
  return runCall(vi, [&](Client& client, hsdigEPConcurrentClient& remote, Status&) {
    checkPointerArgument(numberOfCoefficientSets, "numberOfCoefficientSets");
    RetCoefficients reply;
    remote.getScalingOrNormalizationCoefficients(reply, client.getRemoteSession(),
                                                 channelList ? channelList : "", bufferSize,
                                                 isNormalization);
    *numberOfCoefficientSets = reply.numberOfCoefficientSets;
    if (coefficientInfo != nullptr) {
      // Never more sets than the caller's buffer holds.
      const std::size_t sets = std::min(reply.coefficientInfoList.size(),
                                        static_cast<std::size_t>(std::max(bufferSize, 0)));
      for (std::size_t i = 0; i < sets; ++i) {
        coefficientInfo[i] = hsdigCoefficientInfo{};
        copyCoefficientFields(reply.coefficientInfoList[i], coefficientInfo[i]);
      }
    }
    client.checkStatus(reply.status);
  });
}

}  // namespace


}  // namespace hsdig::client

using hsdig::client::fetchSamples;

extern "C" {

// The seven sample fetches: X(Name, sample element, dataType, bytes of one
// sample (both values of a complex pair), fetch rather than read).
#define HSDIG_SAMPLE_FETCHES(X)                                    \
  X(Fetch, ViReal64, 8, sizeof(ViReal64), true)                    \
  X(FetchBinary8, ViInt8, 1, sizeof(ViInt8), true)                 \
  X(FetchBinary16, ViInt16, 2, sizeof(ViInt16), true)              \
  X(FetchBinary32, ViInt32, 4, sizeof(ViInt32), true)              \
  X(FetchComplex, ViReal64, 1003, 2 * sizeof(ViReal64), true)      \
  X(FetchComplexBinary16, ViInt16, 1001, 2 * sizeof(ViInt16), true) \
  X(Read, ViReal64, 8, sizeof(ViReal64), false)

#define HSDIG_DEFINE_SAMPLE_FETCH(Name, Element, dataType, sampleBytes, isFetch)              \
  HSDIGREMOTE_API ViStatus hsdigRemote_##Name(ViSession vi, ViConstString channelList,       \
                                              ViReal64 timeout, ViInt32 numSamples,           \
                                              Element wfm[], hsdigWfmInfo wfmInfo[]) {        \
    return fetchSamples(vi, channelList, timeout, numSamples, wfm, wfmInfo, dataType,         \
                        sampleBytes, isFetch);                                                \
  }
HSDIG_SAMPLE_FETCHES(HSDIG_DEFINE_SAMPLE_FETCH)
#undef HSDIG_DEFINE_SAMPLE_FETCH

HSDIGREMOTE_API ViStatus hsdigRemote_FetchArrayMeasurement(ViSession vi, ViConstString channelList,
                                                           ViReal64 timeout,
                                                           ViInt32 arrayMeasFunction,
                                                           ViInt32 measWfmSize, ViReal64 measWfm[],
                                                           hsdigWfmInfo wfmInfo[]) {
  using namespace hsdig;
  using namespace hsdig::client;
  return runCall(vi, [&](Client& client, hsdigEPConcurrentClient& remote, Status& status) {
    checkPointerArgument(measWfm, "measWfm");
    checkPointerArgument(wfmInfo, "measWfmInfo");
    Client::ReadTimeoutGuard guard(client, status);
    client.ping();
    client.setReadTimeout(readTimeoutFor(timeout));
    WaveformRecordsSink sink(measWfm, sizeof(ViReal64), measWfmSize, wfmInfo, true);
    const contract::DirectBulkScope direct(sink);
    remote.fetchArrayMeasurement(sink.reply, client.getRemoteSession(),
                                 channelList ? channelList : "", timeout, arrayMeasFunction,
                                 measWfmSize, true);
    client.checkStatus(sink.reply.status);
    sink.copy();
  });
}

HSDIGREMOTE_API ViStatus hsdigRemote_GetScalingCoefficients(ViSession vi, ViConstString channelList,
                                                            ViInt32 bufferSize,
                                                            hsdigCoefficientInfo coefficientInfo[],
                                                            ViInt32* numberOfCoefficientSets) {
  return hsdig::client::coefficients(vi, channelList, bufferSize, coefficientInfo,
                                     numberOfCoefficientSets, false);
}

HSDIGREMOTE_API ViStatus hsdigRemote_GetNormalizationCoefficients(
    ViSession vi, ViConstString channelList, ViInt32 bufferSize,
    hsdigCoefficientInfo coefficientInfo[], ViInt32* numberOfCoefficientSets) {
  return hsdig::client::coefficients(vi, channelList, bufferSize, coefficientInfo,
                                     numberOfCoefficientSets, true);
}

}  // extern "C"
