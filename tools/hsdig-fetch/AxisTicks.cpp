#include "AxisTicks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hsdig::fetch {

namespace {

constexpr SiScale kScales[] = {{1e-9, "n"}, {1e-6, "u"}, {1e-3, "m"}, {1.0, ""},
                               {1e3, "k"},  {1e6, "M"},  {1e9, "G"}};

// Multiples of `step` within [low, high]: the first and the last, as whole
// numbers of steps. A bound a rounding error away from a multiple counts as
// on it.
struct Multiples {
  double first, last;
};
Multiples multiplesWithin(double low, double high, double step) {
  return {std::ceil(low / step - 1e-9), std::floor(high / step + 1e-9)};
}

// The smallest round step (1, 2 or 5 times a power of ten) that puts at
// most `maxTicks` ticks within [low, high].
double roundStep(double low, double high, int maxTicks) {
  double power = std::pow(10.0, std::floor(std::log10((high - low) / maxTicks)));
  for (;; power *= 10) {
    for (double m : {1.0, 2.0, 5.0}) {
      const Multiples k = multiplesWithin(low, high, m * power);
      if (k.last - k.first + 1 <= maxTicks) return m * power;
    }
  }
}

}  // namespace

SiScale siScaleFor(double magnitude) {
  magnitude = std::fabs(magnitude);
  if (!(magnitude > 0) || !std::isfinite(magnitude)) return {1.0, ""};
  SiScale chosen = kScales[0];
  for (const SiScale& scale : kScales) {
    // A little below the factor still counts as reaching it: 999.9999999 ms
    // computed from a rounding step reads 1 s, not 1000 ms.
    if (magnitude >= scale.factor * (1 - 1e-9)) chosen = scale;
  }
  return chosen;
}

std::string siQuantity(double value, const char* unit) {
  const SiScale scale = siScaleFor(value);
  char text[64];
  std::snprintf(text, sizeof text, "%.6g %s%s", value / scale.factor, scale.prefix, unit);
  return text;
}

AxisTicks axisTicks(double low, double high, const char* unit, int maxTicks) {
  AxisTicks axis;
  const SiScale scale = siScaleFor(std::max(std::fabs(low), std::fabs(high)));
  axis.unit = std::string(scale.prefix) + unit;
  if (!std::isfinite(low) || !std::isfinite(high) || !(high > low)) return axis;
  const double step = roundStep(low, high, std::max(maxTicks, 2));
  // Decimals the step needs in the prefixed unit: 0.5 ms needs one, 2 us none.
  const int decimals =
      std::max(0, static_cast<int>(std::ceil(-std::log10(step / scale.factor) - 1e-9)));
  const Multiples multiples = multiplesWithin(low, high, step);
  for (double k = multiples.first; k <= multiples.last; k += 1) {
    // Whole multiples of the step, so that zero is exactly zero and no
    // rounding error builds up from tick to tick.
    const double value = k * step;
    char label[64];
    std::snprintf(label, sizeof label, "%.*f", decimals, k == 0 ? 0.0 : value / scale.factor);
    axis.ticks.push_back({value, label});
  }
  return axis;
}

}  // namespace hsdig::fetch
