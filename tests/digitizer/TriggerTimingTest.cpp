// Triggered acquisitions complete when their triggers happen on the wall
// clock: a fetch waits for the trigger (or times out before it), the
// status says in progress until then, and the first trigger is the first
// crossing once the pre-trigger samples are acquired after arming.
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "DigitizerTestSupport.h"

namespace hsdig::test {
namespace {

using Clock = std::chrono::steady_clock;

double deviceStart(ViSession vi) {
  ViReal64 t = -1;
  EXPECT_EQ(hsdig_GetStartTimestampInformation(vi, nullptr, nullptr, nullptr, nullptr, &t),
            VI_SUCCESS);
  return t;
}

// A 2 Hz sine triggers channel 0 on its rising zero, where
// 2 t + phase / 360 is a whole number (t in seconds since the session
// opened). Three records of 20 samples at 1 kS/s, 10 of them before the
// trigger, take a trigger each: the first at or after arming + 10 ms, the
// next two whole periods (0.5 s) later, as a record and its hold-off fit
// in one period.
TEST(TriggerTiming, RecordsCompleteWhenTheirTriggersHappen) {
  ViSession vi = openSession();
  ASSERT_EQ(hsdig_ConfigureHorizontalTiming(vi, 1e3, 20, 50.0, 3, VI_TRUE), VI_SUCCESS);
  // Where the session's clock stands now: the start of a first, immediate
  // acquisition. The crossing is put 0.35 s (mod 0.5 s) past it, so arming
  // next comes well before it.
  std::vector<double> wfm(60);
  std::vector<hsdigWfmInfo> info(3);
  ASSERT_EQ(hsdig_Read(vi, "0", 5.0, 20, wfm.data(), info.data()), VI_SUCCESS);
  const double now = deviceStart(vi);
  const double crossingAt = std::fmod(now + 0.35, 0.5);
  const double phase = -720.0 * crossingAt;  // 2 crossingAt + phase / 360 = 0
  ASSERT_EQ(hsdig_SetAttributeViReal64(vi, "0", HSDIG_ATTR_SIGNAL_FREQUENCY, 2.0), VI_SUCCESS);
  ASSERT_EQ(hsdig_SetAttributeViReal64(vi, "0", HSDIG_ATTR_SIGNAL_PHASE, phase), VI_SUCCESS);
  ASSERT_EQ(hsdig_ConfigureTriggerEdge(vi, "0", 0.0, HSDIG_VAL_POSITIVE, 1, 0, 0), VI_SUCCESS);

  const Clock::time_point before = Clock::now();
  ASSERT_EQ(hsdig_InitiateAcquisition(vi), VI_SUCCESS);
  const double armed = deviceStart(vi);
  ViInt32 status = 0;
  ASSERT_EQ(hsdig_AcquisitionStatus(vi, &status), VI_SUCCESS);
  EXPECT_EQ(status, HSDIG_VAL_ACQ_IN_PROGRESS) << "no trigger yet";
  EXPECT_EQ(hsdig_Fetch(vi, "0", 0.05, 20, wfm.data(), info.data()), HSDIG_ERROR_FETCH_TIMEOUT)
      << "the first trigger comes about 0.35 s after arming";
  takeError(vi);
  ASSERT_EQ(hsdig_Fetch(vi, "0", 10.0, 20, wfm.data(), info.data()), VI_SUCCESS)
      << takeError(vi).elaboration;
  const double waited = std::chrono::duration<double>(Clock::now() - before).count();

  // The first crossing at or after arming + 10 ms: crossingAt + k / 2.
  const double earliest = armed + 0.010;
  const double first = crossingAt + 0.5 * std::ceil((earliest - crossingAt) / 0.5);
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    const hsdigWfmInfo& w = info[static_cast<size_t>(r)];
    EXPECT_DOUBLE_EQ(w.relativeInitialX, -0.010);
    EXPECT_NEAR(w.absoluteInitialX - w.relativeInitialX, first + 0.5 * r, 1e-6);
  }
  EXPECT_GE(info[0].absoluteInitialX, armed) << "no pre-trigger sample before arming";
  // The last record's last sample is acquired 10 ms after its trigger.
  EXPECT_GE(waited, first + 1.0 + 0.010 - armed) << "the fetch returned before the records";
  ASSERT_EQ(hsdig_AcquisitionStatus(vi, &status), VI_SUCCESS);
  EXPECT_EQ(status, HSDIG_VAL_ACQ_COMPLETE);
  EXPECT_EQ(hsdig_close(vi), VI_SUCCESS);
}

// Two sessions of one seed, armed at different moments, acquire the same
// samples on every channel of an edge-triggered acquisition, also on a
// channel whose frequency is no multiple of the trigger source's.
TEST(TriggerTiming, EdgeTriggeredSamplesDoNotDependOnWhenArmed) {
  std::vector<std::vector<double>> data;
  for (int pause : {0, 37}) {
    ViSession vi = openSession("DriverSetup=NoiseSeed:7");
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    EXPECT_EQ(hsdig_ConfigureHorizontalTiming(vi, 100e6, 1000, 30.0, 2, VI_TRUE), VI_SUCCESS);
    EXPECT_EQ(hsdig_SetAttributeViReal64(vi, "1", HSDIG_ATTR_SIGNAL_FREQUENCY, 1.37e6), VI_SUCCESS);
    EXPECT_EQ(hsdig_ConfigureTriggerEdge(vi, "0", 0.1, HSDIG_VAL_POSITIVE, 1, 0, 0), VI_SUCCESS);
    std::vector<double> wfm(4 * 1000);
    std::vector<hsdigWfmInfo> info(4);
    EXPECT_EQ(hsdig_Read(vi, "0,1", 5.0, 1000, wfm.data(), info.data()), VI_SUCCESS);
    data.push_back(wfm);
    EXPECT_EQ(hsdig_close(vi), VI_SUCCESS);
  }
  EXPECT_EQ(data[0], data[1]);
}

}  // namespace
}  // namespace hsdig::test
