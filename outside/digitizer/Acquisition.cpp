// The acquisition state machine and the signal generator.
//
// States: Idle -> (Commit) Committed -> (InitiateAcquisition) Acquiring ->
// (the trigger and the records' time) Complete. Abort returns to Committed;
// Uncommit and reset to Idle. A completed acquisition stays readable until
// the next one completes; CachedFetch reads it.
//
// The acquisition memory holds 16-bit codes (volts = code x range / 65536 +
// offset) and is filled per channel, the first time a channel's data of a
// complete acquisition is needed, so every fetch format is a conversion of
// the same codes and channels nobody reads cost nothing.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <numbers>
#include <thread>

#include "Digitizer.h"

namespace hsdig::sim {

namespace {

double fraction(double x) {
  return x - std::floor(x);
}

double shapeAt(ViInt32 shape, double p, double duty) {
  switch (shape) {
    case HSDIG_VAL_SHAPE_SINE:
      return std::sin(2 * std::numbers::pi * p);
    case HSDIG_VAL_SHAPE_SQUARE:
      return p < duty / 100.0 ? 1.0 : -1.0;
    case HSDIG_VAL_SHAPE_TRIANGLE:
      return p < 0.5 ? -1.0 + 4.0 * p : 3.0 - 4.0 * p;
    case HSDIG_VAL_SHAPE_SAWTOOTH:
      return -1.0 + 2.0 * p;
    default:
      return 0.0;
  }
}

// Amplitude and DC part of a channel's signal at the probe tip, after
// coupling and probe, before the front end's low-pass.
struct Levels {
  double ac = 0, dc = 0;
};
Levels levelsOf(const ChannelSetup& c) {
  Levels l;
  if (c.coupling == HSDIG_VAL_GND) return l;
  l.ac = c.shape == HSDIG_VAL_SHAPE_DC ? 0.0 : c.attenuation * c.amplitude;
  l.dc = c.coupling == HSDIG_VAL_DC ? c.attenuation * c.signalOffset : 0.0;
  return l;
}

// The front end: a first-order low-pass at the channel's bandwidth, the
// response that GetFrequencyResponse reports (gain 1 / sqrt(1 + (f/bw)^2),
// phase -atan(f/bw)), applied in time. A sine passes attenuated and
// delayed; the piecewise-linear shapes (square, triangle, sawtooth) pass
// through the exact solution of the filter's equation between their
// corners, so an edge rises with the time constant 1 / (2 pi bw) (10-90 %
// in 0.35 / bw) wherever it falls between samples. Times are in cycles of
// the signal; the state is the filter's output in units of the shape.
class FrontEnd {
 public:
  FrontEnd(const ChannelSetup& c)
      : shape_(c.shape),
        duty_(c.duty / 100.0),
        tau_(c.bandwidth > 0 && c.frequency > 0 ? c.frequency / (2 * std::numbers::pi * c.bandwidth)
                                                : 0.0) {}

  // Gain and delay (cycles) of a sine.
  double sineGain() const {
    return 1.0 / std::sqrt(1.0 + 4 * std::numbers::pi * std::numbers::pi * tau_ * tau_);
  }
  double sineDelay() const {
    return std::atan(2 * std::numbers::pi * tau_) / (2 * std::numbers::pi);
  }

  // The steady-state output at input phase p in [0, 1).
  double settledAt(double p) const {
    if (tau_ == 0) return shapeAt(shape_, p, duty_ * 100.0);
    // Over one whole period the output maps y to E y + c; the steady state
    // is its fixed point c / (1 - E).
    double y = 0, q = 0;
    advance(y, q, 1.0, -1.0);
    const double settled = y / -std::expm1(-1.0 / tau_);
    y = settled;
    q = 0;
    if (p > 0) advance(y, q, p, -1.0);
    return y;
  }

  // Moves the output y and the phase q on by `cycles`; `step` and `decay`
  // cache exp(-step / tau) for the common span.
  void advance(double& y, double& q, double cycles, double step, double decay = 0) const {
    if (tau_ == 0) {
      q = fraction(q + cycles);
      y = shapeAt(shape_, q, duty_ * 100.0);
      return;
    }
    double left = cycles;
    while (left > 0) {
      const double corner = nextCorner(q);
      const double span = std::min(left, corner - q);
      // On [q, q + span] the input is a + b s; the exact solution of
      // tau y' = x - y from y there.
      const double a = pieceStart(q), b = slope(q);
      const double e = span == step ? decay : std::exp(-span / tau_);
      y = a + b * span - b * tau_ + (y - a + b * tau_) * e;
      q += span;
      if (q >= 1.0) q -= 1.0;
      left -= span;
      if (span <= 0) break;
    }
  }
  double tau() const { return tau_; }

