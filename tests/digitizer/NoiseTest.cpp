// The simulated input noise: white, never repeating within a record,
// different for every session, channel, acquisition and record, and the
// same again for the same NoiseSeed.
//
// Every case reads 0.1 V RMS of noise on 0 V DC in the 2 V range, where one
// code is 2 / 16384 V: two independent samples then fall on the same code
// with a chance of 1.22e-4 / (2 sqrt(pi) 0.1) = 3.4e-4, so unrelated noise
// has under one sample in a hundred equal, and the same noise all of them.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "DigitizerTestSupport.h"

namespace hsdig::test {
namespace {

constexpr ViInt32 kLength = 3 * 65536;

// The waveforms of a new acquisition, back to back: `records` records of
// each of the `channels` channels that `list` names.
std::vector<double> noise(ViSession vi, const char* list = "0", ViInt32 channels = 1,
                          ViInt32 records = 1) {
  EXPECT_EQ(hsdig_ConfigureHorizontalTiming(vi, 100e6, kLength, 0.0, records, VI_TRUE), VI_SUCCESS);
  for (const char* c : {"0", "1"}) {
    EXPECT_EQ(hsdig_ConfigureVertical(vi, c, 2.0, 0.0, HSDIG_VAL_DC, 1.0, VI_TRUE), VI_SUCCESS);
    EXPECT_EQ(hsdig_SetAttributeViInt32(vi, c, HSDIG_ATTR_SIGNAL_SHAPE, HSDIG_VAL_SHAPE_DC),
              VI_SUCCESS);
    EXPECT_EQ(hsdig_SetAttributeViReal64(vi, c, HSDIG_ATTR_SIGNAL_NOISE, 0.1), VI_SUCCESS);
  }
  const auto waveforms = static_cast<size_t>(channels * records);
  std::vector<double> wfm(waveforms * kLength);
  std::vector<hsdigWfmInfo> info(waveforms);
  EXPECT_EQ(hsdig_Read(vi, list, 5.0, kLength, wfm.data(), info.data()), VI_SUCCESS)
      << takeError(vi).elaboration;
  return wfm;
}

// How many of `count` samples from a[from] on equal those from b[to] on.
size_t equal(const std::vector<double>& a, size_t from, const std::vector<double>& b, size_t to,
             size_t count) {
  size_t same = 0;
  for (size_t k = 0; k < count; ++k) same += a[from + k] == b[to + k];
  return same;
}

// In a record of 3 x 2^16 samples, the noise 2^15, 2^16 and 2^17 samples
// on is unrelated to the noise here.
TEST(Noise, NeverRepeatsWithinARecord) {
  ViSession vi = openSession();
  const std::vector<double> wfm = noise(vi);
  for (size_t lag : {size_t{32768}, size_t{65536}, size_t{131072}}) {
    SCOPED_TRACE(lag);
    const size_t count = kLength - lag;
    EXPECT_LT(equal(wfm, 0, wfm, lag, count), count / 100);
  }
  EXPECT_EQ(hsdig_close(vi), VI_SUCCESS);
}

// 0.1 V RMS of Gaussian noise: mean 0 (within 3 standard errors,
// 3 x 0.1 / sqrt(196608) = 0.68 mV), RMS 0.1 V (the code's 1.22e-4 V adds
// 1.22e-4^2 / 12 to the variance, nothing at this precision), fourth moment
// 3 sigma^4 (a uniform or a sum of a few uniforms gives 1.8 to 2.7), and no
// sample related to its neighbours: the correlation at every lag up to 40
// stays within 4 / sqrt(n) = 0.009 of zero.
TEST(Noise, IsWhiteAndGaussian) {
  ViSession vi = openSession();
  const std::vector<double> wfm = noise(vi);
  const double n = static_cast<double>(wfm.size());
  double sum = 0;
  for (double v : wfm) sum += v;
  const double mean = sum / n;
  double second = 0, fourth = 0;
  for (double v : wfm) {
    const double d = (v - mean) * (v - mean);
    second += d;
    fourth += d * d;
  }
  const double variance = second / n;
  EXPECT_NEAR(mean, 0.0, 0.68e-3);
  EXPECT_NEAR(std::sqrt(variance), 0.1, 0.001);
  EXPECT_NEAR(fourth / n / (variance * variance), 3.0, 0.06);
  for (size_t lag = 1; lag <= 40; ++lag) {
    double product = 0;
    for (size_t k = 0; k + lag < wfm.size(); ++k)
      product += (wfm[k] - mean) * (wfm[k + lag] - mean);
    EXPECT_NEAR(product / (n - static_cast<double>(lag)) / variance, 0.0, 0.009) << "lag " << lag;
  }
  EXPECT_EQ(hsdig_close(vi), VI_SUCCESS);
}

TEST(Noise, DiffersBetweenSessionsChannelsAcquisitionsAndRecords) {
  // Two instruments, and the same instrument opened again, in their first
  // acquisitions.
  ViSession first = openSession("", "SIM::DIGITIZER0");
  ViSession other = openSession("", "SIM::DIGITIZER1");
  const std::vector<double> a = noise(first), b = noise(other);
  EXPECT_EQ(hsdig_close(first), VI_SUCCESS);
  ViSession again = openSession("", "SIM::DIGITIZER0");
  const std::vector<double> c = noise(again);
  EXPECT_LT(equal(a, 0, b, 0, kLength), size_t{kLength / 100}) << "two instruments";
  EXPECT_LT(equal(a, 0, c, 0, kLength), size_t{kLength / 100}) << "two sessions of one instrument";

  const std::vector<double> nextAcquisition = noise(again);
  EXPECT_LT(equal(c, 0, nextAcquisition, 0, kLength), size_t{kLength / 100}) << "acquisitions";
  const std::vector<double> channels = noise(again, "0,1", 2);
  EXPECT_LT(equal(channels, 0, channels, kLength, kLength), size_t{kLength / 100}) << "channels";
  const std::vector<double> records = noise(again, "0", 1, 2);
  EXPECT_LT(equal(records, 0, records, kLength, kLength), size_t{kLength / 100}) << "records";
  EXPECT_EQ(hsdig_close(other), VI_SUCCESS);
  EXPECT_EQ(hsdig_close(again), VI_SUCCESS);
}

TEST(Noise, TheSameSeedGivesTheSameNoise) {
  ViSession a = openSession("DriverSetup=NoiseSeed:42", "SIM::DIGITIZER0");
  ViSession b = openSession("DriverSetup=NoiseSeed:42", "SIM::DIGITIZER1");
  ViSession c = openSession("DriverSetup=NoiseSeed:43", "SIM::DIGITIZER0");
  const std::vector<double> first = noise(a), same = noise(b), other = noise(c);
  EXPECT_EQ(first, same);
  EXPECT_LT(equal(first, 0, other, 0, kLength), size_t{kLength / 100});
  for (ViSession vi : {a, b, c}) EXPECT_EQ(hsdig_close(vi), VI_SUCCESS);

  ViSession vi = 0;
  EXPECT_EQ(hsdig_InitWithOptions(const_cast<ViRsrc>("SIM::DIGITIZER0"), VI_FALSE, VI_FALSE,
                                  "DriverSetup=NoiseSeed:-1", &vi),
            HSDIG_ERROR_VALUE_OUT_OF_RANGE);
  EXPECT_EQ(vi, 0u);
  takeError(0);
}

// The instrument's own noise: half a code of the 14-bit ADC (1 V / 16384
// per code) and 20 uV RMS at the input, plus the rounding's code^2 / 12,
// make sqrt((0.5 code)^2 + (20 uV)^2 + code^2 / 12) = 40.5 uV RMS on a
// grounded input. A seed makes it reproducible; NOISE_FLOOR 0 removes it.
TEST(Noise, TheInstrumentHasAFloorThatCanBeTurnedOff) {
  constexpr ViInt32 kSamples = 65536;
  auto grounded = [&](ViSession vi) {
    EXPECT_EQ(hsdig_ConfigureHorizontalTiming(vi, 100e6, kSamples, 0.0, 1, VI_TRUE), VI_SUCCESS);
    EXPECT_EQ(hsdig_ConfigureVertical(vi, "0", 1.0, 0.0, HSDIG_VAL_GND, 1.0, VI_TRUE), VI_SUCCESS);
    std::vector<double> wfm(kSamples);
    hsdigWfmInfo info{};
    EXPECT_EQ(hsdig_Read(vi, "0", 5.0, kSamples, wfm.data(), &info), VI_SUCCESS);
    return wfm;
  };
  ViSession a = openSession("DriverSetup=NoiseSeed:5", "SIM::DIGITIZER0");
  ViSession b = openSession("DriverSetup=NoiseSeed:5", "SIM::DIGITIZER1");
  const std::vector<double> floor = grounded(a);
  EXPECT_EQ(floor, grounded(b)) << "the same seed, the same floor";
  double sum = 0, squares = 0;
  std::set<double> codes;
  for (double v : floor) {
    sum += v;
    squares += v * v;
    codes.insert(v);
  }
  const double mean = sum / kSamples;
  EXPECT_NEAR(mean, 0.0, 2e-6);
  EXPECT_NEAR(std::sqrt(squares / kSamples - mean * mean), 40.5e-6, 2e-6);
  EXPECT_GE(codes.size(), 5u) << "not one single code";

  ASSERT_EQ(hsdig_SetAttributeViReal64(a, "", HSDIG_ATTR_NOISE_FLOOR, 0.0), VI_SUCCESS);
  for (double v : grounded(a)) ASSERT_EQ(v, 0.0);
  for (ViSession vi : {a, b}) EXPECT_EQ(hsdig_close(vi), VI_SUCCESS);
}

}  // namespace
}  // namespace hsdig::test
