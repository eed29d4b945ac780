// Scalar and array measurements of known signals, statistics and
// processing steps.
#include <cmath>
#include <numbers>

#include "DigitizerTestSupport.h"

namespace hsdig::test {
namespace {

class MeasurementTest : public DigitizerTest {
 protected:
  void SetUp() override {
    DigitizerTest::SetUp();
    // 1 MHz sine of 0.4 V peak (0.8 V peak to peak), 100 MS/s, 10 periods.
    horizontal(100e6, 1000);
    ASSERT_EQ(hsdig_InitiateAcquisition(vi), VI_SUCCESS);
  }
  double measure(ViInt32 function, const char* channel = "0") {
    ViReal64 v = 0;
    EXPECT_EQ(hsdig_FetchMeasurement(vi, channel, 5.0, function, &v), VI_SUCCESS)
        << takeError(vi).elaboration;
    return v;
  }
};

TEST_F(MeasurementTest, ASineMeasuresAsExpected) {
  const double amplitude = 0.4, period = 1e-6;
  struct Case {
    const char* name;
    ViInt32 function;
    double expected, tolerance;
  };
  const Case cases[] = {
      {"peak to peak", HSDIG_MEAS_VOLTAGE_PEAK_TO_PEAK, 2 * amplitude, 0.002},
      {"maximum", HSDIG_MEAS_VOLTAGE_MAX, amplitude, 0.001},
      {"minimum", HSDIG_MEAS_VOLTAGE_MIN, -amplitude, 0.001},
      // No level dominates a sine: high and low are its peaks.
      {"high", HSDIG_MEAS_VOLTAGE_HIGH, amplitude, 0.001},
      {"low", HSDIG_MEAS_VOLTAGE_LOW, -amplitude, 0.001},
      {"mean", HSDIG_MEAS_VOLTAGE_AVERAGE, 0.0, 0.001},
      {"RMS", HSDIG_MEAS_VOLTAGE_RMS, amplitude / std::numbers::sqrt2, 0.001},
      {"frequency", HSDIG_MEAS_FREQUENCY, 1e6, 1e6 * 0.001},
      {"period", HSDIG_MEAS_PERIOD, period, period * 0.001},
      // 10 % to 90 % of a sine: (asin(0.8) - asin(-0.8)) / (2 pi) periods.
      {"rise time", HSDIG_MEAS_RISE_TIME, std::asin(0.8) / std::numbers::pi * period,
       0.01 * period},
      {"fall time", HSDIG_MEAS_FALL_TIME, std::asin(0.8) / std::numbers::pi * period,
       0.01 * period},
      {"positive width", HSDIG_MEAS_WIDTH_POS, period / 2, 0.01 * period},
      {"duty cycle", HSDIG_MEAS_DUTY_CYCLE_POS, 50.0, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(measure(c.function), c.expected, c.tolerance);
  }
  EXPECT_NEAR(measure(HSDIG_MEAS_FREQUENCY, "1"), 2e6, 2e3) << "channel 1 runs at 2 MHz";
}

// An edge that jumps within one sample interval is timed in that interval:
// linear interpolation between the last sample before and the first after
// the jump puts 10 % and 90 % of the step 0.8 of a sample apart, 80 ns at
// 10 MS/s. A sawtooth rises over its whole period (10 us at 100 kHz), 10 %
// to 90 % in 0.8 of it, and falls in one sample. Channel 1's 100 kHz sine
// triggers on its rising zero at the first sample; channel 0's edges, 1.8
// degrees (50 ns) later, fall halfway between samples, so the front end's
// own 3.5 ns rise has ended long before the next one.
TEST_F(MeasurementTest, EdgesFasterThanASampleAreTimedWithinIt) {
  const double sample = 1e-7, period = 1e-5;
  horizontal(10e6, 1000);
  for (const char* c : {"0", "1"}) {
    ASSERT_EQ(hsdig_SetAttributeViReal64(vi, c, HSDIG_ATTR_SIGNAL_FREQUENCY, 100e3), VI_SUCCESS);
  }
  ASSERT_EQ(hsdig_SetAttributeViReal64(vi, "0", HSDIG_ATTR_SIGNAL_PHASE, -1.8), VI_SUCCESS);
  ASSERT_EQ(hsdig_ConfigureTriggerEdge(vi, "1", 0.0, HSDIG_VAL_POSITIVE, 1, 0, 0), VI_SUCCESS);
  struct Case {
    const char* name;
    ViInt32 shape, function;
    double expected, tolerance;
  };
  const Case cases[] = {
      {"square rise", HSDIG_VAL_SHAPE_SQUARE, HSDIG_MEAS_RISE_TIME, 0.8 * sample, 0.01 * sample},
      {"square fall", HSDIG_VAL_SHAPE_SQUARE, HSDIG_MEAS_FALL_TIME, 0.8 * sample, 0.01 * sample},
      // The sampled extremes fall short of the peaks by up to one sample's
      // rise, 1 % of the period.
      {"sawtooth rise", HSDIG_VAL_SHAPE_SAWTOOTH, HSDIG_MEAS_RISE_TIME, 0.8 * period,
       0.01 * period},
      {"sawtooth fall", HSDIG_VAL_SHAPE_SAWTOOTH, HSDIG_MEAS_FALL_TIME, 0.8 * sample,
       0.01 * sample},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(hsdig_SetAttributeViInt32(vi, "0", HSDIG_ATTR_SIGNAL_SHAPE, c.shape), VI_SUCCESS);
    ASSERT_EQ(hsdig_InitiateAcquisition(vi), VI_SUCCESS);
    EXPECT_NEAR(measure(c.function), c.expected, c.tolerance);
  }
}

TEST_F(MeasurementTest, ASquareWaveHasFlatHighAndLow) {
  ASSERT_EQ(hsdig_SetAttributeViInt32(vi, "0", HSDIG_ATTR_SIGNAL_SHAPE, HSDIG_VAL_SHAPE_SQUARE),
            VI_SUCCESS);
  ASSERT_EQ(hsdig_SetAttributeViReal64(vi, "0", HSDIG_ATTR_SIGNAL_DUTY_CYCLE, 25.0), VI_SUCCESS);
  ASSERT_EQ(hsdig_SetAttributeViReal64(vi, "0", HSDIG_ATTR_SIGNAL_OFFSET, 0.1), VI_SUCCESS);
  ASSERT_EQ(hsdig_InitiateAcquisition(vi), VI_SUCCESS);
  EXPECT_NEAR(measure(HSDIG_MEAS_VOLTAGE_HIGH), 0.5, 0.01);
  EXPECT_NEAR(measure(HSDIG_MEAS_VOLTAGE_LOW), -0.3, 0.01);
  EXPECT_NEAR(measure(HSDIG_MEAS_AMPLITUDE), 0.8, 0.01);
  EXPECT_NEAR(measure(HSDIG_MEAS_DUTY_CYCLE_POS), 25.0, 1.0);
  EXPECT_NEAR(measure(HSDIG_MEAS_FREQUENCY), 1e6, 1e3);
}

// The levels of a square are where it dwells, whatever the noise on them:
// 0.1 V +- 0.4 V reads high 0.5 V, low -0.3 V and amplitude 0.8 V with noise
// up to a tenth of the amplitude. 2500 samples on the high level average
// 80 mV of noise to under 2 mV; without noise the levels are exact codes
// (one code of the 2 V range is 2 / 16384 V).
TEST_F(MeasurementTest, SquareLevelsStayPutUnderNoise) {
  // 100 kHz at 10 MS/s, the edges halfway between samples (as in
  // EdgesFasterThanASampleAreTimedWithinIt): the front end's 3.5 ns edges
  // settle within a sample, so every sample sits on a level.
  horizontal(10e6, 10000);
  for (const char* c : {"0", "1"}) {
    ASSERT_EQ(hsdig_SetAttributeViReal64(vi, c, HSDIG_ATTR_SIGNAL_FREQUENCY, 100e3), VI_SUCCESS);
  }
  ASSERT_EQ(hsdig_SetAttributeViReal64(vi, "0", HSDIG_ATTR_SIGNAL_PHASE, -1.8), VI_SUCCESS);
  ASSERT_EQ(hsdig_ConfigureTriggerEdge(vi, "1", 0.0, HSDIG_VAL_POSITIVE, 1, 0, 0), VI_SUCCESS);
  ASSERT_EQ(hsdig_ConfigureVertical(vi, "0", 2.0, 0.0, HSDIG_VAL_DC, 1.0, VI_TRUE), VI_SUCCESS);
  ASSERT_EQ(hsdig_SetAttributeViInt32(vi, "0", HSDIG_ATTR_SIGNAL_SHAPE, HSDIG_VAL_SHAPE_SQUARE),
            VI_SUCCESS);
  ASSERT_EQ(hsdig_SetAttributeViReal64(vi, "0", HSDIG_ATTR_SIGNAL_DUTY_CYCLE, 25.0), VI_SUCCESS);
  ASSERT_EQ(hsdig_SetAttributeViReal64(vi, "0", HSDIG_ATTR_SIGNAL_OFFSET, 0.1), VI_SUCCESS);
  const double code = 2.0 / 16384;
  struct Case {
    const char* name;
    double noise, tolerance;
  };
  const Case cases[] = {
      {"no noise", 0.0, code},    {"10 mV RMS", 0.01, 0.001}, {"20 mV RMS", 0.02, 0.002},
      {"40 mV RMS", 0.04, 0.004}, {"80 mV RMS", 0.08, 0.008},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(hsdig_SetAttributeViReal64(vi, "0", HSDIG_ATTR_SIGNAL_NOISE, c.noise), VI_SUCCESS);
    ASSERT_EQ(hsdig_InitiateAcquisition(vi), VI_SUCCESS);
    EXPECT_NEAR(measure(HSDIG_MEAS_VOLTAGE_HIGH), 0.5, c.tolerance);
    EXPECT_NEAR(measure(HSDIG_MEAS_VOLTAGE_LOW), -0.3, c.tolerance);
    EXPECT_NEAR(measure(HSDIG_MEAS_AMPLITUDE), 0.8, c.tolerance);
  }
}

TEST_F(MeasurementTest, StatisticsCountEachAcquisitionOnce) {
  ASSERT_EQ(hsdig_SetAttributeViReal64(vi, "0", HSDIG_ATTR_SIGNAL_NOISE, 0.02), VI_SUCCESS);
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(hsdig_InitiateAcquisition(vi), VI_SUCCESS);
    measure(HSDIG_MEAS_VOLTAGE_MAX);
    measure(HSDIG_MEAS_VOLTAGE_MAX);  // the same acquisition again
  }
  ViReal64 result = 0, mean = 0, stdev = 0, min = 0, max = 0;
  ViInt32 count = 0;
  ASSERT_EQ(hsdig_FetchMeasurementStats(vi, "0", 5.0, HSDIG_MEAS_VOLTAGE_MAX, &result, &mean,
                                        &stdev, &min, &max, &count),
            VI_SUCCESS);
  EXPECT_EQ(count, 4);
  EXPECT_LE(min, mean);
  EXPECT_LE(mean, max);
  EXPECT_LT(min, max) << "noise makes the maxima differ";
  EXPECT_GT(stdev, 0.0);
  EXPECT_NEAR(mean, 0.4 + 2.5 * 0.02, 0.06);
  ASSERT_EQ(hsdig_ClearWaveformMeasurementStats(vi, "0", HSDIG_MEAS_ALL_MEASUREMENTS), VI_SUCCESS);
  ASSERT_EQ(hsdig_FetchMeasurementStats(vi, "0", 5.0, HSDIG_MEAS_VOLTAGE_MAX, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, &count),
            VI_SUCCESS);
  EXPECT_EQ(count, 1);
}

TEST_F(MeasurementTest, ArrayMeasurementsAndProcessing) {
  ViInt32 size = 0;
  ASSERT_EQ(hsdig_ActualMeasWfmSize(vi, HSDIG_MEAS_FFT_AMP_SPECTRUM_VOLTS_RMS, &size), VI_SUCCESS);
  ASSERT_EQ(size, 513) << "1000 samples padded to 1024";
  std::vector<double> spectrum(static_cast<size_t>(size));
  hsdigWfmInfo info{};
  ASSERT_EQ(hsdig_FetchArrayMeasurement(vi, "0", 5.0, HSDIG_MEAS_FFT_AMP_SPECTRUM_VOLTS_RMS, -1,
                                        spectrum.data(), &info),
            VI_SUCCESS);
  EXPECT_EQ(info.actualSamples, size);
  EXPECT_DOUBLE_EQ(info.xIncrement, 100e6 / 1024);
  size_t peak = std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin();
  EXPECT_NEAR(peak * info.xIncrement, 1e6, info.xIncrement);
  // 1 MHz lies between bins, so leakage spreads some of its power.
  EXPECT_NEAR(spectrum[peak], 0.4 / std::numbers::sqrt2, 0.1);

  std::vector<double> negated(1000);
  ASSERT_EQ(hsdig_ActualMeasWfmSize(vi, HSDIG_MEAS_ARRAY_NEGATE, &size), VI_SUCCESS);
  ASSERT_EQ(size, 1000);
  ASSERT_EQ(hsdig_FetchArrayMeasurement(vi, "0", 5.0, HSDIG_MEAS_ARRAY_NEGATE, 1000, negated.data(),
                                        &info),
            VI_SUCCESS);
  std::vector<double> wfm(1000);
  ASSERT_EQ(hsdig_Fetch(vi, "0", 5.0, 1000, wfm.data(), &info), VI_SUCCESS);
  for (int k = 0; k < 1000; ++k)
    ASSERT_EQ(negated[static_cast<size_t>(k)], -wfm[static_cast<size_t>(k)]);

  // A processing step changes what scalar measurements see, not the data.
  ASSERT_EQ(hsdig_AddWaveformProcessing(vi, "0", HSDIG_MEAS_ARRAY_SQUARE), VI_SUCCESS);
  EXPECT_NEAR(measure(HSDIG_MEAS_VOLTAGE_AVERAGE), 0.08, 0.001)
      << "mean of the squared sine: A^2 / 2";
  ASSERT_EQ(hsdig_ClearWaveformProcessing(vi, "0"), VI_SUCCESS);
  EXPECT_NEAR(measure(HSDIG_MEAS_VOLTAGE_AVERAGE), 0.0, 0.001);
}

TEST_F(MeasurementTest, ScalarMeasurementsNeedOneWaveform) {
  ViReal64 v = 0;
  EXPECT_EQ(hsdig_FetchMeasurement(vi, "0,1", 5.0, HSDIG_MEAS_VOLTAGE_MAX, &v),
            HSDIG_ERROR_TOO_MANY_WAVEFORMS);
  EXPECT_EQ(takeError(vi).primary, HSDIG_ERROR_TOO_MANY_WAVEFORMS);
  // A noise-free DC level has no frequency.
  ASSERT_EQ(hsdig_SetAttributeViReal64(vi, "", HSDIG_ATTR_NOISE_FLOOR, 0.0), VI_SUCCESS);
  ASSERT_EQ(hsdig_SetAttributeViInt32(vi, "0", HSDIG_ATTR_SIGNAL_SHAPE, HSDIG_VAL_SHAPE_DC),
            VI_SUCCESS);
  ASSERT_EQ(hsdig_InitiateAcquisition(vi), VI_SUCCESS);
  EXPECT_EQ(hsdig_FetchMeasurement(vi, "0", 5.0, HSDIG_MEAS_FREQUENCY, &v),
            HSDIG_ERROR_MEASUREMENT);
  EXPECT_EQ(takeError(vi).primary, HSDIG_ERROR_MEASUREMENT);
  EXPECT_EQ(hsdig_ReadMeasurement(vi, "0", 5.0, HSDIG_MEAS_VOLTAGE_AVERAGE, &v), VI_SUCCESS);
}

}  // namespace
}  // namespace hsdig::test
