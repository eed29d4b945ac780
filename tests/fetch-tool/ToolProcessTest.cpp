// hsdig-fetch run as a program for what needs no instrument: help, bad
// usage, an output it cannot write, and a device the system does not know.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolRun.h"

namespace hsdig::test {
namespace {

// A complete, valid set of options after the resource. Each case changes only the part it tests
// and keeps the rest valid.
const std::vector<std::string> kRun = {"--channels", "0,1", "--samples", "1000", "--rate", "1e8"};

// Appends `rest` after `first`, which is taken by value and returned. For example, args({"Dev4",
// "--format", "f32"}) gives Dev4 --format f32 --channels 0,1 --samples 1000 --rate 1e8.
std::vector<std::string> args(std::vector<std::string> first,
                              const std::vector<std::string>& rest = kRun) {
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

TEST(FetchTool, HelpGoesToStandardOutput) {
  FetchFolder folder;
  // Help prints to standard output and exits with status 0, with nothing on standard error. The
  // text opens with the usage line and lists the options and the exit statuses.
  const ProgramRun run = runFetch({"--help"}, folder);
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_EQ(run.out.rfind("usage: hsdig-fetch RESOURCE --channels LIST --samples N --rate R "
                          "[--format f64|i16|i8]\n",
                          0),
            0u)
      << run.out;
  EXPECT_NE(run.out.find("--npy FILE"), std::string::npos);
  EXPECT_NE(run.out.find("Exit status: 0"), std::string::npos);
  EXPECT_EQ(run.err, "");
}

TEST(FetchTool, BadUsageNamesTheArgumentAndShowsTheUsageLine) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // The "-5" case passes its own options, since kRun already carries a valid --samples. In the
  // other cases the bad option comes before kRun's valid ones.
  const Case cases[] = {
      {args({"Dev4"}, {"--channels", "0,1", "--samples", "-5", "--rate", "1e8"}),
       "hsdig-fetch: bad value '-5' for --samples (a whole number from 1 to 67108864)\n"},
      {args({"Dev4", "--format", "f32"}),
       "hsdig-fetch: bad value 'f32' for --format (f64, i16 or i8)\n"},
      {args({"Dev4", "--frobnicate"}), "hsdig-fetch: unknown option '--frobnicate'\n"},
      {args({"Dev4", "--rate", "fast"}),
       "hsdig-fetch: bad value 'fast' for --rate (samples per second, above 0 and at most "
       "1e10)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    FetchFolder folder;
    const ProgramRun run = runFetch(c.args, folder);
    // Usage errors exit with status 2 and print nothing to standard output. The specific message
    // comes first, and the usage line follows after a newline.
    EXPECT_EQ(run.exitCode(), 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    EXPECT_NE(run.err.find("\nusage: hsdig-fetch RESOURCE --channels LIST"), std::string::npos)
        << run.err;
  }
}

TEST(FetchTool, AnOutputThatCannotBeWrittenIsRefusedBeforeTheOpen) {
  FetchFolder folder;
  const std::string target = folder.file("missing/out.csv");
  // The resource does not exist either: the output is checked first.
  const ProgramRun run = runFetch(args({"NoSuchDevice", "--csv", target}), folder);
  // Status 2, the usage class, comes before any device failure could give status 1. The message
  // names the folder that is missing, not the file.
  EXPECT_EQ(run.exitCode(), 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("hsdig-fetch: --csv " + target + ": folder " + folder.file("missing") +
                              ": No such file or directory\nusage: hsdig-fetch RESOURCE",
                          0),
            0u)
      << run.err;
}

TEST(FetchTool, AnUnknownDeviceGivesTheTranslatedErrorAndNoFile) {
  FetchFolder folder;
  const ProgramRun run = runFetch(
      args({"NoSuchDevice", "--csv", folder.file("out.csv"), "--npy", folder.file("out.npy")}),
      folder);
  // A device failure exits with status 1, unlike the status 2 of bad usage. Neither named output
  // file is created.
  EXPECT_EQ(run.exitCode(), 1);
  EXPECT_EQ(run.out, "");
  // The device lookup's status and its text, then the elaboration naming
  // the resource, indented under the first line.
  EXPECT_EQ(run.err.rfind("hsdig-fetch: opening NoSuchDevice: error 0xBFFA0060\n"
                          "  The resource name or logical name is not known to the system "
                          "configuration.\n",
                          0),
            0u)
      << run.err;
  // The elaboration line names the resource as it was given.
  EXPECT_NE(run.err.find("\n  Invalid identifier: NoSuchDevice\n"), std::string::npos) << run.err;
  EXPECT_EQ(folder.names(), std::vector<std::string>{});
}

}  // namespace
}  // namespace hsdig::test