 private:
  // The input just after phase q (continuous from the right) and its slope
  // per cycle.
  double pieceStart(double q) const {
    switch (shape_) {
      case HSDIG_VAL_SHAPE_SQUARE:
        return q < duty_ ? 1.0 : -1.0;
      case HSDIG_VAL_SHAPE_TRIANGLE:
        return q < 0.5 ? -1.0 + 4.0 * q : 3.0 - 4.0 * q;
      case HSDIG_VAL_SHAPE_SAWTOOTH:
        return -1.0 + 2.0 * q;
      default:
        return 0.0;
    }
  }
  double slope(double q) const {
    switch (shape_) {
      case HSDIG_VAL_SHAPE_TRIANGLE:
        return q < 0.5 ? 4.0 : -4.0;
      case HSDIG_VAL_SHAPE_SAWTOOTH:
        return 2.0;
      default:
        return 0.0;
    }
  }
  // The first corner of the shape after q, at most 1 (the period's end).
  double nextCorner(double q) const {
    if (shape_ == HSDIG_VAL_SHAPE_SQUARE && q < duty_) return duty_;
    if (shape_ == HSDIG_VAL_SHAPE_TRIANGLE && q < 0.5) return 0.5;
    return 1.0;
  }

  ViInt32 shape_;
  double duty_;
  double tau_;  // time constant in cycles of the signal
};

// A small deterministic generator (xorshift64*) for noise.
struct Noise {
  std::uint64_t s;
  explicit Noise(std::uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {
    if (s == 0) s = 1;
  }
  std::uint64_t bits() {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return s * 0x2545F4914F6CDD1Dull;
  }
  double uniform() { return static_cast<double>(bits() >> 11) * 0x1.0p-53; }
};

// 65536 normal deviates (unit variance), made once.
const std::vector<float>& noiseTable() {
  static const std::vector<float> table = [] {
    std::vector<float> t(65536);
    Noise n(12345);
    for (size_t i = 0; i < t.size(); i += 2) {
      // Box-Muller: two deviates from two uniforms.
      const double u = std::max(n.uniform(), 1e-300), v = n.uniform();
      const double r = std::sqrt(-2.0 * std::log(u));
      t[i] = static_cast<float>(r * std::cos(2 * std::numbers::pi * v));
      t[i + 1] = static_cast<float>(r * std::sin(2 * std::numbers::pi * v));
    }
    return t;
  }();
  return table;
}

// A bijective 64-bit mix (the splitmix64 finaliser): keys that differ in any
// bit give unrelated seeds.
std::uint64_t mix(std::uint64_t x) {
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// The inner loops of sample making, each simple enough for the vectorizer,
// built twice: for the processors of the last decade (256-bit vectors,
// fused multiply-add) and for any x86-64; the loader picks one at start.
#if defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__) && \
    !defined(__SANITIZE_THREAD__)
#define HSDIG_SAMPLE_KERNEL __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define HSDIG_SAMPLE_KERNEL
#endif

// Blocks hold values in single precision: a code of the ADC is at most
// 2^15 in size, so a float keeps its value to 1/256 of a code, far below
// the rounding to the code that follows, and twice as many of them fit a
// vector as doubles.

// out[k] = s0 cos(k w) + c0 sin(k w) from the tables of a SineBasis.
HSDIG_SAMPLE_KERNEL
void sineBlock(float* __restrict out, std::int32_t count, float s0, float c0,
               const float* __restrict cosine, const float* __restrict sine) {
  for (std::int32_t k = 0; k < count; ++k) out[k] = s0 * cosine[k] + c0 * sine[k];
}

// The generator behind the noise: eight independent xorshift32 lanes, each
// output multiplied by an odd constant to stir its low bits, and each giving
// two 16-bit picks. Eight lanes side by side are one vector step, and a lane
// repeats only after 2^32 - 1 steps (2^36 picks together), far beyond the
// largest record.
constexpr int kNoiseLanes = 8;
constexpr std::int32_t kPicksPerStep = 2 * kNoiseLanes;

// Fills picks[0 .. steps * kPicksPerStep) with indices into the deviates
// table and moves the lanes on. The lanes are one vector of the compiler's
// vector extension, so the step is vector code whatever the loop around it.
using NoiseLanes = std::uint32_t __attribute__((vector_size(4 * kNoiseLanes)));

HSDIG_SAMPLE_KERNEL
void drawPicks(std::uint32_t* __restrict lanes, std::int32_t* __restrict picks,
               std::int32_t steps) {
  NoiseLanes x;
  std::memcpy(&x, lanes, sizeof x);
  for (std::int32_t i = 0; i < steps; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    const NoiseLanes v = x * 0x9E3779BBu;
    const NoiseLanes low = v & 0xFFFFu, high = v >> 16;
    std::memcpy(picks + i * kPicksPerStep, &low, sizeof low);
    std::memcpy(picks + i * kPicksPerStep + kNoiseLanes, &high, sizeof high);
  }
  std::memcpy(lanes, &x, sizeof x);
}

// The noise of one record: deviates of the table picked by a generator
// seeded from the session's seed, the acquisition, the channel and the
// record.
class NoiseStream {
 public:
  NoiseStream(const Acquisition& a, int channel, int record) : table_(noiseTable().data()) {
    const std::uint64_t seed =
        mix(mix(mix(a.noiseSeed) ^ a.number) ^
            (static_cast<std::uint64_t>(channel) << 32 | static_cast<std::uint32_t>(record)));
    for (int j = 0; j < kNoiseLanes; ++j) {
      const std::uint32_t lane =
          static_cast<std::uint32_t>(mix(seed + static_cast<std::uint64_t>(j)));
      lanes_[j] = lane != 0 ? lane : 0x6A09E667u;
    }
  }

  // Writes the table indices of the next `count` deviates, rounded up to
  // whole steps: `picks` holds count + kPicksPerStep - 1 entries.
  void draw(std::int32_t* picks, std::int32_t count) {
    drawPicks(lanes_, picks, (count + kPicksPerStep - 1) / kPicksPerStep);
  }
  const float* table() const { return table_; }

 private:
  std::uint32_t lanes_[kNoiseLanes];
  const float* table_;
};

// The samples are made in blocks: the signal of a block (in 16-bit codes,
// before the channel's offset) is written first, then one loop adds the
// offset and the noise and quantises, each loop simple enough for the
// vectorizer.
constexpr std::int32_t kBlock = 2048;

// cos(k w) and sin(k w) for the first samples of a block, w the phase step
// of one sample: with them a block of a sine is two multiply-adds per
// sample from the exact phase at the block's start (sin(t + k w) =
// sin t cos kw + cos t sin kw), so rounding cannot drift along a record.
// Made once per channel; every record of the channel shares it.
struct SineBasis {
  std::vector<float> cosine, sine;
  SineBasis(double cyclesPerSample, std::int32_t length) {
    const size_t n = static_cast<size_t>(std::min(length, kBlock));
    cosine.resize(n);
    sine.resize(n);
    for (size_t k = 0; k < n; ++k) {
      // The argument reduced to one cycle keeps sin and cos exact for
      // long blocks of fast signals.
      const double t = 2 * std::numbers::pi * fraction(static_cast<double>(k) * cyclesPerSample);
      cosine[k] = static_cast<float>(std::cos(t));
      sine[k] = static_cast<float>(std::sin(t));
    }
  }
};

// Rounds to the nearest code of the ADC, so the error averages to zero,
// and clips values that round past the top or bottom code to it, noting
// that it did. The value is held within a step beyond either end and
// shifted by a whole number of steps to be positive, so that truncation is
// rounding down; the clipping test and the clearing of the bits below the
// ADC's code are then integer operations, and the loop has no branch
// (which is what lets the vectorizer take it).
// out[k] = the code of base + value[k] + scale * table[picks[k]]; returns
// whether a value was beyond the codes. See Quantiser.
HSDIG_SAMPLE_KERNEL
bool quantiseBlock(const float* __restrict value, const std::int32_t* __restrict picks,
                   const float* __restrict table, float scale, std::int16_t* __restrict out,
                   std::int32_t count, float base, float low, float high, float shift,
                   std::int32_t step, std::int32_t limit, std::int32_t mask) {
  std::int32_t beyond = 0;
  for (std::int32_t k = 0; k < count; ++k) {
    float v = base + value[k] + scale * table[picks[k]];
    v = v < low ? low : v;
    v = v > high ? high : v;
    // Codes from step (the bottom code) to limit - 1 (the top one).
    std::int32_t u = static_cast<std::int32_t>(v + shift);
    beyond |= static_cast<std::int32_t>(u < step) | static_cast<std::int32_t>(u >= limit);
    u = u < step ? step : u;
    u = u > limit - 1 ? limit - 1 : u;
    out[k] = static_cast<std::int16_t>(((u - step) & mask) - 32768);
  }
  return beyond != 0;
}

class Quantiser {
 public:
  Quantiser(int resolution, double base)
      : step_(1 << (16 - resolution)),
        mask_(~(step_ - 1)),
        limit_(65536 + step_),
        base_(static_cast<float>(base)),
        shift_(32768.0f + 1.5f * static_cast<float>(step_)),
        low_(-32768.0f - 1.5f * static_cast<float>(step_)),
        high_(32768.0f + 0.5f * static_cast<float>(step_)) {}

  // out[k] = the code of base + value[k] plus its deviate.
  void run(const float* value, const std::int32_t* picks, const float* table, float scale,
           std::int16_t* out, std::int32_t count) {
    clipped_ = quantiseBlock(value, picks, table, scale, out, count, base_, low_, high_, shift_,
                             step_, limit_, mask_) ||
               clipped_;
  }
  bool clipped() const { return clipped_; }

 private:
  std::int32_t step_, mask_, limit_;
  float base_, shift_, low_, high_;
  bool clipped_ = false;
};

void generateRecord(const Acquisition& a, const ChannelSetup& c, const SineBasis& basis,
                    int channel, int record, std::int16_t* out, std::uint8_t& clipped,
                    int resolution) {
  const std::int32_t n = a.recordLength;
  const Levels lv = levelsOf(c);
  const FrontEnd frontEnd(c);
  const double invLsb = 1.0 / c.gain();
  const double t0 = a.signalTimes[static_cast<size_t>(record)] + a.triggerDelay + a.clockDelay -
                    a.refIndex / a.sampleRate;
  const double cyclesPerSample = c.frequency / a.sampleRate;
  const double p0 = fraction(c.frequency * t0 + c.phase / 360.0);
  const double scale = lv.ac * invLsb;
  Quantiser quantiser(resolution, (lv.dc - c.offset) * invLsb);
  // The input's noise and the instrument's own are independent Gaussians:
  // one draw of their combined RMS.
  const double noiseScale = std::hypot(c.noise * c.attenuation * invLsb, c.floorNoise);
  NoiseStream noise(a, channel, record);
  // A noise-free signal whose period is a whole number of samples repeats
  // exactly: one period is computed and then copied over the record.
  std::int32_t length = n;
  if (noiseScale == 0) {
    if (scale == 0) {
      length = std::min<std::int32_t>(n, 1);
    } else if (cyclesPerSample > 0) {
      const double period = 1.0 / cyclesPerSample;
      const double whole = std::round(period);
      if (whole >= 1 && whole <= n / 2 && std::fabs(period - whole) <= 1e-9 * period) {
        length = static_cast<std::int32_t>(whole);
      }
    }
  }
  const bool sine = c.shape == HSDIG_VAL_SHAPE_SINE && scale != 0;
  // The sine leaves the front end scaled and delayed; the other shapes
  // carry the filter's state from sample to sample, starting from its
  // steady state at the record's first sample.
  const double amplitude = scale * frontEnd.sineGain();
  const double sineStart = p0 - frontEnd.sineDelay();
  const bool filtered = !sine && scale != 0 && frontEnd.tau() > 0;
  double y = filtered ? frontEnd.settledAt(p0) : 0.0, q = p0, p = p0;
  const double decay = filtered ? std::exp(-cyclesPerSample / frontEnd.tau()) : 0.0;
  float signal[kBlock];
  for (std::int32_t first = 0; first < length; first += kBlock) {
    const std::int32_t count = std::min(length - first, kBlock);
    if (sine) {
      const double theta = 2 * std::numbers::pi * fraction(sineStart + first * cyclesPerSample);
      const double s0 = amplitude * std::sin(theta), c0 = amplitude * std::cos(theta);
      sineBlock(signal, count, static_cast<float>(s0), static_cast<float>(c0), basis.cosine.data(),
                basis.sine.data());
    } else if (scale == 0) {
      std::fill_n(signal, count, 0.0f);
    } else if (filtered) {
      for (std::int32_t k = 0; k < count; ++k) {
        signal[k] = static_cast<float>(scale * y);
        frontEnd.advance(y, q, cyclesPerSample, cyclesPerSample, decay);
      }
    } else {
      for (std::int32_t k = 0; k < count; ++k) {
        signal[k] = static_cast<float>(scale * shapeAt(c.shape, p, c.duty));
        p += cyclesPerSample;
        if (p >= 1.0) p -= std::floor(p);
      }
    }
    std::int32_t picks[kBlock + kPicksPerStep];
    noise.draw(picks, count);
    quantiser.run(signal, picks, noise.table(), static_cast<float>(noiseScale), out + first, count);
  }
  for (std::int32_t done = length; done < n;) {
    const std::int32_t chunk = std::min(done, n - done);
    std::memcpy(out + done, out, static_cast<size_t>(chunk) * sizeof(std::int16_t));
    done += chunk;
  }
  clipped = quantiser.clipped() ? 1 : 0;
}

// The channel index a trigger source names, or -1.
int channelOf(const Digitizer& d, const std::string& source) {
  if (source.empty() || source.size() > 3) return -1;
  for (char c : source) {
    if (c < '0' || c > '9') return -1;
  }
  const int channel = std::atoi(source.c_str());
  return channel < d.model.channels ? channel : -1;
}

std::int64_t nanosecondsSince(Clock::time_point from) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - from).count();
}

}  // namespace

std::vector<double> filteredPeriod(const ChannelSetup& c, int n) {
  const Levels lv = levelsOf(c);
  const FrontEnd frontEnd(c);
  std::vector<double> v(static_cast<size_t>(n));
  if (c.shape == HSDIG_VAL_SHAPE_SINE) {
    for (int k = 0; k < n; ++k) {
      const double p = static_cast<double>(k) / n - frontEnd.sineDelay();
      v[static_cast<size_t>(k)] =
          lv.dc + lv.ac * frontEnd.sineGain() * std::sin(2 * std::numbers::pi * p);
    }
    return v;
  }
  double y = frontEnd.settledAt(0), q = 0;
  for (int k = 0; k < n; ++k) {
    v[static_cast<size_t>(k)] = lv.dc + lv.ac * y;
    frontEnd.advance(y, q, 1.0 / n, -1.0);
  }
  return v;
}

void materialize(Acquisition& a, const std::vector<int>& channels) {
  const size_t perChannel = static_cast<size_t>(a.recordLength) * static_cast<size_t>(a.numRecords);
  a.data.resize(a.channels.size());
  std::vector<int> pending;
  for (int c : channels) {
    ChannelData& d = a.data[static_cast<size_t>(c)];
    if (d.codes || !a.channels[static_cast<size_t>(c)].enabled) continue;
    d.codes = SampleMemory(perChannel);
    d.clipped.assign(static_cast<size_t>(a.numRecords), 0);
    pending.push_back(c);
  }
  auto fill = [&](size_t from, size_t stride) {
    for (size_t i = from; i < pending.size(); i += stride) {
      const int c = pending[i];
      ChannelData& d = a.data[static_cast<size_t>(c)];
      const ChannelSetup& setup = a.channels[static_cast<size_t>(c)];
      const SineBasis basis(setup.frequency / a.sampleRate, a.recordLength);
      for (std::int32_t r = 0; r < a.numRecords; ++r) {
        generateRecord(a, setup, basis, c, r,
                       d.codes.get() + static_cast<size_t>(r) * static_cast<size_t>(a.recordLength),
                       d.clipped[static_cast<size_t>(r)], a.resolution);
      }
    }
  };
  // Channels are independent: with more than one to fill and enough
  // samples to be worth a thread, a second core takes every other channel.
  constexpr size_t kWorthAThread = size_t{1} << 18;
  if (pending.size() > 1 && perChannel >= kWorthAThread &&
      std::thread::hardware_concurrency() > 1) {
    std::thread helper(fill, size_t{1}, size_t{2});
    fill(0, 2);
    helper.join();
  } else {
    fill(0, 1);
  }
}

void planTriggers(Digitizer& d, Acquisition& a, const std::string& source, double level,
                  ViInt32 slope) {
  const double recordTime = a.recordLength / a.sampleRate + a.holdoff;
  const double start = a.startNanoseconds * 1e-9;
  // The trigger is armed once the first record's pre-trigger samples are
  // in memory, so none of them comes from before the arming.
  const double armed = start + std::max(0.0, a.refIndex / a.sampleRate - a.triggerDelay);
  a.triggerTimes.resize(static_cast<size_t>(a.numRecords));
  a.signalTimes.resize(static_cast<size_t>(a.numRecords));
  // A channel source triggers where its signal, as the front end passes
  // it, crosses the level with the slope; every record then shows the same
  // part of the signal. A source whose signal never crosses the level
  // never triggers.
  const int channel = channelOf(d, source);
  if (channel >= 0) {
    const ChannelSetup& c = a.channels[static_cast<size_t>(channel)];
    if (c.frequency <= 0 || c.shape == HSDIG_VAL_SHAPE_DC || levelsOf(c).ac == 0) {
      a.neverTriggers = true;
      return;
    }
    constexpr int kSteps = 4096;
    const std::vector<double> v = filteredPeriod(c, kSteps);
    const double phase = fraction(c.phase / 360.0);
    double crossing = -1;
    for (int k = 1; k <= kSteps && crossing < 0; ++k) {
      const double before = v[static_cast<size_t>(k - 1)],
                   after = v[static_cast<size_t>(k % kSteps)];
      const bool rising = before < level && after >= level;
      const bool falling = before > level && after <= level;
      if ((slope == HSDIG_VAL_POSITIVE && rising) || (slope == HSDIG_VAL_NEGATIVE && falling)) {
        const double frac = after != before ? (level - before) / (after - before) : 0.0;
        // In cycles of the input from its phase origin of the signal's time.
        crossing = fraction((k - 1 + frac) / kSteps - phase);
      }
    }
    if (crossing < 0) {
      a.neverTriggers = true;
      return;
    }
    const double period = 1.0 / c.frequency;
    // The first crossing once armed (one still to come in the current
    // period counts), then whole periods apart, at least a record and the
    // hold-off after the one before.
    const double periods = std::ceil(armed / period - crossing);
    const double step = std::ceil(recordTime / period) * period;
    for (std::int32_t r = 0; r < a.numRecords; ++r) {
      a.signalTimes[static_cast<size_t>(r)] = crossing * period + r * step;
      a.triggerTimes[static_cast<size_t>(r)] =
          periods * period + a.signalTimes[static_cast<size_t>(r)];
    }
    return;
  }
  for (std::int32_t r = 0; r < a.numRecords; ++r) {
    a.triggerTimes[static_cast<size_t>(r)] = armed + r * recordTime;
    a.signalTimes[static_cast<size_t>(r)] = a.triggerTimes[static_cast<size_t>(r)];
  }
}

void Digitizer::scheduleCompletion(Acquisition& a) const {
  if (a.triggerTimes.empty()) return;
  const double last =
      a.triggerTimes.back() + a.triggerDelay + (a.recordLength - a.refIndex) / a.sampleRate;
  // Past about eleven days the clock's arithmetic is not worth trusting;
  // such an acquisition is as good as one that never completes.
  a.completesAt = opened + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(std::clamp(last, 0.0, 1.0e6)));
}

