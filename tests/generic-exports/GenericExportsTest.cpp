// The generic fetch and read exports against a real server on the
// simulated digitizer, writing into handles of the real stand-in runtime
// (libqlrt.so) as the environment hands it over. Every waveform is compared
// with what hsdigRemote_FetchBinary16 and the other plain exports give for
// the same acquisition.
#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "client/RuntimeBinding.h"
#include "handlers/HandlerFixture.h"
#include "hsdigRemote/hsdigQLLayouts.h"

namespace hsdig::test {
namespace {

// kPoints is the samples per record in every acquisition. kBinary16 and kReal64 are the format
// arguments passed to the generic exports. kBinary16 results are compared with
// hsdigRemote_FetchBinary16.
constexpr ViInt32 kPoints = 1000;
constexpr ViInt32 kBinary16 = 2;
constexpr ViInt32 kReal64 = 8;

class GenericExportsTest : public HandlerFixture {
 protected:
  // The privilege is requested first. The runtime is loaded with RTLD_NOW so that unresolved
  // symbols fail at load. It is handed to the client binding with SetQLRTModule before any export
  // writes handles. Only then are the allocation, disposal and failure-injection functions looked
  // up.
  void SetUp() override {
    HandlerFixture::SetUp();
    ASSERT_EQ(hsdigRemote_RequestPrivilege(remote(), 3), 0);
    runtime_ = ::dlopen(HSDIG_QLRT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(runtime_, nullptr) << ::dlerror();
    SetQLRTModule(runtime_);
    newHandle_ = reinterpret_cast<QLNewHandleFn>(::dlsym(runtime_, "DSNewHandle"));
    dispose_ = reinterpret_cast<QLDisposeHandleFn>(::dlsym(runtime_, "DSDisposeHandle"));
    failNext_ = reinterpret_cast<void (*)(int32_t)>(
        ::dlsym(runtime_, "qlrtTestingFailNextSetHandleSize"));
  }
  // Handles are disposed while the runtime is still loaded, and the binding is reset before
  // dlclose. The reverse order would call into an unloaded library.
  void TearDown() override {
    for (hsdigQLHandle h : handles_) dispose_(h);
    client::runtime::testing::reset();
    ::dlclose(runtime_);
    HandlerFixture::TearDown();
  }
  // An empty array handle of the runtime (count 0).
  hsdigQLHandle emptyArray() {
    // An 8-byte block holds only the header that countOf and samplesOf read. That header is an
    // int32 count at offset 0, with data starting at offset 8.
    handles_.push_back(newHandle_(8));
    return handles_.back();
  }
  // `records` records of kPoints samples acquired on the host.
  void acquire(ViInt32 records) {
    // A rate of 100e6 is what later makes every time step 1e-8.
    ASSERT_EQ(hsdig_ConfigureHorizontalTiming(host_, 100.0e6, kPoints, 50.0, records, VI_TRUE), 0);
    ASSERT_EQ(hsdig_InitiateAcquisition(host_), 0);
  }
  // The samples a plain fetch gives for the acquisition, all records.
  std::vector<ViInt16> plainSamples(ViInt32 records) {
    // The buffer holds `records` x kPoints samples back to back, with one info entry per record. A
    // failing status is recorded with EXPECT, and the buffer is still returned.
    std::vector<ViInt16> samples(static_cast<size_t>(records * kPoints));
    std::vector<hsdigWfmInfo> info(static_cast<size_t>(records));
    EXPECT_EQ(hsdigRemote_FetchBinary16(remote(), "0", 5.0, kPoints, samples.data(), info.data()),
              0);
    return samples;
  }
  // A handle points to a pointer to the block. The block's first int32 is the element count.
  static int32_t countOf(hsdigQLHandle h) { return *static_cast<int32_t*>(*h); }
  static const ViInt16* samplesOf(hsdigQLHandle h) {
    return reinterpret_cast<const ViInt16*>(static_cast<uint8_t*>(*h) + 8);
  }

  // The library handle from dlopen, closed in TearDown.
  void* runtime_ = nullptr;
  QLNewHandleFn newHandle_ = nullptr;
  QLDisposeHandleFn dispose_ = nullptr;
  void (*failNext_)(int32_t) = nullptr;
  // Every handle the test must dispose of. This includes the sample handles that the multi-record
  // exports allocate inside their cluster entries.
  std::vector<hsdigQLHandle> handles_;
};

TEST_F(GenericExportsTest, OneRecordIntoClusters) {
  acquire(1);
  hsdigQLInfoCluster info{};
  hsdigQLWaveformCluster wfm{0, 0, emptyArray()};
  // dt must equal info's xIncrement (1e-8 at 100 MS/s), and t0 must equal relativeInitialX. The
  // samples must match the plain fetch byte for byte, 2 bytes per ViInt16.
  ASSERT_EQ(hsdigRemote_QLGenericFetchCluster(remote(), "0", 5.0, kPoints, kBinary16, 0, &info,
                                              &wfm),
            0);
  EXPECT_EQ(info.actualSamples, kPoints);
  EXPECT_DOUBLE_EQ(info.xIncrement, 1e-8);
  EXPECT_DOUBLE_EQ(wfm.dt, 1e-8);
  EXPECT_DOUBLE_EQ(wfm.t0, info.relativeInitialX);
  ASSERT_EQ(countOf(wfm.samples), kPoints);
  const std::vector<ViInt16> plain = plainSamples(1);
  EXPECT_EQ(std::memcmp(samplesOf(wfm.samples), plain.data(), plain.size() * 2), 0);

  // A handle large enough already keeps its block.
  void* block = *wfm.samples;
  // Fetching again into the same handle, which already holds kPoints samples, must leave its block
  // pointer unchanged.
  ASSERT_EQ(hsdigRemote_QLGenericFetchWDT_Info(remote(), "0", 5.0, kPoints, kBinary16, &info, &wfm),
            0);
  EXPECT_EQ(*wfm.samples, block);
  EXPECT_EQ(countOf(wfm.samples), kPoints);

  // The self-allocating variant into a plain array handle.
  hsdigQLHandle array = emptyArray();
  ASSERT_EQ(hsdigRemote_QLGenericFetchSelfAlloc(remote(), "0", 5.0, kPoints, kBinary16, &info,
                                                array),
            0);
  EXPECT_EQ(countOf(array), kPoints);
  EXPECT_EQ(std::memcmp(samplesOf(array), plain.data(), plain.size() * 2), 0);
}

TEST_F(GenericExportsTest, SeveralRecordsIntoArraysAndRows) {
  acquire(3);
  hsdigQLHandle infos = emptyArray(), clusters = emptyArray();
  // Both handles come back with one entry per record, each entry after the 8-byte header. Record
  // i's samples must equal plain samples i x kPoints to (i + 1) x kPoints.
  ASSERT_EQ(hsdigRemote_QLGenericMultiFetchCluster(remote(), "0", 5.0, kPoints, kBinary16, 0,
                                                   infos, clusters),
            0);
  ASSERT_EQ(countOf(infos), 3);
  ASSERT_EQ(countOf(clusters), 3);
  const std::vector<ViInt16> plain = plainSamples(3);
  auto* entries = reinterpret_cast<hsdigQLWaveformCluster*>(static_cast<uint8_t*>(*clusters) + 8);
  auto* records = reinterpret_cast<hsdigQLInfoCluster*>(static_cast<uint8_t*>(*infos) + 8);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].actualSamples, kPoints);
    ASSERT_EQ(countOf(entries[i].samples), kPoints);
    EXPECT_EQ(std::memcmp(samplesOf(entries[i].samples), plain.data() + i * kPoints, kPoints * 2),
              0);
    EXPECT_DOUBLE_EQ(entries[i].t0, records[i].relativeInitialX);
    // The export allocated this entry's sample handle, so it is added for disposal.
    handles_.push_back(entries[i].samples);
  }

