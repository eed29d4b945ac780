// The host environment's generic fetch and read exports: the waveforms of
// a fetch or read written into the environment's own data, memory-manager
// handles that grow to fit and flat clusters (hsdigRemote/hsdigQLLayouts.h),
// through the runtime binding.
//
// Bit 0x10000 of the data type sends nothing and writes empty outputs. The
// cluster and self-allocating variants write only after a reply without
// error; the array-measurement pair writes before the reply's status is
// examined, so an error reply still fills its outputs.
#include <thrift/Thrift.h>
#include <thrift/protocol/TProtocolException.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "client/FetchFrame.h"
#include "client/RuntimeBinding.h"
#include "contract/RecordFields.h"
#include "errors/Exception.h"
#include "errors/StatusCodes.h"
#include "hsdigRemote/hsdigQLLayouts.h"
#include "hsdigRemote/hsdigRemote.h"

namespace hsdig::client {

namespace {

using apache::thrift::protocol::TProtocolException;

constexpr int32_t kSendNothing = 0x10000;
constexpr std::size_t kArrayHeader = 8;

// ---- The memory manager, through the runtime binding ----

QLHandle newHandle(std::size_t size) {
  return reinterpret_cast<QLNewHandleFn>(runtime::newHandle().resolve())(size);
}
int32_t handleSize(QLHandle handle) {
  return reinterpret_cast<QLGetHandleSizeFn>(runtime::getHandleSize().resolve())(handle);
}
QLMgErr setHandleSize(QLHandle handle, std::size_t size) {
  return reinterpret_cast<QLSetHandleSizeFn>(runtime::setHandleSize().resolve())(handle, size);
}

[[noreturn]] void memoryManagerFailure(QLMgErr error) {
  throw Exception(error == QL_MG_FULL_ERR   ? status::kArrayOutOfMemory
                  : error == QL_MG_ZONE_ERR ? status::kArrayResizeRefused
                                            : status::kSystemError);
}

[[noreturn]] void refuse(const std::string& what) {
  throw TProtocolException(TProtocolException::INVALID_DATA,
                           "the waveform reply does not fit: " + what);
}

// The bytes of one element the array writers take for a data type (a
// complex pair counts as one element).
std::size_t elementSize(int32_t dataType) {
  switch (dataType) {
    case 1:
      return 1;
    case 2:
      return 2;
    case 4:
    case 1001:
      return 4;
    case 8:
      return 8;
    case 1003:
      return 16;
    default:
      throw Exception(status::kValueNotSupported);
  }
}

// Makes an array handle hold `count` elements of `size` bytes: it grows
// when it holds fewer elements and its block is too small for them.
void makeRoom(QLHandle handle, uint64_t count, std::size_t size) {
  const uint64_t bytes = count * size + kArrayHeader;
  if (count > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ||
      bytes > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
    throw Exception(status::kArrayOutOfMemory);
  }
  const int32_t held = *static_cast<int32_t*>(*handle);
  if (held < static_cast<int64_t>(count) && handleSize(handle) < static_cast<int64_t>(bytes)) {
    if (const QLMgErr error = setHandleSize(handle, bytes)) memoryManagerFailure(error);
  }
}

uint8_t* elementsOf(QLHandle handle) {
  return static_cast<uint8_t*>(*handle) + kArrayHeader;
}

// `count` elements of `size` bytes from `data` into an array handle.
void writeArray(QLHandle handle, const void* data, uint64_t count, std::size_t size) {
  makeRoom(handle, count, size);
  if (count > 0) std::memcpy(elementsOf(handle), data, count * size);
  *static_cast<int32_t*>(*handle) = static_cast<int32_t>(count);
}

void writeInfo(const TypeWfmInfo& from, hsdigQLInfoCluster& to) {
  to = hsdigQLInfoCluster{};
  copyWfmInfoFields(from, to);
}

// ---- The reply ----

// The reply of a generic call and what the writers need of it.
struct GenericReply {
  RetWfmRecords reply;
  int32_t dataType = 0;  // bit 0x10000 clear
  int32_t numSamples = 0;