void Digitizer::notifyWaiters() {
  {
    std::lock_guard lock(waitMutex_);
    ++waitEvents_;
  }
  waitChanged_.notify_all();
}

void Digitizer::update() {
  if (state == AcqState::Acquiring && current && !current->neverTriggers &&
      !current->waitsForSoftwareTrigger && Clock::now() >= current->completesAt) {
    state = AcqState::Complete;
    lastComplete = current;
  }
}

std::shared_ptr<Acquisition> Digitizer::waitForData(double timeout) {
  if (std::isnan(timeout)) {
    fail(HSDIG_ERROR_VALUE_OUT_OF_RANGE,
         "The fetch time-out is not a number; give seconds, or a negative value for no limit.");
  }
  update();
  if (!current || state == AcqState::Idle || state == AcqState::Committed) {
    fail(HSDIG_ERROR_NO_ACQUISITION,
         "Initiate an acquisition before fetching; the last one was aborted or none was started.");
  }
  if (state != AcqState::Acquiring) return current;
  // A time-out that ends past what the clock can count (1e10 s, 1e300,
  // infinity) waits as long as it takes, as a negative one does; a second
  // of margin keeps the conversion to clock ticks from rounding past it.
  const Clock::time_point now = Clock::now();
  const bool limited =
      timeout >= 0 &&
      timeout < std::chrono::duration<double>(Clock::time_point::max() - now).count() - 1.0;
  const auto limit = limited ? now + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(timeout))
                             : Clock::time_point::max();
  const std::shared_ptr<Acquisition> awaited = current;
  // The session may be closed by another thread while this one waits
  // without its lock; this keeps the digitizer alive until the wait ends.
  const std::shared_ptr<Digitizer> self = shared_from_this();
  while (true) {
    if (awaited->aborted) {
      fail(HSDIG_ERROR_NO_ACQUISITION, "The acquisition was aborted while the fetch waited.");
    }
    // Another thread may have initiated the next acquisition meanwhile;
    // the one this fetch waits for still completes at its own time, unless
    // only a software trigger, which now goes to the next one, could end it.
    const bool replaced = current != awaited;
    if (replaced && awaited->waitsForSoftwareTrigger) {
      fail(HSDIG_ERROR_NO_ACQUISITION,
           "Another acquisition was initiated while the fetch waited for the software trigger.");
    }
    if (!replaced && state != AcqState::Acquiring) return current;
    if (replaced && !awaited->neverTriggers && Clock::now() >= awaited->completesAt) return awaited;
    // A condition that never occurs on the source signal cannot end an
    // unlimited wait (only Abort could); such a wait fails at once.
    if (awaited->neverTriggers && !limited) {
      fail(HSDIG_ERROR_FETCH_TIMEOUT,
           "A fetch without time limit would wait for ever: the trigger condition does not "
           "occur on the source signal.");
    }
    const bool scheduled = !awaited->neverTriggers && !awaited->waitsForSoftwareTrigger;
    if (Clock::now() >= limit || (scheduled && awaited->completesAt > limit && timeout == 0)) {
      const char* why = awaited->waitsForSoftwareTrigger ? "the software trigger has not been sent"
                        : awaited->neverTriggers
                            ? "the trigger condition does not occur on the source signal"
                            : "the records are not yet acquired";
      fail(HSDIG_ERROR_FETCH_TIMEOUT, "The acquisition did not complete within " +
                                          std::to_string(timeout) + " s: " + why + ".");
    }
    const Clock::time_point wake = scheduled ? std::min(limit, awaited->completesAt) : limit;
    std::uint64_t seen;
    {
      std::lock_guard lock(waitMutex_);
      seen = waitEvents_;
    }
    // Without the session lock while waiting: another thread may query,
    // trigger, abort or close meanwhile.
    Ivi_UnlockSession(vi, nullptr);
    {
      std::unique_lock lock(waitMutex_);
      auto changed = [&] { return waitEvents_ != seen; };
      if (wake == Clock::time_point::max()) {
        waitChanged_.wait(lock, changed);
      } else {
        waitChanged_.wait_until(lock, wake, changed);
      }
    }
    if (ViStatus st = Ivi_LockSession(vi, nullptr); st < 0) {
      fail(HSDIG_ERROR_INVALID_SESSION, "The session was closed while the fetch waited.", st);
    }
    update();
  }
}