  // No samples asked for: the records still count, by their time step.
  hsdigQLHandle noInfos = emptyArray(), noClusters = emptyArray();
  // With 0 samples asked for, the records still yield 3 entries, each with an empty sample handle.
  ASSERT_EQ(hsdigRemote_QLGenericMultiFetchCluster(remote(), "0", 5.0, 0, kBinary16, 0, noInfos,
                                                   noClusters),
            0);
  EXPECT_EQ(countOf(noClusters), 3);
  EXPECT_EQ(countOf(noInfos), 3);
  auto* empties =
      reinterpret_cast<hsdigQLWaveformCluster*>(static_cast<uint8_t*>(*noClusters) + 8);
  for (int i = 0; i < countOf(noClusters); ++i) {
    EXPECT_EQ(countOf(empties[i].samples), 0);
    handles_.push_back(empties[i].samples);
  }

  hsdigQLHandle rows = emptyArray(), rowInfos = emptyArray();
  // The self-allocating multi export writes one two-dimensional block. The header holds rows (3)
  // and then points per row (kPoints), and the samples follow in record order.
  ASSERT_EQ(hsdigRemote_QLGenericMultiFetchSelfAlloc(remote(), "0", 5.0, kPoints, kBinary16,
                                                     rowInfos, rows),
            0);
  const auto* header = static_cast<int32_t*>(*rows);
  EXPECT_EQ(header[0], 3);
  EXPECT_EQ(header[1], kPoints);
  EXPECT_EQ(std::memcmp(samplesOf(rows), plain.data(), plain.size() * 2), 0);
  EXPECT_EQ(countOf(rowInfos), 3);
}

