/*
 * Turns the argument list into Options, the help text or a usage error, without touching the
 * instrument or any file. readArguments first scans for a help request, then takes each option
 * with the argument after it and checks every value against the bounds of Arguments.h, using the
 * number readers and the channel parser here. At the end it requires the resource, channels,
 * samples and rate, caps the size of the sample buffer and forbids one path for two outputs. Only
 * a command line that passes all of these comes back with run set.
 */
#include "Arguments.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace hsdig::fetch {

namespace {

// The usage lines, shown with every usage error and at the head of the help text.
constexpr const char* kUsage =
    "usage: hsdig-fetch RESOURCE --channels LIST --samples N --rate R [--format f64|i16|i8]\n"
    "                   [--records K] [--csv FILE] [--npy FILE] [--png FILE] [--size WxH]\n"
    "                   [--options STRING] [--timeout SECONDS]\n"
    "       hsdig-fetch --help\n";

// The bounds this text quotes (1 to 67108864, 0 to 63, 1e10, 86400, 1 GiB) are written out by hand
// and match the constants of Arguments.h.
constexpr const char* kHelp =
    "Opens a remote session on RESOURCE (a device of the system configuration,\n"
    "such as Dev1), acquires K records of N samples on the channels of LIST at\n"
    "R samples per second or faster, fetches them and writes them to the files\n"
    "given.\n"
    "\n"
    "  --channels LIST   channels to enable and fetch: \"0\", \"0,1\", \"0-3\"\n"
    "                    (0 to 63, no channel twice); the others are disabled\n"
    "  --samples N       samples per record, 1 to 67108864\n"
    "  --rate R          the slowest acceptable sample rate in samples per\n"
    "                    second (1e8 or 100000000), above 0 and at most 1e10;\n"
    "                    the digitizer picks the slowest rate it offers at\n"
    "                    least as fast (or its fastest), and the summary\n"
    "                    tells which\n"
    "  --format F        f64: volts (the scaled fetch, the default); i16 or i8:\n"
    "                    the digitizer's 16- or 8-bit codes (binary fetches);\n"
    "                    volts = code x gain + offset of the record's timing\n"
    "  --records K       records to acquire, 1 to 100000 (default 1)\n"
    "  --csv FILE        a text table: a header line, then one line per sample:\n"
    "                    time_s, then one column per channel (\"ch0\") or, with\n"
    "                    several records, per channel and record (\"ch0_rec1\"),\n"
    "                    in volts\n"
    "  --npy FILE        a NumPy array (format 1.0) of the samples as fetched:\n"
    "                    dtype <f8, <i2 or |i1, shape (channels x records, N),\n"
    "                    row c x K + r is record r of the c-th channel listed\n"
    "  --png FILE        a plot in volts against time, one colour per channel\n"
    "  --size WxH        the plot's size in pixels (default 1000x600; 320x200\n"
    "                    to 8000x8000)\n"
    "  --options STRING  the driver's option string for the open, as it stands\n"
    "                    (\"DriverSetup=Model:HSD-2\"); empty by default\n"
    "  --timeout S       seconds to wait for the acquisition (default 10,\n"
    "                    above 0 and at most 86400)\n"
    "  --help            this text\n"
    "\n"
    "The samples of one run are held in memory: N x K x channels x sample size\n"
    "may not exceed 1 GiB. Every file is written beside its final name and\n"
    "renamed when complete, so a failure never leaves half a file. A summary\n"
    "goes to standard output; waits and fetches longer than a second report\n"
    "their progress on standard error.\n"
    "\n"
    "Exit status: 0 when every file is written; 1 when the library or the\n"
    "digitizer refuses a step (its status and text on standard error) or a\n"
    "file cannot be written; 2 for bad usage.\n";

// Every rejection goes through here, so each one carries the tool's name and the usage lines.
Arguments usageError(const std::string& problem) {
  return tools::usageError<Options>("hsdig-fetch", problem, kUsage);
}

// A whole decimal number of the string, nothing else.
std::optional<long long> wholeNumber(const std::string& text) {
  // The first character must be a digit or a minus sign, because strtoll would otherwise skip
  // leading spaces and take a plus sign; " 5" and "+5" are refused here.
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-')) {
    return std::nullopt;
  }
  // errno is cleared because strtoll only sets it on overflow: a value past the range of long
  // long, such as "99999999999999999999", sets ERANGE and is refused.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // The whole string must be used: "12x" stops at the x and is refused, and so is "-" alone, which
  // parses nothing.
  if (errno != 0 || end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

// A finite decimal number of the string ("1e8", "2.5"), nothing else.
std::optional<double> realNumber(const std::string& text) {
  // The same first-character rule as wholeNumber, with a leading point also allowed (".5"); it
  // also keeps out "inf" and "nan", which strtod would read.
  if (text.empty() ||
      !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-' || text[0] == '.')) {
    return std::nullopt;
  }
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // Overflow such as "1e999" sets ERANGE and is refused, as is any text left over after the
  // number.
  if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// "0,1" or "0-3" or a mix; every channel once.
std::optional<std::vector<int>> channelsOf(const std::string& text) {
  std::vector<int> channels;
  std::size_t at = 0;
  // Each pass takes the item up to the next comma or the end, so there is one pass more than there
  // are commas. An empty list, a trailing comma or two commas in a row give an empty item, which
  // wholeNumber refuses.
  while (at <= text.size()) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    const std::string item = text.substr(at, comma - at);
    // The dash is searched for from the second character, so a leading minus belongs to the
    // number: "-3" reads as -3 and fails the lower bound instead of splitting into an empty first
    // part.
    const std::size_t dash = item.find('-', 1);
    const auto first = wholeNumber(item.substr(0, dash));
    const auto last = dash == std::string::npos ? first : wholeNumber(item.substr(dash + 1));
    // Both ends must lie in 0 to 63 and first may not exceed last, so "3-1" is refused rather than
    // read as an empty range.
    if (!first || !last || *first < 0 || *last > kMaxChannel || *first > *last) {
      return std::nullopt;
    }
    for (long long c = *first; c <= *last; ++c) {
      // A channel already taken refuses the whole list, whether it was named alone or inside a
      // range ("0-3,2"). The linear search covers at most 64 channels.
      for (int seen : channels) {
        if (seen == c) return std::nullopt;
      }
      channels.push_back(static_cast<int>(c));
    }
    // Past the last item, comma equals text.size(), so at becomes size + 1 and the loop ends.
    at = comma + 1;
  }
  return channels;
}

// Options that take the next argument as their value.
constexpr const char* kValued[] = {"--channels", "--samples", "--rate",   "--format",
                                   "--records",  "--csv",     "--npy",    "--png",
                                   "--size",     "--options", "--timeout"};

// The help scan and the main loop both use this, so an option added to kValued is accepted, and
// its value skipped, in both.
bool takesValue(const std::string& arg) {
  for (const char* name : kValued) {
    if (arg == name) return true;
  }
  return false;
}

// Help wins over every other argument, right or wrong, wherever it stands
// (but not as the value of an option: "--options --help" is a string).
bool asksForHelp(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") return true;
    // Skips the option's value, so a help flag given as a value is not taken as a request.
    if (takesValue(args[i])) ++i;
  }
  return false;
}

}  // namespace

