// Axis ticks and SI-prefixed quantities of the plot, against values worked
// out by hand.
#include "AxisTicks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace hsdig::fetch {
namespace {

struct TickCase {
  const char* name;
  double low, high;
  const char* unit;
  int maxTicks;
  const char* expectedUnit;
  std::vector<std::string> labels;
  std::vector<double> values;
};

// Each case's expected values were worked by hand. For 0 to 1e-5 s with at most 6 ticks, the ticks
// step by 2e-6 s and are labelled 0 to 10 in "us". A range whose ends fall between steps, such as
// 0.13 to 0.87 V, gets only the ticks inside it (0.2 to 0.8). The ±0.45 V sine yields 5 ticks
// although 6 are allowed.
TEST(AxisTicks, RoundStepsInPrefixedUnits) {
  const TickCase cases[] = {
      {"ten microseconds",
       0,
       1e-5,
       "s",
       6,
       "us",
       {"0", "2", "4", "6", "8", "10"},
       {0, 2e-6, 4e-6, 6e-6, 8e-6, 1e-5}},
      {"fifty nanoseconds",
       0,
       50e-9,
       "s",
       6,
       "ns",
       {"0", "10", "20", "30", "40", "50"},
       {0, 1e-8, 2e-8, 3e-8, 4e-8, 5e-8}},
      {"two and a half milliseconds",
       0,
       2.5e-3,
       "s",
       6,
       "ms",
       {"0.0", "0.5", "1.0", "1.5", "2.0", "2.5"},
       {0, 5e-4, 1e-3, 1.5e-3, 2e-3, 2.5e-3}},
      {"seconds", 0, 3, "s", 4, "s", {"0", "1", "2", "3"}, {0, 1, 2, 3}},
      {"a sine in volts",
       -0.45,
       0.45,
       "V",
       6,
       "mV",
       {"-400", "-200", "0", "200", "400"},
       {-0.4, -0.2, 0, 0.2, 0.4}},
      {"a record before its trigger",
       -5e-6,
       4.99e-6,
       "s",
       5,
       "us",
       {"-4", "-2", "0", "2", "4"},
       {-4e-6, -2e-6, 0, 2e-6, 4e-6}},
      {"ends between ticks",
       0.13,
       0.87,
       "V",
       5,
       "mV",
       {"200", "400", "600", "800"},
       {0.2, 0.4, 0.6, 0.8}},
  };
  for (const TickCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The labels are in the expected prefixed unit, while `value` stays in the base unit passed
    // in. That is why "2" in "us" must be near 2e-6.
    const AxisTicks axis = axisTicks(c.low, c.high, c.unit, c.maxTicks);
    EXPECT_EQ(axis.unit, c.expectedUnit);
    std::vector<std::string> labels;
    for (const Tick& tick : axis.ticks) labels.push_back(tick.label);
    EXPECT_EQ(labels, c.labels);
    ASSERT_EQ(axis.ticks.size(), c.values.size());
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      // The tolerance scales with the span, so the 1e-5 s case allows about 1e-17 s. The values
      // must match to rounding error, not merely round to the same label.
      EXPECT_NEAR(axis.ticks[i].value, c.values[i], 1e-12 * std::fabs(c.high - c.low));
    }
  }
}

// Equal ends, reversed ends, a NaN end and an infinite end each give an empty tick list rather
// than an error.
TEST(AxisTicks, NoTicksForARangeThatIsNotOne) {
  EXPECT_TRUE(axisTicks(1.0, 1.0, "V", 6).ticks.empty());
  EXPECT_TRUE(axisTicks(2.0, 1.0, "V", 6).ticks.empty());
  EXPECT_TRUE(axisTicks(0.0, NAN, "V", 6).ticks.empty());
  EXPECT_TRUE(axisTicks(-INFINITY, 1.0, "V", 6).ticks.empty());
}

TEST(AxisTicks, ZeroIsWrittenAsZero) {
  // -0.0 from a negative multiple of the step would read "-0".
  const AxisTicks axis = axisTicks(-1e-6, 1e-6, "s", 3);
  // With -1e-6 to 1e-6 s and 3 ticks, the step is 1e-6, so the labels are -1, 0 and 1 in "us".
  ASSERT_EQ(axis.ticks.size(), 3u);
  EXPECT_EQ(axis.ticks[1].label, "0");
  EXPECT_EQ(axis.ticks[0].label, "-1");
  EXPECT_EQ(axis.unit, "us");
}

// 1e9 / 6 is 166666666.67 S/s and must print as "166.667 MS/s", six significant digits.
// 999.9999999999 rounds to 1000 first and so takes the "k" prefix, giving "1 kS/s" rather than
// "1000 S/s".
TEST(SiQuantity, PrefixesAndSignificantDigits) {
  struct Case {
    double value;
    const char* unit;
    const char* expected;
  } const cases[] = {
      {1e8, "S/s", "100 MS/s"},
      {1e9 / 6, "S/s", "166.667 MS/s"},
      {125e6, "S/s", "125 MS/s"},
      {1000, "S/s", "1 kS/s"},
      {1e10, "S/s", "10 GS/s"},
      {2.5e-6, "s", "2.5 us"},
      {1e-9, "s", "1 ns"},
      {0.5e-9, "s", "0.5 ns"},
      {0.02, "V", "20 mV"},
      {-0.4, "V", "-400 mV"},
      {0, "V", "0 V"},
      {999.9999999999, "S/s", "1 kS/s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(siQuantity(c.value, c.unit), c.expected);
  }
}

}  // namespace
}  // namespace hsdig::fetch
