// Axis ticks for plots: round steps (1, 2 or 5 times a power of ten) and
// labels in a unit with an SI prefix (ns, us, ms, mV, MS/s), so that tick
// labels stay short whatever the scale.
#pragma once

#include <string>
#include <vector>

namespace hsdig::fetch {

// A prefix and the factor it stands for: a value v reads v / factor.
struct SiScale {
  double factor;
  const char* prefix;  // "n", "u", "m", "", "k", "M" or "G"
};

// The largest prefix from n to G whose factor is at most `magnitude`, so
// that the magnitude reads 1 to 999 in it; "" for 0 and for what is not a
// finite number, n below 1e-9, G from 1e9 up.
SiScale siScaleFor(double magnitude);

// A quantity in its unit with an SI prefix and at most six significant
// digits: siQuantity(1e8, "S/s") is "100 MS/s".
std::string siQuantity(double value, const char* unit);

struct Tick {
  double value;       // in the unit itself (seconds, volts)
  std::string label;  // in the axis's prefixed unit, without the unit
};

struct AxisTicks {
  std::string unit;  // the prefixed unit the labels read in ("us")
  std::vector<Tick> ticks;
};

// Ticks at every multiple of a round step within [low, high]: the smallest
// step of 1, 2 or 5 times a power of ten that gives at most `maxTicks` of
// them (at least 2 allowed). The prefix is chosen by
// the larger end's magnitude; every label has the decimals the step needs
// and no more. An empty or inverted range (or one that is not finite)
// gives no ticks.
AxisTicks axisTicks(double low, double high, const char* unit, int maxTicks);

}  // namespace hsdig::fetch