const char* usage() {
  return kUsage;
}

// Joins the channels with commas in the order given: {0, 2, 5} gives "0,2,5", and an empty list
// gives "".
std::string channelList(const std::vector<int>& channels) {
  std::string list;
  for (int c : channels) list += (list.empty() ? "" : ",") + std::to_string(c);
  return list;
}

// Options start from the defaults of Arguments.h. A repeated option overwrites the earlier value,
// since each assignment simply replaces the field.
Arguments readArguments(const std::vector<std::string>& args) {
  Arguments arguments;
  Options& options = arguments.options;
  bool haveResource = false, haveChannels = false, haveSamples = false, haveRate = false;
  // Help is checked before anything else, so "--help" next to bad or missing arguments still
  // prints the help text, and run stays false.
  if (asksForHelp(args)) {
    arguments.out = std::string(kUsage) + "\n" + kHelp;
    return arguments;
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An argument of two or more characters that starts with a dash is an option; a lone "-" falls
    // through to the resource name.
    if (arg.size() > 1 && arg[0] == '-') {
      if (!takesValue(arg)) return usageError("unknown option '" + arg + "'");
      // The option is the last argument, so there is no value to take.
      if (i + 1 >= args.size()) return usageError(arg + " needs a value");
      // The value is consumed here, so it is never read as an option or a resource, even when it
      // starts with a dash ("--options -x").
      const std::string& value = args[++i];
      // Builds the rejection from this option, its value and what was expected, such as "bad value
      // 'abc' for --samples (a whole number from 1 to 67108864)".
      const auto bad = [&](const std::string& expected) {
        return usageError("bad value '" + value + "' for " + arg + " (" + expected + ")");
      };
      if (arg == "--channels") {
        const auto channels = channelsOf(value);
        if (!channels) return bad("channels 0 to 63 such as 0,1 or 0-3, each once");
        options.channels = *channels;
        haveChannels = true;
      } else if (arg == "--samples" || arg == "--records") {
        // --samples and --records are read the same way; only the upper bound and the target field
        // differ.
        const std::int64_t limit = arg == "--samples" ? kMaxSamples : kMaxRecords;
        const auto number = wholeNumber(value);
        if (!number || *number < 1 || *number > limit) {
          return bad("a whole number from 1 to " + std::to_string(limit));
        }
        (arg == "--samples" ? options.samples : options.records) = *number;
        // Only --samples marks the sample count as given, because --records has a default of 1.
        haveSamples = haveSamples || arg == "--samples";
      } else if (arg == "--rate") {
        const auto number = realNumber(value);
        // The negated comparison refuses zero and negative values; realNumber has already refused
        // anything that is not finite.
        if (!number || !(*number > 0) || *number > kMaxRate) {
          return bad("samples per second, above 0 and at most 1e10");
        }
        options.rate = *number;
        haveRate = true;
      } else if (arg == "--timeout") {
        const auto number = realNumber(value);
        if (!number || !(*number > 0) || *number > kMaxTimeout) {
          return bad("seconds, above 0 and at most 86400");
        }
        options.timeoutSeconds = *number;
      } else if (arg == "--format") {
        const auto format = sampleFormatNamed(value);
        if (!format) return bad("f64, i16 or i8");
        options.format = *format;
      } else if (arg == "--size") {
        // The width is the text before the first 'x' and the height the text after it, so
        // "1000x600" gives 1000 and 600. Without an 'x' the height is missing, and "1000x600x2"
        // fails because "600x2" is not a whole number.
        const std::size_t x = value.find('x');
        const auto width = wholeNumber(value.substr(0, x));
        const auto height =
            x == std::string::npos ? std::nullopt : wholeNumber(value.substr(x + 1));
        if (!width || !height || *width < kMinPlotWidth || *width > kMaxPlotWidth ||
            *height < kMinPlotHeight || *height > kMaxPlotHeight) {
          return bad("WIDTHxHEIGHT in pixels, 320x200 to 8000x8000");
        }
        options.plotWidth = static_cast<int>(*width);
        options.plotHeight = static_cast<int>(*height);
      } else if (arg == "--options") {
        options.optionString = value;
      } else {
        // The remaining options are the three paths. An empty name is refused because an empty
        // path means that output is not written.
        if (value.empty()) return bad("a file name");
        (arg == "--csv"   ? options.csvPath
         : arg == "--npy" ? options.npyPath
                          : options.pngPath) = value;
      }
    } else if (haveResource) {
      // Only one positional argument is taken.
      return usageError("unexpected argument '" + arg + "' after the resource");
    } else if (arg.empty()) {
      return usageError("the resource name is empty");
    } else {
      haveResource = true;
      options.resource = arg;
    }
  }
  // The required values are checked in this order only after every argument is read, so the first
  // missing one is the one reported.
  if (!haveResource) return usageError("no resource name given");
  if (!haveChannels) return usageError("--channels is missing");
  if (!haveSamples) return usageError("--samples is missing");
  if (!haveRate) return usageError("--rate is missing");
  // Each factor is bounded above (2^26 x 10^5 x 64 x 8 < 2^63), so the
  // product cannot overflow; it is checked against the cap before any
  // buffer is made.
  const std::uint64_t bytes = static_cast<std::uint64_t>(options.samples) *
                              static_cast<std::uint64_t>(options.records) *
                              options.channels.size() * sampleSize(options.format);
  // For example, 1000000 samples x 10 records x 2 channels x 8 bytes of f64 is 160000000 bytes and
  // passes; with 100 records it is 1600000000, above 2^30 = 1073741824, and is refused.
  if (bytes > kMaxSampleBytes) {
    return usageError("--samples " + std::to_string(options.samples) + " x --records " +
                      std::to_string(options.records) + " x " +
                      std::to_string(options.channels.size()) + " channel(s) x " +
                      std::to_string(sampleSize(options.format)) + " bytes is " +
                      std::to_string(bytes) + " bytes, more than the 1 GiB a run may hold");
  }
  // Two outputs with the same non-empty path would replace each other's file; unset paths are
  // empty and may repeat.
  const std::string* paths[] = {&options.csvPath, &options.npyPath, &options.pngPath};
  for (std::size_t a = 0; a < 3; ++a) {
    for (std::size_t b = a + 1; b < 3; ++b) {
      if (!paths[a]->empty() && *paths[a] == *paths[b]) {
        return usageError("'" + *paths[a] + "' is named for two outputs");
      }
    }
  }
  // run is set only after every check, so each early return leaves it false.
  arguments.run = true;
  return arguments;
}

}  // namespace hsdig::fetch