  std::size_t records() const { return std::max(reply.numRecords, 0); }
  std::size_t points() const { return std::max(reply.numPoints, 0); }
  // The samples of `records` records of `points` points must be there (the
  // comparison divides, so that no product of the reply's counts can wrap).
  void requireSamples(uint64_t records, uint64_t points, std::size_t size) const {
    const uint64_t perRecord = points * size;  // both below 2^32
    if (perRecord != 0 && records > reply.wfmData.size() / perRecord) {
      refuse("fewer samples than its records");
    }
  }
  const TypeWfmInfo* record(std::size_t i) const {
    return i < reply.wfmInfoList.size() ? &reply.wfmInfoList[i] : nullptr;
  }
  // The number of waveforms: one more than the last record with samples
  // (with a time step when no samples were asked for; NaN is not 0).
  std::size_t waveforms() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < reply.wfmInfoList.size(); ++i) {
      const TypeWfmInfo& r = reply.wfmInfoList[i];
      const bool has = numSamples == 0 ? !(r.xIncrement == 0.0) : r.actualSamples != 0;
      if (has) n = i + 1;
    }
    return n;
  }
};

// The frame of every generic call: the pointer checks, then (unless bit
// 0x10000 asks for nothing) the call with the read time-out of its driver
// time-out; `write` fills the outputs, before the status is examined when
// `writeFirst`.
template <class Request, class Write>
ViStatus genericCall(ViSession vi, double timeout, int32_t dataType, int32_t numSamples,
                     std::initializer_list<std::pair<const void*, const char*>> outputs,
                     bool writeFirst, Request request, Write write) {
  return runCall(vi, [&](Client& client, hsdigEPConcurrentClient& remote, Status& status) {
    for (const auto& [pointer, name] : outputs) {
      if (name != nullptr) checkPointerArgument(pointer, name);
    }
    GenericReply reply;
    reply.dataType = dataType & ~kSendNothing;
    reply.numSamples = numSamples;
    if ((dataType & kSendNothing) == 0) {
      Client::ReadTimeoutGuard guard(client, status);
      client.ping();
      client.setReadTimeout(readTimeoutFor(timeout));
      request(remote, client.getRemoteSession(), reply);
      if (!writeFirst) client.checkStatus(reply.reply.status);
    }
    write(reply);
    if (writeFirst && (dataType & kSendNothing) == 0) client.checkStatus(reply.reply.status);
  });
}

// The omniReadOrFetch request of a generic call.
auto omni(ViConstString channelList, double timeout, int32_t numSamples, bool isFetch,
          bool multiple, bool interleaved) {
  return [=](hsdigEPConcurrentClient& remote, int32_t clientId, GenericReply& reply) {
    remote.omniReadOrFetch(reply.reply, clientId, channelList ? channelList : "", timeout,
                           numSamples, reply.dataType, isFetch, multiple, interleaved);
  };
}

// ---- The writers ----

// The information cluster of the first record, or all zero.
void writeFirstInfo(const GenericReply& r, hsdigQLInfoCluster* info) {
  if (info == nullptr) return;
  if (const TypeWfmInfo* first = r.records() > 0 ? r.record(0) : nullptr) {
    writeInfo(*first, *info);
  } else {
    *info = hsdigQLInfoCluster{};
  }
}

// Every record's samples into `samples`, or none.
void writeAllSamples(const GenericReply& r, QLHandle samples) {
  const std::size_t size = elementSize(r.dataType);
  const uint64_t count = r.points() > 0 ? uint64_t(r.records()) * r.points() : 0;
  r.requireSamples(r.records(), count > 0 ? r.points() : 0, size);
  writeArray(samples, r.reply.wfmData.data(), count, size);
}

void writeWaveformCluster(const GenericReply& r, hsdigQLWaveformCluster* wfm) {
  if (wfm == nullptr) return;
  if (wfm->samples == nullptr) wfm->samples = newHandle(kArrayHeader);
  writeAllSamples(r, wfm->samples);
  const TypeWfmInfo* first = r.points() > 0 ? r.record(0) : nullptr;
  wfm->t0 = first ? first->relativeInitialX : 0.0;
  wfm->dt = first ? first->xIncrement : 0.0;
}

// n entries of `size` bytes in an array handle; new entries zeroed.
uint8_t* resizeEntries(QLHandle handle, std::size_t n, std::size_t size) {
  const int32_t held = *static_cast<int32_t*>(*handle);
  makeRoom(handle, n, size);
  if (static_cast<int64_t>(n) > held) {
    std::memset(elementsOf(handle) + std::max(held, 0) * size, 0,
                (n - static_cast<std::size_t>(std::max(held, 0))) * size);
  }
  *static_cast<int32_t*>(*handle) = static_cast<int32_t>(n);
  return elementsOf(handle);
}