// The read variants acquire for themselves; the other multi-record
// variants write one entry per record as the cluster arrays do.
TEST_F(GenericExportsTest, ReadVariantsAndTheRestOfTheFamily) {
  // Only the timing is configured. The read variants start the acquisition themselves, so there is
  // no InitiateAcquisition call here.
  ASSERT_EQ(hsdig_ConfigureHorizontalTiming(host_, 100.0e6, kPoints, 50.0, 1, VI_TRUE), 0);
  hsdigQLInfoCluster info{};
  hsdigQLWaveformCluster wfm{0, 0, emptyArray()};
  ASSERT_EQ(hsdigRemote_QLGenericReadCluster(remote(), "0", 5.0, kPoints, kReal64, 0, &info,
                                             &wfm),
            0);
  EXPECT_EQ(info.actualSamples, kPoints);
  EXPECT_EQ(countOf(wfm.samples), kPoints);
  hsdigQLWaveformCluster read{0, 0, emptyArray()};
  ASSERT_EQ(hsdigRemote_QLGenericReadWDT_TS(remote(), "0", 5.0, kPoints, kReal64, &read), 0);
  EXPECT_DOUBLE_EQ(read.dt, 1e-8);
  // A one-record variant over two records is refused.
  ASSERT_EQ(hsdig_ConfigureHorizontalTiming(host_, 100.0e6, kPoints, 50.0, 2, VI_TRUE), 0);
  // With 2 records configured, the one-record read returns this status instead of 0.
  EXPECT_EQ(hsdigRemote_QLGenericReadCluster(remote(), "0", 5.0, kPoints, kReal64, 0, &info,
                                             &wfm),
            int32_t(0xBFFA402B));

  // Each multi-record variant runs into fresh handles under the 2-record setting still in force,
  // and must write one entry per record. MultiReadWDT_TS takes no info handle and ignores the
  // first argument.
  const struct {
    const char* name;
    std::function<ViStatus(hsdigQLHandle, hsdigQLHandle)> call;
  } multis[] = {
      {"MultiReadCluster",
       [&](hsdigQLHandle infos, hsdigQLHandle clusters) {
         return hsdigRemote_QLGenericMultiReadCluster(remote(), "0", 5.0, kPoints, kReal64, 1,
                                                      infos, clusters);
       }},
      {"MultiFetchWDT_Info",
       [&](hsdigQLHandle infos, hsdigQLHandle clusters) {
         return hsdigRemote_QLGenericMultiFetchWDT_Info(remote(), "0", 5.0, kPoints, kBinary16,
                                                        infos, clusters);
       }},
      {"MultiReadWDT_TS",
       [&](hsdigQLHandle, hsdigQLHandle clusters) {
         return hsdigRemote_QLGenericMultiReadWDT_TS(remote(), "0", 5.0, kPoints, kReal64,
                                                     clusters);
       }},
  };
  for (const auto& m : multis) {
    SCOPED_TRACE(m.name);
    hsdigQLHandle infos = emptyArray(), clusters = emptyArray();
    ASSERT_EQ(m.call(infos, clusters), 0);
    EXPECT_EQ(countOf(clusters), 2);
    auto* entries =
        reinterpret_cast<hsdigQLWaveformCluster*>(static_cast<uint8_t*>(*clusters) + 8);
    for (int i = 0; i < countOf(clusters); ++i) {
      EXPECT_EQ(countOf(entries[i].samples), kPoints);
      handles_.push_back(entries[i].samples);
    }
  }

  ViInt32 actual = 0;
  ViReal64 x0 = 0, rx0 = 0, dx = 0, offset = 0, gain = 0, r1 = 0, r2 = 0;
  hsdigQLHandle measured = emptyArray();
  // Both records' measurement waveforms go into one array, so its count is 2 x kPoints.
  ASSERT_EQ(hsdigRemote_QLGenericMultiFetchArrayMeasurement(
                remote(), "0", 5.0, HSDIG_MEAS_ARRAY_NEGATE, kPoints, &actual, &x0, &rx0, &dx,
                &offset, &gain, &r1, &r2, measured),
            0);
  EXPECT_EQ(actual, kPoints);
  EXPECT_EQ(countOf(measured), 2 * kPoints) << "both records' measurement waveforms";
}