std::shared_ptr<Acquisition> Digitizer::cachedData() {
  update();
  std::shared_ptr<Acquisition> a = state == AcqState::Complete ? current : lastComplete;
  if (!a)
    fail(HSDIG_ERROR_NO_ACQUISITION, "No acquisition has completed yet, so nothing is cached.");
  return a;
}

void Digitizer::commit() {
  const std::int64_t length = getInt32(vi, "", HSDIG_ATTR_RECORD_LENGTH);
  const std::int64_t records = getInt32(vi, "", HSDIG_ATTR_NUM_RECORDS);
  if (length * records > model.memory) {
    fail(HSDIG_ERROR_ACQUISITION_MEMORY,
         std::to_string(records) + " records of " + std::to_string(length) + " samples need " +
             std::to_string(length * records) + " samples per channel; the " + model.name +
             " holds " + std::to_string(model.memory) + ".");
  }
  const ViInt32 type = getInt32(vi, "", HSDIG_ATTR_TRIGGER_TYPE);
  if (type != HSDIG_VAL_IMMEDIATE_TRIGGER && type != HSDIG_VAL_SOFTWARE_TRIGGER) {
    std::string source = getString(vi, "", HSDIG_ATTR_TRIGGER_SOURCE);
    bool channel = channelOf(*this, source) >= 0;
    bool external = source == "External" || source == "PFI0" || source == "PFI1";
    if (!channel && !external) {
      fail(HSDIG_ERROR_INVALID_TRIGGER_SOURCE, "The trigger source \"" + source +
                                                   "\" is not a channel of the " + model.name +
                                                   ", \"External\", \"PFI0\" or \"PFI1\".");
    }
  }
  if (state == AcqState::Idle) state = AcqState::Committed;
}