// The information array: one entry per waveform.
void writeInfoArray(const GenericReply& r, std::size_t n, QLHandle infos) {
  if (infos == nullptr) return;
  auto* entries = reinterpret_cast<hsdigQLInfoCluster*>(
      resizeEntries(infos, n, sizeof(hsdigQLInfoCluster)));
  for (std::size_t i = 0; i < n; ++i) writeInfo(*r.record(i), entries[i]);
}

// The cluster array: one waveform per record, its own samples.
void writeClusterArray(const GenericReply& r, std::size_t n, QLHandle clusters) {
  if (clusters == nullptr) return;
  const std::size_t size = elementSize(r.dataType);
  r.requireSamples(n, r.points(), size);
  auto* entries = reinterpret_cast<hsdigQLWaveformCluster*>(
      resizeEntries(clusters, n, sizeof(hsdigQLWaveformCluster)));
  for (std::size_t i = 0; i < n; ++i) {
    const TypeWfmInfo& record = *r.record(i);
    const std::size_t samples = static_cast<std::size_t>(std::max(record.actualSamples, 0));
    if (samples > r.points()) refuse("a record with more samples than the reply's points");
    if (entries[i].samples == nullptr) entries[i].samples = newHandle(kArrayHeader);
    writeArray(entries[i].samples, r.reply.wfmData.data() + i * r.points() * size, samples, size);
    entries[i].t0 = record.relativeInitialX;
    entries[i].dt = record.xIncrement;
  }
}

// One record: its information cluster and its waveform cluster.
void writeOneWaveform(const GenericReply& r, hsdigQLInfoCluster* info,
                      hsdigQLWaveformCluster* wfm) {
  writeFirstInfo(r, info);
  writeWaveformCluster(r, wfm);
}

// Several records: the cluster array and the information array.
void writeWaveforms(const GenericReply& r, QLHandle infos, QLHandle clusters) {
  const std::size_t n = r.waveforms();
  writeClusterArray(r, n, clusters);
  writeInfoArray(r, n, infos);
}

// n rows of `points` samples into a two-dimensional handle.
void writeRows(const GenericReply& r, std::size_t n, QLHandle rows) {
  const std::size_t size = elementSize(r.dataType);
  r.requireSamples(n, r.points(), size);
  const uint64_t count = uint64_t(n) * r.points();
  auto* header = static_cast<int32_t*>(*rows);
  const int64_t held = int64_t(std::max(header[0], 0)) * std::max(header[1], 0);
  if (held < static_cast<int64_t>(count)) {
    const uint64_t bytes = count * size + kArrayHeader;
    if (bytes > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
      throw Exception(status::kArrayOutOfMemory);
    }
    if (handleSize(rows) < static_cast<int64_t>(bytes)) {
      if (const QLMgErr error = setHandleSize(rows, bytes)) memoryManagerFailure(error);
    }
  }
  if (count > 0) std::memcpy(elementsOf(rows), r.reply.wfmData.data(), count * size);
  header = static_cast<int32_t*>(*rows);
  header[0] = static_cast<int32_t>(n);
  header[1] = static_cast<int32_t>(r.points());
}

// The eight separate outputs of an array measurement.
struct MeasurementOutputs {
  ViInt32* actualSamples;
  ViReal64 *absoluteInitialX, *relativeInitialX, *xIncrement, *offset, *gain, *reserved1,
      *reserved2;
  hsdigQLHandle measWfm;

  void write(const GenericReply& r) const {
    const TypeWfmInfo* first = r.records() > 0 ? r.record(0) : nullptr;
    const TypeWfmInfo none{};
    const TypeWfmInfo& from = first ? *first : none;
    *actualSamples = from.actualSamples;
    *absoluteInitialX = from.absoluteInitialX;
    *relativeInitialX = from.relativeInitialX;
    *xIncrement = from.xIncrement;
    *offset = from.offset;
    *gain = from.gain;
    *reserved1 = from.reserved1;
    *reserved2 = from.reserved2;
    const std::string& data = r.reply.wfmData;
    if (!data.empty()) {
      if (data.size() % sizeof(ViReal64) != 0) refuse("a measurement waveform of partial values");
      writeArray(measWfm, data.data(), data.size() / sizeof(ViReal64), sizeof(ViReal64));
    }
  }
};

