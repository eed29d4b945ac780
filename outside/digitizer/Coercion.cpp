// What the hardware offers: the sample clock's rates, the vertical ranges
// and offsets of the front end, and what a 50 ohm input can take. Settings
// are coerced to an offered value (a rate or range at least as large as
// asked, so a signal still fits and is still sampled as often) and read
// back as coerced; a setting no offered value can hold is refused.
#include <cmath>
#include <cstdio>

#include "Values.h"

namespace hsdig::sim {

namespace {

// Every model's sample clock is a 1 GHz timebase divided by a whole number,
// from the model's fastest rate down to 1 kS/s.
constexpr double kTimebase = 1.0e9;
constexpr double kLargestDivisor = 1.0e6;

// Full-scale ranges at the input connector, in volts.
constexpr double kRanges[] = {0.05, 0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 50.0};
constexpr double kLargestAt50Ohm = 5.0;

std::string volts(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10g V", v);
  return text;
}

// The value of `id` on `channel` after the changes of this call: the
// pending change when there is one, else the current setting.
double settingAfter(const Digitizer& d, int channel, ViAttr id, const std::vector<Change>& pending) {
  for (const Change& c : pending) {
    if (c.id == id) {
      if (const auto* x = std::get_if<ViReal64>(&c.value)) return *x;
    }
  }
  return getReal64(d.vi, channel < 0 ? "" : channelName(channel).c_str(), id);
}

double coerceSampleRate(const Digitizer& d, double asked) {
  const double fewest = std::round(kTimebase / d.model.maxSampleRate);
  // The largest divisor whose rate is still at least the one asked for (a
  // rate a hair below an offered one is that one).
  double divisor = std::floor(kTimebase / asked * (1.0 + 1e-12));
  divisor = std::fmin(std::fmax(divisor, fewest), kLargestDivisor);
  return kTimebase / divisor;
}

}  // namespace

double offeredRange(double connectorVolts) {
  for (double r : kRanges) {
    if (r >= connectorVolts * (1.0 - 1e-12)) return r;
  }
  return 0;
}

double offsetLimit(double connectorRange) {
  if (connectorRange <= 1.0) return 1.0;
  if (connectorRange <= 10.0) return 10.0;
  return 25.0;
}

Value coerceValue(const Digitizer& d, int channel, const AttributeInfo& a, const Value& v,
                  const std::vector<Change>& pending) {
  const auto* x = std::get_if<ViReal64>(&v);
  if (!x) return v;
  const std::string name = std::string("HSDIG_ATTR_") + a.name;
  switch (a.id) {
    case HSDIG_ATTR_SAMPLE_RATE:
      return coerceSampleRate(d, *x);
    case HSDIG_ATTR_VERTICAL_RANGE: {
      const double probe = settingAfter(d, channel, HSDIG_ATTR_PROBE_ATTENUATION, pending);
      const bool fiftyOhm = settingAfter(d, channel, HSDIG_ATTR_INPUT_IMPEDANCE, pending) == 50.0;
      const double range = offeredRange(*x / probe);
      if (range == 0 || (fiftyOhm && range > kLargestAt50Ohm) || range * probe > a.max) {
        fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE,
             name + " = " + describeValue(v) + " is beyond the largest range of the " +
                 (fiftyOhm ? "50 ohm input (" + volts(kLargestAt50Ohm * probe) + ")"
                           : "input (" + volts(kRanges[std::size(kRanges) - 1] * probe) + ")") +
                 " at a probe attenuation of " + describeValue(Value{probe}) + ".");
      }
      return range * probe;
    }
    case HSDIG_ATTR_VERTICAL_OFFSET: {
      const double probe = settingAfter(d, channel, HSDIG_ATTR_PROBE_ATTENUATION, pending);
      const double range = settingAfter(d, channel, HSDIG_ATTR_VERTICAL_RANGE, pending);
      const double limit = offsetLimit(offeredRange(range / probe)) * probe;
      if (std::fabs(*x) > limit * (1.0 + 1e-12)) {
        fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE, name + " = " + describeValue(v) + " is beyond +/-" +
                                                 volts(limit) + ", the offset of the " +
                                                 volts(range) + " range.");
      }
      return v;
    }
    case HSDIG_ATTR_INPUT_IMPEDANCE: {
      const double probe = settingAfter(d, channel, HSDIG_ATTR_PROBE_ATTENUATION, pending);
      const double range = settingAfter(d, channel, HSDIG_ATTR_VERTICAL_RANGE, pending);
      if (*x == 50.0 && range / probe > kLargestAt50Ohm * (1.0 + 1e-12)) {
        fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE,
             name + " = 50 cannot take the " + volts(range) + " range; a 50 ohm input takes " +
                 volts(kLargestAt50Ohm * probe) + " at most. Choose a smaller range first.");
      }
      return v;
    }
    default:
      return v;
  }
}

}  // namespace hsdig::sim
