// The command line, read as a function: good values come through, and each
// bad one is refused with exit status 2, a message that names the argument,
// and the usage line.
#include "Arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hsdig::fetch {
namespace {

using Args = std::vector<std::string>;

// The smallest accepted command line: the resource and the three required options. Index 2 holds
// the channel list, which the channel test overwrites.
Args base() {
  return {"Dev4", "--channels", "0,1", "--samples", "1000", "--rate", "1e8"};
}

// The appended options may repeat ones from base, such as --samples; the tests expect the appended
// value to be the one checked.
Args with(Args args, const Args& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// readArguments returns run, exitStatus, the out and err texts, and the parsed options; when it
// succeeds, both texts are empty.
TEST(Arguments, EveryValueIsTaken) {
  const Arguments a =
      readArguments(with(base(), {"--format", "i16", "--records", "3", "--csv", "a.csv", "--npy",
                                  "a.npy", "--png", "a.png", "--size", "640x400", "--options",
                                  "DriverSetup=Model:HSD-2", "--timeout", "2.5"}));
  ASSERT_TRUE(a.run) << a.err;
  EXPECT_EQ(a.options.resource, "Dev4");
  EXPECT_EQ(a.options.channels, (std::vector<int>{0, 1}));
  EXPECT_EQ(a.options.samples, 1000);
  EXPECT_EQ(a.options.rate, 1e8);
  EXPECT_EQ(a.options.format, SampleFormat::I16);
  EXPECT_EQ(a.options.records, 3);
  EXPECT_EQ(a.options.csvPath, "a.csv");
  EXPECT_EQ(a.options.npyPath, "a.npy");
  EXPECT_EQ(a.options.pngPath, "a.png");
  // "640x400" is split at the x into width and height.
  EXPECT_EQ(a.options.plotWidth, 640);
  EXPECT_EQ(a.options.plotHeight, 400);
  EXPECT_EQ(a.options.optionString, "DriverSetup=Model:HSD-2");
  EXPECT_EQ(a.options.timeoutSeconds, 2.5);
  EXPECT_EQ(a.out, "");
  EXPECT_EQ(a.err, "");
}

// Only the resource, channels, samples and rate are required; everything else takes these values.
TEST(Arguments, Defaults) {
  const Arguments a = readArguments(base());
  ASSERT_TRUE(a.run) << a.err;
  EXPECT_EQ(a.options.format, SampleFormat::F64);
  EXPECT_EQ(a.options.records, 1);
  EXPECT_EQ(a.options.timeoutSeconds, 10.0);
  EXPECT_EQ(a.options.plotWidth, 1000);
  EXPECT_EQ(a.options.plotHeight, 600);
  EXPECT_EQ(a.options.optionString, "");
  // Joining the three paths checks that all of them are empty at once.
  EXPECT_EQ(a.options.csvPath + a.options.npyPath + a.options.pngPath, "");
}

// Channels keep the order given, and a range a-b expands inclusively. channelList joins them with
// commas: "5,0-1" becomes {5, 0, 1}, then "5,0,1". 63 is the highest channel accepted; 64 is
// refused below.
TEST(Arguments, ChannelListsAndRanges) {
  struct Case {
    const char* list;
    std::vector<int> channels;
    const char* driverList;  // as the driver is given it
  } const cases[] = {{"0", {0}, "0"},
                     {"3,1", {3, 1}, "3,1"},
                     {"0-3", {0, 1, 2, 3}, "0,1,2,3"},
                     {"5,0-1", {5, 0, 1}, "5,0,1"},
                     {"63", {63}, "63"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    Args args = base();
    args[2] = c.list;
    const Arguments a = readArguments(args);
    ASSERT_TRUE(a.run) << a.err;
    EXPECT_EQ(a.options.channels, c.channels);
    EXPECT_EQ(channelList(a.options.channels), c.driverList);
  }
}

// --help wins even though an earlier value is bad and the resource is missing: run is false, exit
// status 0, and the usage text goes to out with nothing on err.
TEST(Arguments, HelpGoesToStandardOutput) {
  const Arguments a = readArguments({"--samples", "-5", "--help"});
  EXPECT_FALSE(a.run);
  EXPECT_EQ(a.exitStatus, 0);
  EXPECT_EQ(a.out.rfind("usage: hsdig-fetch RESOURCE --channels LIST --samples N --rate R", 0), 0u);
  EXPECT_NE(a.out.find("Exit status: 0"), std::string::npos);
  EXPECT_EQ(a.err, "");
}

TEST(Arguments, BadUsageNamesTheArgument) {
  struct Case {
    const char* name;
    Args args;
    const char* problem;
  };
  // Samples must be a whole number from 1 to 67108864, so "1e3" and "1000x" are refused. Channels
  // must be distinct across items and ranges, so "0-2,2" fails just as "0,1,0" does.
  const Case cases[] = {
      {"negative samples", with(base(), {"--samples", "-5"}),
       "bad value '-5' for --samples (a whole number from 1 to 67108864)"},
      {"zero samples", with(base(), {"--samples", "0"}), "for --samples"},
      {"samples beyond a record", with(base(), {"--samples", "67108865"}), "for --samples"},
      {"samples not a number", with(base(), {"--samples", "1000x"}), "for --samples"},
      {"samples as a real", with(base(), {"--samples", "1e3"}), "for --samples"},
      {"unknown format", with(base(), {"--format", "f32"}),
       "bad value 'f32' for --format (f64, i16 or i8)"},
      {"zero rate", with(base(), {"--rate", "0"}), "for --rate"},
      {"rate beyond 1e10", with(base(), {"--rate", "2e10"}), "for --rate"},
      {"rate not finite", with(base(), {"--rate", "inf"}), "for --rate"},
      {"rate NaN", with(base(), {"--rate", "nan"}), "for --rate"},
      {"zero records", with(base(), {"--records", "0"}), "for --records"},
      {"too many records", with(base(), {"--records", "100001"}), "for --records"},
      {"zero time-out", with(base(), {"--timeout", "0"}), "for --timeout"},
      {"channel 64", with(base(), {"--channels", "64"}), "for --channels"},
      {"channel twice", with(base(), {"--channels", "0,1,0"}), "for --channels"},
      {"overlapping ranges", with(base(), {"--channels", "0-2,2"}), "for --channels"},
      {"empty channel item", with(base(), {"--channels", "0,"}), "for --channels"},
      {"negative channel", with(base(), {"--channels", "-1"}), "for --channels"},
      {"inverted range", with(base(), {"--channels", "3-1"}), "for --channels"},
      {"plot too small", with(base(), {"--size", "100x100"}), "for --size"},
      {"plot size without x", with(base(), {"--size", "1000"}), "for --size"},
      {"empty file name", with(base(), {"--csv", ""}), "for --csv"},
      {"a value missing", with(base(), {"--npy"}), "--npy needs a value"},
      {"unknown option", with(base(), {"--bogus"}), "unknown option '--bogus'"},
      {"second resource", with(base(), {"Dev2"}), "unexpected argument 'Dev2'"},
      {"no resource",
       {"--channels", "0", "--samples", "10", "--rate", "1e6"},
       "no resource name given"},
      {"no channels", {"Dev4", "--samples", "10", "--rate", "1e6"}, "--channels is missing"},
      {"no samples", {"Dev4", "--channels", "0", "--rate", "1e6"}, "--samples is missing"},
      {"no rate", {"Dev4", "--channels", "0", "--samples", "10"}, "--rate is missing"},
      {"one file for two outputs", with(base(), {"--csv", "x", "--png", "x"}),
       "'x' is named for two outputs"},
      // 67108864 x 3 x 1 x 8 bytes: 1.5 GiB.
      {"more than the memory cap",
       {"Dev4", "--channels", "0", "--samples", "67108864", "--records", "3", "--rate", "1e6"},
       "--samples 67108864 x --records 3 x 1 channel(s) x 8 bytes is 1610612736 bytes, more "
       "than the 1 GiB a run may hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Arguments a = readArguments(c.args);
    EXPECT_FALSE(a.run);
    EXPECT_EQ(a.exitStatus, 2);
    EXPECT_EQ(a.out, "");
    // Each refusal text starts with the program name, carries the problem, and is followed by the
    // usage line after a newline.
    EXPECT_EQ(a.err.rfind("hsdig-fetch: ", 0), 0u) << a.err;
    EXPECT_NE(a.err.find(c.problem), std::string::npos) << a.err;
    EXPECT_NE(a.err.find("\nusage: hsdig-fetch RESOURCE"), std::string::npos) << a.err;
  }
}

TEST(Arguments, TheMemoryCapCountsTheSampleSize) {
  // 67108864 x 12 8-bit codes are 768 MiB and fit; 17 records are
  // 1140850688 bytes and do not.
  const Arguments a = readArguments({"Dev4", "--channels", "0", "--samples", "67108864",
                                     "--records", "12", "--rate", "1e6", "--format", "i8"});
  // 67108864 x 12 x 1 byte is 805306368 bytes, under the 1073741824 bytes of 1 GiB.
  EXPECT_TRUE(a.run) << a.err;
  const Arguments b = readArguments({"Dev4", "--channels", "0", "--samples", "67108864",
                                     "--records", "17", "--rate", "1e6", "--format", "i8"});
  EXPECT_FALSE(b.run);
  // The message states the computed product, so the size of one sample was taken from --format i8.
  EXPECT_NE(b.err.find("1140850688 bytes"), std::string::npos) << b.err;
}

}  // namespace
}  // namespace hsdig::fetch
