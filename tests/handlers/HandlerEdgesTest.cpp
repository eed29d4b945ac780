// The handlers' own rules, through raw requests where an export could not
// send them: sizes, null flags, the waveform paths' counts and formats, the
// privilege levels, the refusals that keep the driver inside its buffers,
// and the session's pending error around a remote call.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "HandlerFixture.h"
#include "IviEngine.h"

namespace hsdig::test {
namespace {

// Statuses the tests expect in replies, kept as the signed 32-bit codes the replies carry; the hex
// beside each is the same value.
constexpr int32_t kInvalidParameter = -1074135025;       // 0xBFFA000F
constexpr int32_t kInvalidValue = -1074135024;           // 0xBFFA0010
constexpr int32_t kValueNotSupported = -1074135021;      // 0xBFFA0013
constexpr int32_t kMultipleRecordsRefused = -1074118613; // 0xBFFA402B
constexpr int32_t kFrameTooLarge = -1074097838;          // 0xBFFA9152
constexpr int32_t kUnknownClient = -1074130544;          // 0xBFFA1190

class HandlerEdges : public HandlerFixture {
 protected:
  // Every test starts at privilege level 2 on top of the fixture's sessions.
  // AnObserverReadsTheLastAcquisitionWithoutWaiting drops to level 1 later.
  void SetUp() override {
    HandlerFixture::SetUp();
    setLevel(2);
  }
  void setLevel(int32_t level) {
    // Sends a raw privilege request for this client. An ASSERT_EQ inside a void helper returns
    // only from the helper, so a caller goes on after a failure here.
    RetStatus reply;
    wire().requestPrivilege(reply, clientId(), level);
    ASSERT_EQ(reply.code, 0) << reply.localizedTextDescription;
  }
  // A finished acquisition of `length` samples of channels 0 to 3 on the
  // host, triggered on channel 0's rising edge.
  void acquire(int32_t length) {
    // One record at 100 MS/s with the reference position at 50 %, so one fetched record per
    // channel named.
    ASSERT_EQ(hsdig_ConfigureHorizontalTiming(host_, 100.0e6, length, 50.0, 1, VI_TRUE), 0);
    ASSERT_EQ(hsdig_ConfigureTriggerEdge(host_, "0", 0.0, HSDIG_VAL_POSITIVE,
                                         HSDIG_VAL_TRIGGER_COUPLING_DC, 0.0, 0.0),
              0);
    ASSERT_EQ(hsdig_InitiateAcquisition(host_), 0);
  }
  RetWfmRecords fetch(const std::string& channels, int32_t numSamples, int32_t dataType,
                      bool isFetch = true, bool multiple = true, bool interleaved = false,
                      double timeout = 5.0) {
    // Wraps the raw read-or-fetch request. The defaults are a fetch with several records allowed,
    // not interleaved, waiting 5 s. Passing false for `multiple` asks for at most one record, and
    // false for `isFetch` makes it a read.
    RetWfmRecords reply;
    wire().omniReadOrFetch(reply, clientId(), channels, timeout, numSamples, dataType, isFetch,
                           multiple, interleaved);
    return reply;
  }
};

TEST_F(HandlerEdges, StringGettersAnswerTheSizeNeededOrExactlyTheSizeAsked) {
  ASSERT_EQ(hsdig_SetAttributeViString(host_, "0", HSDIG_ATTR_CHANNEL_LABEL, "probe A"), 0);
  Nulls_hsdig_GetAttributeViString nulls;
  // With the value flagged null and a size of 0, the handler answers only the size needed.
  nulls.value = true;
  Ret_hsdig_GetAttributeViString reply;
  wire().getAttributeViString(reply, nulls, clientId(), "0", HSDIG_ATTR_CHANNEL_LABEL, 0);
  EXPECT_EQ(reply.status.code, 0);
  // "probe A" has 7 characters plus its terminator, so 8.
  EXPECT_EQ(reply.returnSizeOnNullArray, 8) << "\"probe A\" and its terminator";
  EXPECT_EQ(reply.value, std::vector<int8_t>{0});

  Ret_hsdig_GetAttributeViString truncated;
  wire().getAttributeViString(truncated, Nulls_hsdig_GetAttributeViString(), clientId(), "0",
                              HSDIG_ATTR_CHANNEL_LABEL, 5);
  // A buffer of 5 holds "prob" and a terminator. The positive status 8 is the size the whole label
  // needs, and returnSizeOnNullArray stays 0 because the value was not null.
  EXPECT_EQ(truncated.status.code, 8) << "the driver's answer: the size needed";
  EXPECT_EQ(truncated.returnSizeOnNullArray, 0);
  EXPECT_EQ(truncated.value, (std::vector<int8_t>{'p', 'r', 'o', 'b', 0}));

  Ret_hsdig_GetAttributeViString huge;
  wire().getAttributeViString(huge, Nulls_hsdig_GetAttributeViString(), clientId(), "0",
                              HSDIG_ATTR_CHANNEL_LABEL, 0x7FFFFFFF);
  // A size of 0x7FFFFFFF is refused with kFrameTooLarge and no bytes come back.
  EXPECT_EQ(huge.status.code, kFrameTooLarge) << "refused before 2 GiB are allocated";
  EXPECT_TRUE(huge.value.empty());
}

TEST_F(HandlerEdges, NullFlagsReachTheDriverAsNullPointers) {
  Nulls_hsdig_GetAttributeViInt32 nulls;
  nulls.value = true;
  Ret_hsdig_GetAttributeViInt32 reply;
  wire().getAttributeViInt32(reply, nulls, clientId(), "", HSDIG_ATTR_RECORD_LENGTH);
  // A null flag on an output reaches the driver as a null pointer, and the driver's own
  // null-pointer status comes back.
  EXPECT_EQ(reply.status.code, HSDIG_ERROR_NULL_POINTER) << "the driver's answer to a null output";
  EXPECT_EQ(reply.value, 0);

  Nulls_hsdig_ConfigureVertical noChannels;
  // The flag wins over the "0" that is still sent: the driver receives a null channel list.
  noChannels.channelList = true;
  RetStatus refused;
  wire().configureVertical(refused, noChannels, clientId(), "0", 2.0, 0.0, HSDIG_VAL_DC, 1.0, 1);
  EXPECT_EQ(refused.code, HSDIG_ERROR_NULL_POINTER) << refused.localizedTextDescription;
}

TEST_F(HandlerEdges, RequestsThatWouldTakeTheDriverPastItsBuffersAreRefused) {
  // Three coefficients announced, two sent.
  RetStatus shortList;
  // The count says 3 but only two values are sent, so the handler refuses with kInvalidParameter
  // rather than let the driver read a third.
  wire().configureEqualizationFilterCoefficients(
      shortList, Nulls_hsdig_ConfigureEqualizationFilterCoefficients(), clientId(), "0", 3,
      {0.5, 0.5});
  EXPECT_EQ(shortList.code, kInvalidParameter);
  RetStatus fullList;
  // A count that matches the list is passed on and accepted.
  wire().configureEqualizationFilterCoefficients(
      fullList, Nulls_hsdig_ConfigureEqualizationFilterCoefficients(), clientId(), "0", 2,
      {0.5, 0.5});
  EXPECT_EQ(fullList.code, 0) << fullList.localizedTextDescription;

  // Replies larger than a frame, refused before their buffers exist: 4
  // records of 64 Mi 16-bit samples (512 MiB), 2^31 - 1 points of a measurement
  // (16 GiB).
  ASSERT_EQ(hsdig_ConfigureHorizontalTiming(host_, 100.0e6, 67108864, 50.0, 1, VI_TRUE), 0);
  // Worked size: 67108864 samples × 4 channels × 2 bytes = 536870912 bytes (512 MiB). The 0.0
  // timeout and the absent acquisition do not matter, since the size check comes first.
  const RetWfmRecords huge = fetch("0-3", -1, HSDIG_VAL_BINARY16, true, true, false, 0.0);
  EXPECT_EQ(huge.status.code, kFrameTooLarge);
  EXPECT_TRUE(huge.wfmData.empty());
  RetWfmRecords measurement;
  // 0x7FFFFFFF points of 8-byte values is about 16 GiB, also refused before allocation.
  wire().fetchArrayMeasurement(measurement, clientId(), "0", 0.0, HSDIG_MEAS_ARRAY_NONE,
                               0x7FFFFFFF, true);
  EXPECT_EQ(measurement.status.code, kFrameTooLarge);

  // A scalar measurement has room for one record.
  acquire(1000);
  Ret_hsdig_FetchMeasurement two;
  // "0-1" names two records, but a scalar measurement reply holds one, so it is refused.
  wire().fetchMeasurement(two, Nulls_hsdig_FetchMeasurement(), clientId(), "0-1", 5.0,
                          HSDIG_MEAS_VOLTAGE_MAX);
  EXPECT_EQ(two.status.code, kMultipleRecordsRefused);
  Ret_hsdig_FetchMeasurement one;
  wire().fetchMeasurement(one, Nulls_hsdig_FetchMeasurement(), clientId(), "1", 5.0,
                          HSDIG_MEAS_VOLTAGE_MAX);
  EXPECT_EQ(one.status.code, 0) << one.status.localizedTextDescription;
  EXPECT_NEAR(one.result, 0.4, 0.01) << "channel 1's default sine, 0.4 V peak";

}

TEST_F(HandlerEdges, FetchesTakeTheRecordLengthAndRefuseWhatTheyCannotServe) {
  acquire(1000);
  // A count of -1 takes the record length: 2 records × 1000 points × 2 bytes = 4000 bytes of data.
  const RetWfmRecords whole = fetch("0-1", -1, HSDIG_VAL_BINARY16);
  ASSERT_EQ(whole.status.code, 0) << whole.status.localizedTextDescription;
  EXPECT_EQ(whole.numRecords, 2);
  EXPECT_EQ(whole.numPoints, 1000);
  EXPECT_EQ(whole.wfmData.size(), 2u * 1000u * 2u);
  ASSERT_EQ(whole.wfmInfoList.size(), 2u);
  EXPECT_EQ(whole.wfmInfoList[1].actualSamples, 1000);
  // 1/100 MS/s gives the 10 ns increment.
  EXPECT_DOUBLE_EQ(whole.wfmInfoList[0].xIncrement, 1.0e-8);

  const RetWfmRecords part = fetch("0", 100, HSDIG_VAL_BINARY16);
  ASSERT_EQ(part.status.code, 0);
  // 100 samples × 2 bytes = 200 bytes. Comparing them with the start of `whole` shows that channel
  // 0's record comes first there.
  EXPECT_EQ(part.wfmData.size(), 200u);
  EXPECT_EQ(std::memcmp(part.wfmData.data(), whole.wfmData.data(), 200), 0)
      << "the first 100 samples of channel 0";

  const RetWfmRecords longer = fetch("0", 5000, HSDIG_VAL_BINARY8);
  // 5000 asked, clipped to the 1000-sample record.
  EXPECT_EQ(longer.numPoints, 1000) << "at most the record length";

  const RetWfmRecords interleaved = fetch("0", -1, HSDIG_VAL_BINARY16, true, true, true);
  EXPECT_EQ(interleaved.status.code, 0) << "a full-length interleaved fetch is served";

  // -1 is the only negative count accepted. -2 gives kInvalidValue and, on the next line, no data.
  EXPECT_EQ(fetch("0", -2, HSDIG_VAL_BINARY16).status.code, kInvalidValue);
  EXPECT_TRUE(fetch("0", -2, HSDIG_VAL_BINARY16).wfmData.empty());
  // A complex format, a read in 8-bit binary and an unknown format code are each refused as not
  // supported.
  EXPECT_EQ(fetch("0", -1, HSDIG_VAL_COMPLEX_BINARY8).status.code, kValueNotSupported);
  EXPECT_EQ(fetch("0", -1, HSDIG_VAL_BINARY8, false).status.code, kValueNotSupported);
  EXPECT_EQ(fetch("0", -1, 77).status.code, kValueNotSupported);
  // Two channels with `multiple` false name two records where one is allowed.
  EXPECT_EQ(fetch("0-1", -1, HSDIG_VAL_BINARY16, true, false).status.code,
            kMultipleRecordsRefused);
}

TEST_F(HandlerEdges, AReadAfterALargerAcquisitionSendsOnlyTheRecordsItFilled) {
  // Three records acquired, then one configured: the counts that size the
  // handler's buffers still cover the last acquisition's three records.
  ASSERT_EQ(hsdig_ConfigureHorizontalTiming(host_, 100.0e6, 1000, 50.0, 3, VI_TRUE), 0);
  ASSERT_EQ(hsdig_ConfigureTriggerImmediate(host_), 0);
  ASSERT_EQ(hsdig_InitiateAcquisition(host_), 0);
  // This fetch of three records leaves the handler's record counts at 3 before the timing is
  // reconfigured for one.
  ASSERT_EQ(fetch("0", -1, HSDIG_VAL_REAL64).numRecords, 3);
  ASSERT_EQ(hsdig_ConfigureHorizontalTiming(host_, 100.0e6, 1000, 50.0, 1, VI_TRUE), 0);

  const RetWfmRecords read = fetch("0", -1, HSDIG_VAL_REAL64, false);
  ASSERT_EQ(read.status.code, 0) << read.status.localizedTextDescription;
  EXPECT_EQ(read.numRecords, 1);
  EXPECT_EQ(read.numPoints, 1000);
  // One record × 1000 points × 8 bytes = 8000 bytes. Sizing by the stale count of 3 would send
  // 24000.
  EXPECT_EQ(read.wfmData.size(), 1000u * 8u) << "samples of the one record read, no more";
}

TEST_F(HandlerEdges, AnObserverReadsTheLastAcquisitionWithoutWaiting) {
  acquire(500);
  const RetWfmRecords controlled = fetch("0", -1, HSDIG_VAL_REAL64);
  ASSERT_EQ(controlled.status.code, 0);
  // The software trigger is never sent, so this acquisition stays pending.
  ASSERT_EQ(hsdig_ConfigureTriggerSoftware(host_, 0.0, 0.0), 0);
  ASSERT_EQ(hsdig_InitiateAcquisition(host_), 0) << "an acquisition that never completes";

  setLevel(1);
  // At level 1 the fetch returns the data cached from the finished acquisition. It does not wait
  // on the pending one, despite the 60 s timeout.
  const RetWfmRecords observed = fetch("0", -1, HSDIG_VAL_REAL64, true, true, false, 60.0);
  ASSERT_EQ(observed.status.code, 0) << observed.status.localizedTextDescription;
  EXPECT_EQ(observed.wfmData, controlled.wfmData) << "the cached acquisition";
  // The one-record limit that refuses "0-1" at level 2 does not apply to an observer.
  EXPECT_EQ(fetch("0-1", -1, HSDIG_VAL_REAL64, true, false).status.code, 0)
      << "an observer may get several records even when they are not allowed";
}

TEST_F(HandlerEdges, TextsAndCoefficientsHaveTheirFixedSizes) {
  RetRevisionQuery revision;
  wire().revision_query(revision, clientId());
  ASSERT_EQ(revision.status.code, 0);
  // The revision texts come back as fixed 256-byte arrays: non-empty text at the front, a
  // terminator in the last byte.
  EXPECT_EQ(revision.driverRev.size(), 256u);
  EXPECT_EQ(revision.instrRev.size(), 256u);
  EXPECT_NE(revision.driverRev.front(), '\0');
  EXPECT_EQ(revision.driverRev.back(), '\0');

  RetSelfTest selfTest;
  wire().self_test(selfTest, clientId());
  ASSERT_EQ(selfTest.status.code, 0);
  EXPECT_EQ(selfTest.testMessage.size(), 256u);
  EXPECT_EQ(selfTest.testResult, 0);

  acquire(100);
  ASSERT_EQ(fetch("0-3", -1, HSDIG_VAL_BINARY16).status.code, 0);
  RetCoefficients none;
  // A count of 0 returns no coefficients but still reports the number of sets, one per channel of
  // "0-3".
  wire().getScalingOrNormalizationCoefficients(none, clientId(), "0-3", 0, false);
  EXPECT_EQ(none.status.code, 0);
  EXPECT_TRUE(none.coefficientInfoList.empty());
  EXPECT_EQ(none.numberOfCoefficientSets, 4);
  RetCoefficients two;
  wire().getScalingOrNormalizationCoefficients(two, clientId(), "0-3", 2, false);
  ASSERT_EQ(two.coefficientInfoList.size(), 2u);
  ViInt32 sets = 0;
  hsdigCoefficientInfo local[2] = {};
  ASSERT_EQ(hsdig_GetScalingCoefficients(host_, "0-3", 2, local, &sets), 0);
  // The two sets sent must equal what the driver gives the host session in-process.
  EXPECT_EQ(two.coefficientInfoList[1].gain, local[1].gain);
  EXPECT_EQ(two.coefficientInfoList[1].offset, local[1].offset);
}

TEST_F(HandlerEdges, TheHostsPendingErrorIsUnchangedByARemoteCall) {
  auto failOnTheHost = [&] {
    // Channel "9" does not exist, so the host session records an invalid-channel error.
    EXPECT_EQ(hsdig_ConfigureVertical(host_, "9", 1.0, 0.0, HSDIG_VAL_DC, 1.0, VI_TRUE),
              HSDIG_ERROR_INVALID_CHANNEL);
  };
  auto takeError = [&](ViStatus& primary, std::string& elaboration) {
    ViStatus secondary = 0;
    std::vector<char> text(1024, '\0');
    // Reads the host session's pending error: primary status and elaboration text.
    Ivi_GetErrorInfo(host_, &primary, &secondary, static_cast<ViInt32>(text.size()),
                     text.data());
    elaboration = text.data();
  };
  failOnTheHost();
  ViStatus expectedPrimary = 0;
  std::string expectedText;
  takeError(expectedPrimary, expectedText);
  ASSERT_EQ(expectedPrimary, HSDIG_ERROR_INVALID_CHANNEL);

  // The error is set again on the host, so the read below shows what the two remote calls left
  // behind.
  failOnTheHost();
  ViReal64 range = 0;
  EXPECT_EQ(hsdigRemote_GetAttributeViReal64(remote(), "0", HSDIG_ATTR_VERTICAL_RANGE, &range), 0);
  ViInt32 value = 0;
  // Attribute 42 does not exist. This remote call fails on the host session, yet it must not
  // replace the host's pending error.
  EXPECT_EQ(hsdigRemote_GetAttributeViInt32(remote(), "", 42, &value),
            HSDIG_ERROR_INVALID_ATTRIBUTE)
      << "a remote call that fails on the host session";
  ViStatus primary = 0;
  std::string text;
  takeError(primary, text);
  EXPECT_EQ(primary, HSDIG_ERROR_INVALID_CHANNEL);
  EXPECT_EQ(text, expectedText);
}

TEST_F(HandlerEdges, AnUnknownClientGetsItsStatusWithText) {
  Ret_hsdig_GetAttributeViReal64 reply;
  // 1000 past the registered id names no client. The status still arrives with a non-empty
  // description.
  wire().getAttributeViReal64(reply, Nulls_hsdig_GetAttributeViReal64(), clientId() + 1000, "0",
                              HSDIG_ATTR_VERTICAL_RANGE);
  EXPECT_EQ(reply.status.code, kUnknownClient);
  EXPECT_FALSE(reply.status.localizedTextDescription.empty());
  RetWfmRecords records;
  // The waveform path checks the client id the same way.
  wire().omniReadOrFetch(records, clientId() + 1000, "0", 1.0, -1, HSDIG_VAL_BINARY16, true,
                         true, false);
  EXPECT_EQ(records.status.code, kUnknownClient);
}

}  // namespace
}  // namespace hsdig::test
