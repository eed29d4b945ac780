// The front end is a first-order low-pass at the channel's bandwidth, in
// time as in the response GetFrequencyResponse reports: a sine comes out
// with gain 1 / sqrt(1 + (f/bw)^2) and phase -atan(f/bw), and an edge
// rises from 10 % to 90 % in ln(9) / (2 pi bw), 0.35 / bw.
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "DigitizerTestSupport.h"

namespace hsdig::test {
namespace {

class FrontEndTest : public DigitizerTest {
 protected:
  void SetUp() override {
    DigitizerTest::SetUp();
    ASSERT_EQ(hsdig_SetAttributeViReal64(vi, "", HSDIG_ATTR_NOISE_FLOOR, 0.0), VI_SUCCESS);
  }
  double measure(ViInt32 function) {
    ViReal64 v = 0;
    EXPECT_EQ(hsdig_ReadMeasurement(vi, "0", 5.0, function, &v), VI_SUCCESS)
        << takeError(vi).elaboration;
    return v;
  }
};

// 50 MHz at 250 MS/s: 1000 samples hold 200 whole periods, so one DFT bin
// gives amplitude and phase. On the HSD-4 (100 MHz) the gain is
// 1 / sqrt(1.25) and the phase -26.565 degrees; limited to 20 MHz,
// 1 / sqrt(7.25) and -68.199 degrees, 41.634 degrees behind.
TEST_F(FrontEndTest, ASineLeavesAttenuatedAndDelayedAsReported) {
  horizontal(250e6, 1000);
  for (const char* c : {"0", "1"}) {
    ASSERT_EQ(hsdig_SetAttributeViReal64(vi, c, HSDIG_ATTR_SIGNAL_FREQUENCY, 50e6), VI_SUCCESS);
  }
  ASSERT_EQ(hsdig_ConfigureChanCharacteristics(vi, "1", 1e6, 20e6), VI_SUCCESS);
  std::vector<double> wfm(2000);
  std::vector<hsdigWfmInfo> info(2);
  ASSERT_EQ(hsdig_Read(vi, "0,1", 5.0, 1000, wfm.data(), info.data()), VI_SUCCESS);
  std::complex<double> bin[2];
  for (int c = 0; c < 2; ++c) {
    for (int k = 0; k < 1000; ++k) {
      bin[c] += wfm[static_cast<size_t>(c * 1000 + k)] *
                std::polar(1.0, -2 * std::numbers::pi * 50e6 * k / 250e6);
    }
    bin[c] *= 2.0 / 1000;
  }
  EXPECT_NEAR(std::abs(bin[0]), 0.4 / std::sqrt(1.25), 0.001);
  EXPECT_NEAR(std::abs(bin[1]), 0.4 / std::sqrt(7.25), 0.001);
  EXPECT_NEAR(std::arg(bin[1] / bin[0]) * 180 / std::numbers::pi, -41.634, 0.1);

  std::vector<double> f(101), amplitude(101), phase(101);
  ViInt32 n = 0;
  ASSERT_EQ(
      hsdig_GetFrequencyResponse(vi, "0", 101, f.data(), amplitude.data(), phase.data(), &n),
      VI_SUCCESS);
  EXPECT_EQ(f[25], 50e6);
  EXPECT_NEAR(phase[25], -26.565, 0.001);
  EXPECT_NEAR(amplitude[25], -0.969, 0.001) << "10 log10(1.25) dB down";
}

// A 100 kHz square at 250 MS/s through 10 MHz and 5 MHz: 10-90 % in
// ln(9) / (2 pi bw) = 34.97 ns and 69.93 ns, rising and falling alike. The
// half period (1250 samples) is long beside an edge (under 20 samples), so
// the edges barely move the high and low levels the times are taken from.
TEST_F(FrontEndTest, EdgesRiseWithTheBandwidth) {
  horizontal(250e6, 10000);
  ASSERT_EQ(hsdig_SetAttributeViInt32(vi, "0", HSDIG_ATTR_SIGNAL_SHAPE, HSDIG_VAL_SHAPE_SQUARE),
            VI_SUCCESS);
  ASSERT_EQ(hsdig_SetAttributeViReal64(vi, "0", HSDIG_ATTR_SIGNAL_FREQUENCY, 100e3), VI_SUCCESS);
  struct Case {
    double bandwidth, expected;
  };
  for (const Case& c : {Case{10e6, 34.97e-9}, Case{5e6, 69.93e-9}}) {
    SCOPED_TRACE(c.bandwidth);
    ASSERT_EQ(hsdig_ConfigureChanCharacteristics(vi, "0", 1e6, c.bandwidth), VI_SUCCESS);
    EXPECT_NEAR(measure(HSDIG_MEAS_RISE_TIME), c.expected, 0.02 * c.expected);
    EXPECT_NEAR(measure(HSDIG_MEAS_FALL_TIME), c.expected, 0.02 * c.expected);
    EXPECT_NEAR(measure(HSDIG_MEAS_VOLTAGE_HIGH), 0.4, 0.001);
  }
}

}  // namespace
}  // namespace hsdig::test
