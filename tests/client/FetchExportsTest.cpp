// The fetch family and the coefficient queries against a real Server whose
// handler answers prepared replies.
#include <gtest/gtest.h>

#include <cstring>
#include <atomic>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

#include "ClientFixture.h"
#include "hsdig.h"
#include "hsdigRemote/hsdigRemote.h"
#include "support/PrivateSocketFolder.h"

// The exports have exactly the driver functions' signatures.
#define HSDIG_SAME_SIGNATURE(Name)                                                         \
  static_assert(std::is_same_v<decltype(hsdigRemote_##Name), decltype(hsdig_##Name)>, \
                "hsdigRemote_" #Name " differs from the driver's signature");
// Each line is a compile-time check, so an export whose signature drifts from the driver's breaks
// the build instead of failing a test.
HSDIG_SAME_SIGNATURE(Fetch)
HSDIG_SAME_SIGNATURE(FetchBinary8)
HSDIG_SAME_SIGNATURE(FetchBinary16)
HSDIG_SAME_SIGNATURE(FetchBinary32)
HSDIG_SAME_SIGNATURE(FetchComplex)
HSDIG_SAME_SIGNATURE(FetchComplexBinary16)
HSDIG_SAME_SIGNATURE(Read)
HSDIG_SAME_SIGNATURE(FetchArrayMeasurement)
HSDIG_SAME_SIGNATURE(GetScalingCoefficients)
HSDIG_SAME_SIGNATURE(GetNormalizationCoefficients)
#undef HSDIG_SAME_SIGNATURE

namespace hsdig::test {
namespace {

constexpr ViStatus kNullPointer = static_cast<ViStatus>(0xBFFA0058);
constexpr ViStatus kInvalidData = static_cast<ViStatus>(0xBFFA9150);
// A positive status: WhatIsCopiedAfterAnErrorAWarningOrNoSamples expects a reply carrying it to be
// returned as is and still to fill the caller's samples and records.
constexpr ViStatus kWarning = 0x3FFA5000;

// Every field comes from the record index, so a test can tell which record landed where; wire(2),
// for example, gives absoluteInitialX 12.0, offset 1.0, reserved1 2 and reserved2 -2, which
// ThreeRecordsFillThreeCallerRecords checks in records[2].
TypeWfmInfo wire(int i) {
  TypeWfmInfo info;
  info.actualSamples = 4;
  info.absoluteInitialX = 10.0 + i;
  info.relativeInitialX = -1e-6 * i;
  info.xIncrement = 1e-9;
  info.offset = 0.5 * i;
  info.gain = 0.25;
  info.reserved1 = i;
  info.reserved2 = -i;
  return info;
}

// Answers the waveform methods with the prepared reply, records what they
// were asked, and may hold a call until the test lets it go. The test and
// the server's threads share it, so its state is behind a mutex.
class WaveformHandler : public hsdigEPNull {
 public:
  // Holds the arguments of the latest waveform or coefficient call only; each call overwrites it,
  // so a test reads it right after the call it checks.
  struct Asked {
    int32_t clientID = 0;
    std::string channels;
    double timeout = 0;
    int32_t count = 0;  // numSamples, measWfmSize or bufferSize
    int32_t kind = 0;   // dataType, arrayMeasFunction or isNormalization
    bool isFetch = false, multiple = false, interleaved = false;
  };

  // NullArraysAreRefusedBeforeAnythingIsSent compares this count before and after, to show a
  // refused call never reached the server.
  void pingServer() override { ++pings; }
  void registerClientSession(RetRegisterClientSession& reply, const std::string&,
                             const int32_t) override {
    // The client sends this id back on later calls, which is why the tests expect asked.clientID
    // to be 4.
    reply.clientID = 4;
  }
  void unregisterClientSession(RetStatus& reply, const int32_t) override { reply.code = 0; }
  void omniReadOrFetch(RetWfmRecords& out, const int32_t clientID, const std::string& channels,
                       const double timeout, const int32_t numSamples, const int32_t dataType,
                       const bool isFetch, const bool multiple, const bool interleaved) override {
    // Recorded before any hold, so asked() already shows this call while it is held. When holding,
    // the handler signals inside and then blocks on letGo, and it copies the reply only
    // afterwards. Each held call therefore needs exactly one letGo.release from the test.
    record({clientID, channels, timeout, numSamples, dataType, isFetch, multiple, interleaved});
    if (holding) {
      inside.release();
      letGo.acquire();
    }
    std::lock_guard lock(mutex_);
    out = reply_;
  }
  void fetchArrayMeasurement(RetWfmRecords& out, const int32_t clientID,
                             const std::string& channels, const double timeout,
                             const int32_t function, const int32_t size, const bool multiple) override {
    // Array measurements are never held; measWfmSize goes into count and the measurement function
    // into kind.
    record({clientID, channels, timeout, size, function, true, multiple, false});
    std::lock_guard lock(mutex_);
    out = reply_;
  }
  void getScalingOrNormalizationCoefficients(RetCoefficients& out, const int32_t clientID,
                                             const std::string& channels, const int32_t bufferSize,
                                             const bool isNormalization) override {
    // No timeout is passed here, so 0 is recorded; kind is 1 for normalization and 0 for scaling.
    record({clientID, channels, 0, bufferSize, isNormalization ? 1 : 0, false, false, false});
    std::lock_guard lock(mutex_);
    out = coefficients_;
  }

  // Affects only calls made after it returns, since each handler copies reply_ under the same
  // mutex.
  void setReply(const RetWfmRecords& reply) {
    std::lock_guard lock(mutex_);
    reply_ = reply;
  }
  void setCoefficients(const RetCoefficients& coefficients) {
    std::lock_guard lock(mutex_);
    coefficients_ = coefficients;
  }
  Asked asked() {
    std::lock_guard lock(mutex_);
    return asked_;
  }

  // Atomic because the server's threads increment it while the test thread reads it.
  std::atomic<int> pings{0};
  // Read by the server thread on each waveform call, so it must be set before the call it should
  // hold is started.
  std::atomic<bool> holding{false};
  // inside is released by the handler and acquired by the test; letGo goes the other way. Both
  // start at 0 so each acquire waits for its release.
  std::binary_semaphore inside{0}, letGo{0};

 private:
  void record(const Asked& asked) {
    std::lock_guard lock(mutex_);
    asked_ = asked;
  }
  std::mutex mutex_;
  Asked asked_;
  RetWfmRecords reply_;
  RetCoefficients coefficients_;
};

class FetchExports : public ::testing::Test {
 protected:
  // The server is made first, so it is listening on the pipe named from kResource when the session
  // is created.
  void SetUp() override {
    server_ = std::make_unique<Server>(transport::pipeNameForResource(kResource), handler_);
    session_ = std::make_unique<ClientSession>(kResource);
  }
  void TearDown() override {
    // The session is closed while the server still runs to answer it.
    session_.reset();
    server_->stop();
  }
  // A reply of `records` records of four int16 samples each, sample values
  // 100 x record + index.
  RetWfmRecords int16Reply(int records) {
    // int16Reply(3) gives numPoints 4, three timing records and 24 bytes of samples in host byte
    // order: 0..3, 100..103 and 200..203.
    RetWfmRecords reply;
    reply.numRecords = records;
    reply.numPoints = 4;
    for (int r = 0; r < records; ++r) {
      reply.wfmInfoList.push_back(wire(r));
      for (int16_t i = 0; i < 4; ++i) {
        const int16_t value = static_cast<int16_t>(100 * r + i);
        reply.wfmData.append(reinterpret_cast<const char*>(&value), sizeof value);
      }
    }
    return reply;
  }
  void answerInt16(int records) { handler_->setReply(int16Reply(records)); }
  ViSession vi() const { return session_->handle(); }

  static constexpr const char* kResource = "PXI9::Fetch";
  // Declared first, so it is destroyed after server_ and session_.
  PrivateSocketFolder folder_;
  // Shared because the Server is handed the same handler that the tests query and configure.
  std::shared_ptr<WaveformHandler> handler_ = std::make_shared<WaveformHandler>();
  std::unique_ptr<Server> server_;
  std::unique_ptr<ClientSession> session_;
};

TEST_F(FetchExports, ThreeRecordsFillThreeCallerRecords) {
  answerInt16(3);
  // Three records of four samples fill twelve elements; the two trailing -1 values catch any write
  // past the reply.
  std::vector<ViInt16> samples(12 + 2, -1);  // two guard samples
  // records[3] is a guard, marked by its gain of 99, which must survive a three-record reply.
  hsdigWfmInfo records[4] = {};
  records[3].gain = 99;
  EXPECT_EQ(hsdigRemote_FetchBinary16(vi(), "0,1,2", 5.0, 4, samples.data(), records), 0);
  EXPECT_EQ(samples, (std::vector<ViInt16>{0, 1, 2, 3, 100, 101, 102, 103, 200, 201, 202, 203,
                                           -1, -1}));
  EXPECT_EQ(records[2].absoluteInitialX, 12.0);
  EXPECT_EQ(records[2].actualSamples, 4);
  EXPECT_EQ(records[2].offset, 1.0);
  EXPECT_EQ(records[2].reserved2, -2.0);
  EXPECT_EQ(records[3].gain, 99) << "no fourth record";
  const auto asked = handler_->asked();
  EXPECT_EQ(asked.clientID, 4);
  EXPECT_EQ(asked.channels, "0,1,2");
  EXPECT_EQ(asked.count, 4);
  EXPECT_EQ(asked.kind, 2) << "int16";
  // FetchBinary16 is a fetch of multiple records, not interleaved, with numSamples 4 passed
  // through as count.
  EXPECT_TRUE(asked.isFetch && asked.multiple && !asked.interleaved);

  // The data types and what reads rather than fetches.
  struct Row {
    const char* name;
    std::function<ViStatus()> call;
    int32_t dataType;
    bool isFetch;
  };
  // One 4096-byte buffer serves every row through reinterpret_cast. The handler still answers the
  // three-record int16 reply, and the rows check only what was asked.
  std::vector<char> bytes(4096);
  // Each row passes a null channel list, timeout 0 and numSamples -1, and gives the dataType and
  // isFetch the server must receive for that export.
  const Row rows[] = {
      {"Fetch", [&] { return hsdigRemote_Fetch(vi(), nullptr, 0, -1, reinterpret_cast<ViReal64*>(bytes.data()), records); }, 8, true},
      {"Binary8", [&] { return hsdigRemote_FetchBinary8(vi(), nullptr, 0, -1, reinterpret_cast<ViInt8*>(bytes.data()), records); }, 1, true},
      {"Binary32", [&] { return hsdigRemote_FetchBinary32(vi(), nullptr, 0, -1, reinterpret_cast<ViInt32*>(bytes.data()), records); }, 4, true},
      {"Complex", [&] { return hsdigRemote_FetchComplex(vi(), nullptr, 0, -1, reinterpret_cast<ViReal64*>(bytes.data()), records); }, 1003, true},
      {"ComplexBinary16", [&] { return hsdigRemote_FetchComplexBinary16(vi(), nullptr, 0, -1, reinterpret_cast<ViInt16*>(bytes.data()), records); }, 1001, true},
      {"Read", [&] { return hsdigRemote_Read(vi(), nullptr, 0, -1, reinterpret_cast<ViReal64*>(bytes.data()), records); }, 8, false},
  };
  for (const auto& row : rows) {
    // Labels any failure inside the loop with the row's export name.
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.call(), 0);
    EXPECT_EQ(handler_->asked().kind, row.dataType);
    EXPECT_EQ(handler_->asked().isFetch, row.isFetch);
    EXPECT_EQ(handler_->asked().channels, "") << "a null channel list is sent empty";
  }
}

TEST_F(FetchExports, ArrayMeasurementFillsTheFirstRecordOnly) {
  RetWfmRecords reply;
  reply.numRecords = 3;
  // Three timing records but only three doubles of data in total, one per record.
  for (int r = 0; r < 3; ++r) reply.wfmInfoList.push_back(wire(r));
  const double values[] = {1.5, 2.5, 3.5};
  reply.wfmData.assign(reinterpret_cast<const char*>(values), sizeof values);
  handler_->setReply(reply);
  // measured[3] is a guard: the three values land in measured[0..2] and the -7 must survive.
  double measured[4] = {0, 0, 0, -7};
  hsdigWfmInfo records[2] = {};
  // The arguments are arrayMeasFunction 1003 and measWfmSize 1, which the handler records as kind
  // and count.
  EXPECT_EQ(hsdigRemote_FetchArrayMeasurement(vi(), "0", 1.0, 1003, 1, measured, records), 0);
  EXPECT_EQ(measured[2], 3.5);
  EXPECT_EQ(measured[3], -7);
  EXPECT_EQ(records[0].absoluteInitialX, 10.0);
  EXPECT_EQ(records[1].absoluteInitialX, 0.0) << "only the first record";
  EXPECT_EQ(handler_->asked().kind, 1003);
  EXPECT_EQ(handler_->asked().count, 1);
}

TEST_F(FetchExports, WhatIsCopiedAfterAnErrorAWarningOrNoSamples) {
  std::vector<ViInt16> samples(8, -1);
  hsdigWfmInfo records[2] = {};
  RetWfmRecords failing = int16Reply(2);
  failing.status.code = -1074001234;
  failing.status.localizedTextDescription = "no acquisition";
  handler_->setReply(failing);
  // The reply carries two full records of data, yet with an error status the samples stay -1 and
  // records[0] stays zeroed.
  EXPECT_EQ(hsdigRemote_FetchBinary16(vi(), "0", 1.0, 4, samples.data(), records), -1074001234);
  EXPECT_EQ(samples, std::vector<ViInt16>(8, -1)) << "an error copies nothing";
  EXPECT_EQ(records[0].gain, 0.0);

  RetWfmRecords warning = int16Reply(2);
  warning.status.code = kWarning;
  handler_->setReply(warning);
  EXPECT_EQ(hsdigRemote_FetchBinary16(vi(), "0", 1.0, 4, samples.data(), records), kWarning);
  // Index 5 is the second record's second sample: 100 x 1 + 1 = 101.
  EXPECT_EQ(samples[5], 101);
  EXPECT_EQ(records[1].gain, 0.25);

  RetWfmRecords empty = int16Reply(2);
  // Success with timing records but no sample bytes: the call returns 0 and leaves the fresh -3
  // buffer as it was.
  empty.wfmData.clear();
  handler_->setReply(empty);
  std::vector<ViInt16> untouched(8, -3);
  EXPECT_EQ(hsdigRemote_FetchBinary16(vi(), "0", 1.0, 4, untouched.data(), records), 0);
  EXPECT_EQ(untouched, std::vector<ViInt16>(8, -3));
}

TEST_F(FetchExports, AReplyLargerThanTheCallersArraysIsRefused) {
  // Eight elements hold two records of four; the four -1 values after them show whether a third
  // record was written.
  std::vector<ViInt16> samples(8 + 4, -1);  // two records of four, then guards
  hsdigWfmInfo records[3] = {};
  records[2].gain = 42;
  RetWfmRecords tooMany = int16Reply(3);
  tooMany.numRecords = 2;  // three records' samples and timing for two
  handler_->setReply(tooMany);
  // Three records' samples against numRecords 2 is refused as a whole: not even the first two
  // records are copied.
  EXPECT_EQ(hsdigRemote_FetchBinary16(vi(), "0", 1.0, 4, samples.data(), records), kInvalidData);
  EXPECT_EQ(samples, std::vector<ViInt16>(12, -1)) << "nothing copied";
  EXPECT_EQ(records[2].gain, 42);

  RetWfmRecords tooLong = int16Reply(2);
  // 16 bytes for two records of four int16 samples plus 2 more make 18, one sample beyond what
  // numRecords and numPoints describe.
  tooLong.wfmData.append(std::string(2, 'x'));  // one sample too many
  handler_->setReply(tooLong);
  EXPECT_EQ(hsdigRemote_FetchBinary16(vi(), "0", 1.0, 4, samples.data(), records), kInvalidData);
  EXPECT_EQ(samples, std::vector<ViInt16>(12, -1));
  ViStatus code = 0;
  char text[512] = {};
  // The refusal is also stored as the session's error, with the same code.
  hsdigRemote_GetError(vi(), &code, sizeof text, text);
  EXPECT_EQ(code, kInvalidData);
}

TEST_F(FetchExports, NullArraysAreRefusedBeforeAnythingIsSent) {
  // Taken after SetUp, so pings from creating the session do not count.
  const int pings = handler_->pings;
  std::vector<ViInt16> samples(8);
  EXPECT_EQ(hsdigRemote_FetchBinary16(vi(), "0", 1.0, 4, samples.data(), nullptr), kNullPointer);
  EXPECT_EQ(handler_->pings, pings) << "not even the ping";
  ViStatus code = 0;
  char text[1024] = {};
  EXPECT_EQ(hsdigRemote_GetError(vi(), &code, sizeof text, text), 0);
  EXPECT_EQ(code, kNullPointer);
  // The error text names the null parameter.
  EXPECT_NE(std::string(text).find("wfmInfo"), std::string::npos) << text;
  hsdigWfmInfo records[1];
  EXPECT_EQ(hsdigRemote_FetchArrayMeasurement(vi(), "0", 1.0, 1, 4, nullptr, records), kNullPointer);
  // A null coefficient array with bufferSize 2 is refused before sending, just like the null
  // waveform arrays.
  EXPECT_EQ(hsdigRemote_GetScalingCoefficients(vi(), "0", 2, nullptr, nullptr), kNullPointer);
  EXPECT_EQ(handler_->pings, pings);
}

TEST_F(FetchExports, TheReadTimeOutFollowsTheCallsTimeout) {
  struct Row {
    double timeout;
    int32_t readTimeoutMs;
  };
  // Each expected value is the call's timeout in milliseconds plus 60000: 5.0 s gives 65000, 0
  // gives 60000 and 0.0015 s gives 60001; a negative timeout gives the int32 maximum.
  const Row rows[] = {{5.0, 65000}, {-1.0, 0x7FFFFFFF}, {0.0, 60000}, {0.0015, 60001}};
  // Every call in the loop then stops inside the handler, where the test reads the pipe read
  // timeout in effect during the call.
  handler_->holding = true;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.timeout);
    RetWfmRecords reply = int16Reply(1);
    // The negative row's reply is an error, so the check after join also covers restoring the
    // timeout after a failed call.
    reply.status.code = row.timeout < 0 ? -1074001234 : 0;  // restored after failures too
    handler_->setReply(reply);
    std::vector<ViInt16> samples(4);
    hsdigWfmInfo records[1];
    // On its own thread because the call blocks until the test releases letGo.
    std::thread call([&] {
      hsdigRemote_FetchBinary16(vi(), "0", row.timeout, 4, samples.data(), records);
    });
    // Waits until the call is inside the handler, so the value read is the one set for this call.
    handler_->inside.acquire();
    EXPECT_EQ(session_->client().pipeReadTimeoutMs(), row.readTimeoutMs);
    handler_->letGo.release();
    call.join();
    EXPECT_EQ(session_->client().pipeReadTimeoutMs(), 60000);
  }
}

TEST_F(FetchExports, AReplyLaterThanTheReadTimeOutIsATimeOut) {
  // With the slack at 200 and a timeout of 0, the client waits 200 ms for the reply.
  client::testing::setFetchReplySlackForTesting(200);
  handler_->setReply(int16Reply(1));
  handler_->holding = true;
  std::vector<ViInt16> samples(4, 7);
  hsdigWfmInfo records[1] = {};
  ViStatus status = 0;
  std::thread call(
      [&] { status = hsdigRemote_FetchBinary16(vi(), "0", 0.0, 4, samples.data(), records); });
  handler_->inside.acquire();
  // join returning while the handler still blocks shows the call ended without its reply.
  call.join();  // the reply is held until the call has given up
  // Lets the held handler finish so the server can stop in TearDown; the slack is then set back to
  // 60000 for later tests.
  handler_->letGo.release();
  client::testing::setFetchReplySlackForTesting(60000);
  EXPECT_EQ(status, static_cast<ViStatus>(0xBFFA9157));
  EXPECT_EQ(samples, std::vector<ViInt16>(4, 7)) << "nothing copied";
  EXPECT_EQ(session_->client().pipeReadTimeoutMs(), 60000) << "restored";
}

TEST_F(FetchExports, CoefficientsAreCopiedUpToTheCallersBuffer) {
  RetCoefficients coefficients;
  for (int i = 0; i < 3; ++i) {
    CoefficientInfo info;
    info.offset = i;
    info.gain = 0.5 + i;
    coefficients.coefficientInfoList.push_back(info);
  }
  coefficients.numberOfCoefficientSets = 3;
  handler_->setCoefficients(coefficients);
  hsdigCoefficientInfo sets[3] = {};
  sets[2].gain = 9;
  ViInt32 count = 0;
  // The server has three sets but the caller's buffer holds two: count reports 3, sets[0..1] are
  // filled, and sets[2] keeps its guard gain of 9.
  EXPECT_EQ(hsdigRemote_GetNormalizationCoefficients(vi(), "0", 2, sets, &count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(sets[1].gain, 1.5);
  EXPECT_EQ(sets[2].gain, 9) << "two sets asked for, two copied";
  EXPECT_EQ(handler_->asked().kind, 1);
  // Null channels, bufferSize 0, a null array and only the count pointer are accepted; the
  // channels arrive empty.
  EXPECT_EQ(hsdigRemote_GetScalingCoefficients(vi(), nullptr, 0, nullptr, &count), 0);
  EXPECT_EQ(handler_->asked().kind, 0);
  EXPECT_EQ(handler_->asked().channels, "");

  coefficients.status.code = -1074001234;
  handler_->setCoefficients(coefficients);
  EXPECT_EQ(hsdigRemote_GetScalingCoefficients(vi(), "0", 3, sets, &count), -1074001234);
  // 0.5 + 2 = 2.5: with bufferSize 3 all three sets are copied even though the reply is an error.
  EXPECT_EQ(sets[2].gain, 2.5) << "copied before the status is checked";
}

}  // namespace
}  // namespace hsdig::test