void Digitizer::initiate() {
  commit();
  auto a = std::make_shared<Acquisition>();
  a->number = ++acquisitions;
  a->noiseSeed = noiseSeed;
  a->sampleRate = effectiveSampleRate(*this);
  a->resolution = model.resolution;
  a->recordLength = getInt32(vi, "", HSDIG_ATTR_RECORD_LENGTH);
  a->numRecords = getInt32(vi, "", HSDIG_ATTR_NUM_RECORDS);
  a->refIndex = static_cast<std::int32_t>(
      std::lround(getReal64(vi, "", HSDIG_ATTR_REF_POSITION) / 100.0 * a->recordLength));
  a->triggerType = getInt32(vi, "", HSDIG_ATTR_TRIGGER_TYPE);
  a->triggerDelay = getReal64(vi, "", HSDIG_ATTR_TRIGGER_DELAY);
  a->holdoff = getReal64(vi, "", HSDIG_ATTR_TRIGGER_HOLDOFF);
  a->clockDelay = getReal64(vi, "", HSDIG_ATTR_SAMPLE_CLOCK_DELAY);
  const double floor = getReal64(vi, "", HSDIG_ATTR_NOISE_FLOOR);
  for (int c = 0; c < model.channels; ++c) {
    std::string ch = channelName(c);
    const char* n = ch.c_str();
    ChannelSetup s;
    s.enabled = getBoolean(vi, n, HSDIG_ATTR_CHANNEL_ENABLED);
    s.range = getReal64(vi, n, HSDIG_ATTR_VERTICAL_RANGE);
    s.offset = getReal64(vi, n, HSDIG_ATTR_VERTICAL_OFFSET);
    s.coupling = getInt32(vi, n, HSDIG_ATTR_VERTICAL_COUPLING);
    s.attenuation = getReal64(vi, n, HSDIG_ATTR_PROBE_ATTENUATION);
    double limit = getReal64(vi, n, HSDIG_ATTR_MAX_INPUT_FREQUENCY);
    s.bandwidth = limit > 0 ? std::min(limit, model.bandwidth) : model.bandwidth;
    s.shape = getInt32(vi, n, HSDIG_ATTR_SIGNAL_SHAPE);
    s.frequency = getReal64(vi, n, HSDIG_ATTR_SIGNAL_FREQUENCY);
    s.amplitude = getReal64(vi, n, HSDIG_ATTR_SIGNAL_AMPLITUDE);
    s.signalOffset = getReal64(vi, n, HSDIG_ATTR_SIGNAL_OFFSET);
    s.noise = getReal64(vi, n, HSDIG_ATTR_SIGNAL_NOISE);
    s.phase = getReal64(vi, n, HSDIG_ATTR_SIGNAL_PHASE);
    s.duty = getReal64(vi, n, HSDIG_ATTR_SIGNAL_DUTY_CYCLE);
    // The default floor: half a code of the ADC and 20 uV RMS at the input
    // connector, so a grounded input spreads over a few codes.
    const double adc = 0.5 * (1 << (16 - model.resolution));
    const double frontEnd = 20e-6 * s.attenuation / s.gain();
    s.floorNoise = floor * std::hypot(adc, frontEnd);
    a->channels.push_back(s);
  }
  a->initiatedAt = Clock::now();
  a->startNanoseconds = nanosecondsSince(opened);
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  a->wallNanoseconds = static_cast<std::int64_t>(wall.tv_sec) * 1000000000 + wall.tv_nsec;

  std::string source = getString(vi, "", HSDIG_ATTR_TRIGGER_SOURCE);
  switch (a->triggerType) {
    case HSDIG_VAL_EDGE_TRIGGER:
    case HSDIG_VAL_HYSTERESIS_TRIGGER:
    case HSDIG_VAL_WIDTH_TRIGGER:
    case HSDIG_VAL_GLITCH_TRIGGER:
      planTriggers(
          *this, *a, source, getReal64(vi, "", HSDIG_ATTR_TRIGGER_LEVEL),
          a->triggerType == HSDIG_VAL_EDGE_TRIGGER || a->triggerType == HSDIG_VAL_HYSTERESIS_TRIGGER
              ? getInt32(vi, "", HSDIG_ATTR_TRIGGER_SLOPE)
              : (getInt32(vi, "", HSDIG_ATTR_TRIGGER_POLARITY) == HSDIG_VAL_POLARITY_NEGATIVE
                     ? HSDIG_VAL_NEGATIVE
                     : HSDIG_VAL_POSITIVE));
      break;
    case HSDIG_VAL_WINDOW_TRIGGER:
    case HSDIG_VAL_RUNT_TRIGGER: {
      // Entering the window (or a runt pulse) happens where the signal
      // crosses the lower boundary upwards.
      double low = getReal64(vi, "", HSDIG_ATTR_TRIGGER_LOW_LEVEL);
      planTriggers(*this, *a, source, low, HSDIG_VAL_POSITIVE);
      break;
    }
    case HSDIG_VAL_SOFTWARE_TRIGGER:
      a->waitsForSoftwareTrigger = true;
      planTriggers(*this, *a, "", 0, HSDIG_VAL_POSITIVE);
      break;
    default:  // immediate, digital, video: free running
      planTriggers(*this, *a, "", 0, HSDIG_VAL_POSITIVE);
      break;
  }
  scheduleCompletion(*a);
  current = std::move(a);
  notifyWaiters();
  state = AcqState::Acquiring;
  setInternal(vi, "", HSDIG_ATTR_ACQUISITION_START_TIME, ViInt64{current->startNanoseconds});
  setInternal(vi, "", HSDIG_ATTR_ACQUISITION_COUNT, static_cast<ViInt64>(acquisitions));
  update();
}

// A read starts an acquisition of the configuration, a fetch reads the
// current one and a cached fetch the last complete one: the sizes cover
// all three, so a buffer sized by them holds whichever comes.
std::int32_t Digitizer::sizingRecords() {
  update();
  return std::max({getInt32(vi, "", HSDIG_ATTR_NUM_RECORDS), current ? current->numRecords : 0,
                   lastComplete ? lastComplete->numRecords : 0});
}

std::int32_t Digitizer::sizingLength() {
  update();
  return std::max({getInt32(vi, "", HSDIG_ATTR_RECORD_LENGTH),
                   current ? current->recordLength : 0,
                   lastComplete ? lastComplete->recordLength : 0});
}

void Digitizer::abort() {
  update();
  if (state == AcqState::Acquiring) {
    current->aborted = true;
    current.reset();
    state = AcqState::Committed;
    notifyWaiters();
  }
}

void Digitizer::resetState() {
  if (current) current->aborted = true;
  notifyWaiters();
  current.reset();
  lastComplete.reset();
  state = AcqState::Idle;
  for (auto& p : processing) p.clear();
  for (auto& e : equalization) e.clear();
  stats.clear();
}

}  // namespace hsdig::sim