TEST_F(GenericExportsTest, RefusalsAndEmptyCalls) {
  // Bit 0x10000: nothing is sent (there is no acquisition to fetch), and
  // the outputs are emptied.
  hsdigQLInfoCluster info{};
  // The outputs are preset (7 samples, t0 1.0, dt 2.0) so that the test shows the flagged call
  // zeroes them.
  info.actualSamples = 7;
  hsdigQLWaveformCluster wfm{1.0, 2.0, emptyArray()};
  // Status 0 without any acquisition, because with bit 0x10000 set nothing is sent.
  EXPECT_EQ(hsdigRemote_QLGenericFetchCluster(remote(), "0", 0.1, kPoints, kBinary16 | 0x10000, 0,
                                              &info, &wfm),
            0);
  EXPECT_EQ(info.actualSamples, 0);
  EXPECT_EQ(countOf(wfm.samples), 0);
  EXPECT_EQ(wfm.t0, 0.0);
  EXPECT_EQ(wfm.dt, 0.0);

  // From here on an acquisition exists, so each refusal below arises for its own reason.
  acquire(1);
  // 1002 (16-bit within a complex pair's format family) has no array
  // writer: refused once the reply is in.
  EXPECT_EQ(hsdigRemote_QLGenericFetchCluster(remote(), "0", 5.0, kPoints, 1002, 0, &info, &wfm),
            int32_t(0xBFFA0013));

  // Null outputs are named before anything is sent.
  EXPECT_EQ(hsdigRemote_QLGenericMultiFetchCluster(remote(), "0", 5.0, kPoints, kBinary16, 0,
                                                   nullptr, emptyArray()),
            int32_t(0xBFFA0058));
  // The error text names the null parameter as "wfm_info_arr".
  ViStatus code = 0;
  char text[1024] = "";
  hsdigRemote_GetError(remote(), &code, sizeof text, text);
  EXPECT_NE(std::string(text).find("wfm_info_arr"), std::string::npos) << text;

  // The memory manager's failures, each with its code.
  const struct {
    int32_t error;
    uint32_t status;
  } failures[] = {{2, 0xBFFF003C}, {3, 0xBFFF0078}, {9, 0xBFFF0000}};
  // failNext_(n) makes the runtime's next handle resize fail with error n. The export must return
  // the paired status and leave the new handle's count at 0.
  for (const auto& f : failures) {
    SCOPED_TRACE(f.error);
    hsdigQLWaveformCluster fresh{0, 0, emptyArray()};
    failNext_(f.error);
    EXPECT_EQ(hsdigRemote_QLGenericFetchCluster(remote(), "0", 5.0, kPoints, kBinary16, 0, &info,
                                                &fresh),
              int32_t(f.status));
    EXPECT_EQ(countOf(fresh.samples), 0);
  }
}

// The array-measurement pair writes its outputs before the reply's status
// is examined: an error reply still leaves them written (here, with no
// record, all 0).
TEST_F(GenericExportsTest, ArrayMeasurementOutputsComeBeforeTheStatus) {
  acquire(1);
  ViInt32 actual = 0;
  ViReal64 x0 = 0, rx0 = 0, dx = 0, offset = 0, gain = 0, r1 = 0, r2 = 0;
  hsdigQLHandle wfm = emptyArray();
  ASSERT_EQ(hsdigRemote_QLGenericFetchArrayMeasurement(remote(), "0", 5.0, HSDIG_MEAS_ARRAY_NEGATE,
                                                       kPoints, &actual, &x0, &rx0, &dx, &offset,
                                                       &gain, &r1, &r2, wfm),
            0);
  // The first call succeeds, so the outputs carry real values: kPoints samples at step 1e-8.
  EXPECT_EQ(actual, kPoints);
  EXPECT_DOUBLE_EQ(dx, 1e-8);
  ASSERT_EQ(countOf(wfm), kPoints);

  // The sentinels of 99 show that the failing call for channel "9" overwrites the outputs with 0
  // even though its status is negative.
  actual = 99;
  dx = 99;
  EXPECT_LT(hsdigRemote_QLGenericFetchArrayMeasurement(remote(), "9", 5.0, HSDIG_MEAS_ARRAY_NEGATE,
                                                       kPoints, &actual, &x0, &rx0, &dx, &offset,
                                                       &gain, &r1, &r2, wfm),
            0);
  EXPECT_EQ(actual, 0);
  EXPECT_EQ(dx, 0.0);
}

}  // namespace
}  // namespace hsdig::test
