// Settings as the hardware offers them: the sample clock is a 1 GHz
// timebase divided by a whole number (down to the model's fastest rate),
// the front end has full-scale ranges of 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10,
// 20 and 50 V at the connector (5 V at most on a 50 ohm input), and the
// offset reaches +/-1 V up to the 1 V range, +/-10 V up to 10 V and
// +/-25 V above. Asked-for rates and ranges are rounded up to an offered
// one and read back so; what nothing offered can hold is refused and
// changes nothing.
#include "DigitizerTestSupport.h"

namespace hsdig::test {
namespace {

using CoercionTest = DigitizerTest;

TEST_F(CoercionTest, SampleRatesAreTheClockDividedByAWholeNumber) {
  struct Case {
    double asked, offered;
  };
  // The default model, HSD-4: at most 250 MS/s (1 GHz / 4).
  const Case cases[] = {{100e6, 100e6},      {300e6, 250e6}, {150e6, 1e9 / 6}, {240e6, 250e6},
                        {1e3, 1e3},          {99.9e6, 1e9 / 10}, {1.2e3, 1e9 / 833333}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    ASSERT_EQ(hsdig_ConfigureHorizontalTiming(vi, c.asked, 1000, 50.0, 1, VI_TRUE), VI_SUCCESS);
    EXPECT_DOUBLE_EQ(real(HSDIG_ATTR_SAMPLE_RATE), c.offered);
    ViReal64 rate = 0;
    ASSERT_EQ(hsdig_SampleRate(vi, &rate), VI_SUCCESS);
    EXPECT_EQ(rate, real(HSDIG_ATTR_SAMPLE_RATE)) << "SampleRate and SAMPLE_RATE agree";
  }
  ASSERT_EQ(hsdig_SetAttributeViReal64(vi, "", HSDIG_ATTR_SAMPLE_RATE, 70e6), VI_SUCCESS);
  EXPECT_DOUBLE_EQ(real(HSDIG_ATTR_SAMPLE_RATE), 1e9 / 14);

  // The 1 GS/s model divides by one.
  ViSession fast = openSession("DriverSetup=Model:HSD-1", "SIM::DIGITIZER1");
  ASSERT_EQ(hsdig_ConfigureHorizontalTiming(fast, 300e6, 1000, 50.0, 1, VI_TRUE), VI_SUCCESS);
  ViReal64 rate = 0;
  ASSERT_EQ(hsdig_SampleRate(fast, &rate), VI_SUCCESS);
  EXPECT_DOUBLE_EQ(rate, 1e9 / 3);
  EXPECT_EQ(hsdig_close(fast), VI_SUCCESS);
}

TEST_F(CoercionTest, RangesRoundUpToTheOfferedOnesAtTheConnector) {
  struct Case {
    double asked, probe, offered;
  };
  const Case cases[] = {{0.3, 1.0, 0.5},   {0.01, 1.0, 0.05}, {1.0, 1.0, 1.0},
                        {1.01, 1.0, 2.0},  {3.0, 10.0, 5.0},  {45.0, 1.0, 50.0},
                        {0.7, 0.1, 0.1 * 10.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    ASSERT_EQ(hsdig_ConfigureVertical(vi, "0", c.asked, 0.0, HSDIG_VAL_DC, c.probe, VI_TRUE),
              VI_SUCCESS);
    EXPECT_DOUBLE_EQ(real(HSDIG_ATTR_VERTICAL_RANGE, "0"), c.offered);
  }
  ASSERT_EQ(hsdig_ConfigureVertical(vi, "0", 2.0, 0.0, HSDIG_VAL_DC, 1.0, VI_TRUE), VI_SUCCESS);
  // Beyond 50 V at the connector: refused by a write and by a check alike.
  EXPECT_EQ(hsdig_SetAttributeViReal64(vi, "0", HSDIG_ATTR_VERTICAL_RANGE, 60.0),
            HSDIG_ERROR_VALUE_OUT_OF_RANGE);
  EXPECT_NE(takeError(vi).elaboration.find("largest range"), std::string::npos);
  EXPECT_EQ(hsdig_CheckAttributeViReal64(vi, "0", HSDIG_ATTR_VERTICAL_RANGE, 60.0),
            HSDIG_ERROR_VALUE_OUT_OF_RANGE);
  takeError(vi);
  EXPECT_EQ(real(HSDIG_ATTR_VERTICAL_RANGE, "0"), 2.0);
}

TEST_F(CoercionTest, OffsetLimitsDependOnTheRange) {
  struct Case {
    double range, offset;
    ViStatus status;
  };
  const Case cases[] = {{1.0, 1.0, VI_SUCCESS},
                        {1.0, -1.5, HSDIG_ERROR_VALUE_OUT_OF_RANGE},
                        {2.0, 1.5, VI_SUCCESS},
                        {10.0, -10.0, VI_SUCCESS},
                        {10.0, 10.5, HSDIG_ERROR_VALUE_OUT_OF_RANGE},
                        {20.0, 25.0, VI_SUCCESS},
                        {50.0, 26.0, HSDIG_ERROR_VALUE_OUT_OF_RANGE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.range << " V range, offset " << c.offset);
    EXPECT_EQ(hsdig_ConfigureVertical(vi, "1", c.range, c.offset, HSDIG_VAL_DC, 1.0, VI_TRUE),
              c.status);
    if (c.status == VI_SUCCESS) {
      EXPECT_EQ(real(HSDIG_ATTR_VERTICAL_OFFSET, "1"), c.offset);
    } else {
      EXPECT_NE(takeError(vi).elaboration.find("offset of the"), std::string::npos);
    }
  }
  // A refused call changes nothing, the range included.
  EXPECT_EQ(real(HSDIG_ATTR_VERTICAL_RANGE, "1"), 20.0);
  EXPECT_EQ(real(HSDIG_ATTR_VERTICAL_OFFSET, "1"), 25.0);
  // The limit follows the probe: x10 makes the 1 V range +/-10 V at the tip.
  EXPECT_EQ(hsdig_ConfigureVertical(vi, "1", 10.0, 9.0, HSDIG_VAL_DC, 10.0, VI_TRUE), VI_SUCCESS);
}

TEST_F(CoercionTest, AFiftyOhmInputRefusesRangesItCannotTake) {
  ASSERT_EQ(hsdig_ConfigureVertical(vi, "0", 10.0, 0.0, HSDIG_VAL_DC, 1.0, VI_TRUE), VI_SUCCESS);
  EXPECT_EQ(hsdig_ConfigureChanCharacteristics(vi, "0", 50.0, 0.0),
            HSDIG_ERROR_VALUE_OUT_OF_RANGE);
  EXPECT_NE(takeError(vi).elaboration.find("50 ohm"), std::string::npos);
  EXPECT_EQ(real(HSDIG_ATTR_INPUT_IMPEDANCE, "0"), 1e6);

  ASSERT_EQ(hsdig_ConfigureVertical(vi, "0", 5.0, 0.0, HSDIG_VAL_DC, 1.0, VI_TRUE), VI_SUCCESS);
  ASSERT_EQ(hsdig_ConfigureChanCharacteristics(vi, "0", 50.0, 0.0), VI_SUCCESS);
  EXPECT_EQ(hsdig_SetAttributeViReal64(vi, "0", HSDIG_ATTR_VERTICAL_RANGE, 8.0),
            HSDIG_ERROR_VALUE_OUT_OF_RANGE);
  takeError(vi);
  EXPECT_EQ(real(HSDIG_ATTR_VERTICAL_RANGE, "0"), 5.0);
  // Through a x10 probe the same input takes 50 V at the tip.
  EXPECT_EQ(hsdig_ConfigureVertical(vi, "0", 50.0, 0.0, HSDIG_VAL_DC, 10.0, VI_TRUE), VI_SUCCESS);
  // Other channels keep their 1 MOhm input and its ranges.
  EXPECT_EQ(hsdig_SetAttributeViReal64(vi, "1", HSDIG_ATTR_VERTICAL_RANGE, 20.0), VI_SUCCESS);
}

}  // namespace
}  // namespace hsdig::test