ViStatus arrayMeasurement(ViSession vi, ViConstString channelList, ViReal64 timeout,
                          ViInt32 arrayMeasFunction, ViInt32 measWfmSize,
                          const MeasurementOutputs& out, bool multiple) {
  return genericCall(
      vi, timeout, 0, 0,
      {{out.actualSamples, "actualSamples"},
       {out.absoluteInitialX, "absoluteInitialX"},
       {out.relativeInitialX, "relativeInitialX"},
       {out.xIncrement, "xIncrement"},
       {out.offset, "offset"},
       {out.gain, "gain"},
       {out.reserved1, "reserved1"},
       {out.reserved2, "reserved2"},
       {out.measWfm, "measWfm"}},
      true,
      [=](hsdigEPConcurrentClient& remote, int32_t clientId, GenericReply& reply) {
        remote.fetchArrayMeasurement(reply.reply, clientId, channelList ? channelList : "",
                                     timeout, arrayMeasFunction, measWfmSize, multiple);
      },
      [&](const GenericReply& reply) { out.write(reply); });
}

}  // namespace

}  // namespace hsdig::client

using namespace hsdig::client;

extern "C" {

// Information cluster and waveform cluster, one record.
#define HSDIG_GENERIC_CLUSTER(Name, isFetch)                                                    \
  HSDIGREMOTE_API ViStatus hsdigRemote_##Name(                                                 \
      ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 numSamples,           \
      ViInt32 dataType, uint8_t interleaved, hsdigQLInfoCluster* info,                         \
      hsdigQLWaveformCluster* wfm) {                                                           \
    return genericCall(vi, timeout, dataType, numSamples, {}, false,                           \
                       omni(channelList, timeout, numSamples, isFetch, false, interleaved == 1), \
                       [&](const GenericReply& r) { writeOneWaveform(r, info, wfm); });        \
  }
HSDIG_GENERIC_CLUSTER(QLGenericFetchCluster, true)
HSDIG_GENERIC_CLUSTER(QLGenericReadCluster, false)
#undef HSDIG_GENERIC_CLUSTER

// Information array and cluster array, several records.
#define HSDIG_GENERIC_MULTI_CLUSTER(Name, isFetch)                                              \
  HSDIGREMOTE_API ViStatus hsdigRemote_##Name(                                                 \
      ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 numSamples,           \
      ViInt32 dataType, uint8_t interleaved, hsdigQLHandle wfm_info_arr,                       \
      hsdigQLHandle in_cluster_arr) {                                                          \
    return genericCall(vi, timeout, dataType, numSamples,                                      \
                       {{wfm_info_arr, "wfm_info_arr"}, {in_cluster_arr, "in_cluster_arr"}},   \
                       false,                                                                  \
                       omni(channelList, timeout, numSamples, isFetch, true, interleaved == 1), \
                       [&](const GenericReply& r) {                                            \
                         writeWaveforms(r, wfm_info_arr, in_cluster_arr);                      \
                       });                                                                     \
  }
HSDIG_GENERIC_MULTI_CLUSTER(QLGenericMultiFetchCluster, true)
HSDIG_GENERIC_MULTI_CLUSTER(QLGenericMultiReadCluster, false)
#undef HSDIG_GENERIC_MULTI_CLUSTER

HSDIGREMOTE_API ViStatus hsdigRemote_QLGenericFetchSelfAlloc(ViSession vi, ViConstString channelList,
                                                            ViReal64 timeout, ViInt32 numSamples,
                                                            ViInt32 dataType,
                                                            hsdigQLInfoCluster* wfm_info,
                                                            hsdigQLHandle ql2DArrayHdl) {
  return genericCall(vi, timeout, dataType, numSamples,
                     {{wfm_info, "wfm_info"}, {ql2DArrayHdl, "ql2DArrayHdl"}}, false,
                     omni(channelList, timeout, numSamples, true, false, false),
                     [&](const GenericReply& r) {
                       writeFirstInfo(r, wfm_info);
                       writeAllSamples(r, ql2DArrayHdl);
                     });
}

HSDIGREMOTE_API ViStatus hsdigRemote_QLGenericMultiFetchSelfAlloc(
    ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 numSamples,
    ViInt32 dataType, hsdigQLHandle wfm_info_arr, hsdigQLHandle ql2DArrayHdl) {
  return genericCall(vi, timeout, dataType, numSamples,
                     {{wfm_info_arr, "wfm_info_arr"}, {ql2DArrayHdl, "ql2DArrayHdl"}}, false,
                     omni(channelList, timeout, numSamples, true, true, false),
                     [&](const GenericReply& r) {
                       const std::size_t n = r.waveforms();
                       writeRows(r, n, ql2DArrayHdl);
                       writeInfoArray(r, n, wfm_info_arr);
                     });
}

// The waveform-data-type variants: the information and the waveform as the
// cluster variants write them (one record), or their arrays (several).
HSDIGREMOTE_API ViStatus hsdigRemote_QLGenericFetchWDT_Info(ViSession vi, ViConstString channelList,
                                                           ViReal64 timeout, ViInt32 numSamples,
                                                           ViInt32 dataType,
                                                           hsdigQLInfoCluster* wfmInfo,
                                                           hsdigQLWaveformCluster* wfm) {
  return genericCall(vi, timeout, dataType, numSamples, {{wfmInfo, "wfmInfo"}, {wfm, "wfm"}},
                     false, omni(channelList, timeout, numSamples, true, false, false),
                     [&](const GenericReply& r) { writeOneWaveform(r, wfmInfo, wfm); });
}

HSDIGREMOTE_API ViStatus hsdigRemote_QLGenericMultiFetchWDT_Info(
    ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 numSamples,
    ViInt32 dataType, hsdigQLHandle wfmInfo, hsdigQLHandle wfm) {
  return genericCall(vi, timeout, dataType, numSamples, {{wfmInfo, "wfmInfo"}, {wfm, "wfm"}},
                     false, omni(channelList, timeout, numSamples, true, true, false),
                     [&](const GenericReply& r) { writeWaveforms(r, wfmInfo, wfm); });
}

HSDIGREMOTE_API ViStatus hsdigRemote_QLGenericReadWDT_TS(ViSession vi, ViConstString channelList,
                                                        ViReal64 timeout, ViInt32 numSamples,
                                                        ViInt32 dataType,
                                                        hsdigQLWaveformCluster* wfm) {
  return genericCall(vi, timeout, dataType, numSamples, {{wfm, "wfm"}}, false,
                     omni(channelList, timeout, numSamples, false, false, false),
                     [&](const GenericReply& r) { writeWaveformCluster(r, wfm); });
}

HSDIGREMOTE_API ViStatus hsdigRemote_QLGenericMultiReadWDT_TS(ViSession vi,
                                                             ViConstString channelList,
                                                             ViReal64 timeout, ViInt32 numSamples,
                                                             ViInt32 dataType, hsdigQLHandle wfm) {
  return genericCall(vi, timeout, dataType, numSamples, {{wfm, "wfm"}}, false,
                     omni(channelList, timeout, numSamples, false, true, false),
                     [&](const GenericReply& r) { writeClusterArray(r, r.waveforms(), wfm); });
}

// The array-measurement pair: the first record's timing as eight values
// and the measurement waveform (of every record, for the multi variant).
#define HSDIG_GENERIC_ARRAY_MEASUREMENT(Name, multiple)                                        \
  HSDIGREMOTE_API ViStatus hsdigRemote_##Name(                                                 \
      ViSession vi, ViConstString channelList, ViReal64 timeout, ViInt32 arrayMeasFunction,    \
      ViInt32 measWfmSize, ViInt32* actualSamples, ViReal64* absoluteInitialX,                 \
      ViReal64* relativeInitialX, ViReal64* xIncrement, ViReal64* offset, ViReal64* gain,      \
      ViReal64* reserved1, ViReal64* reserved2, hsdigQLHandle measWfm) {                       \
    return arrayMeasurement(vi, channelList, timeout, arrayMeasFunction, measWfmSize,          \
                            {actualSamples, absoluteInitialX, relativeInitialX, xIncrement,    \
                             offset, gain, reserved1, reserved2, measWfm},                     \
                            multiple);                                                         \
  }
HSDIG_GENERIC_ARRAY_MEASUREMENT(QLGenericFetchArrayMeasurement, false)
HSDIG_GENERIC_ARRAY_MEASUREMENT(QLGenericMultiFetchArrayMeasurement, true)
#undef HSDIG_GENERIC_ARRAY_MEASUREMENT

}  // extern "C"
