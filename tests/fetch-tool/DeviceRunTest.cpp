// hsdig-fetch on the simulated digitizer "Dev4", through the session manager and a host process as
// a user runs it: the files it writes, checked byte by byte and value by value. Channel c of the
// simulated digitizer carries a 0.4 V peak sine of (c + 1) MHz.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "ToolRun.h"

namespace hsdig::test {
namespace {

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  for (;;) {
    const std::size_t next = text.find(separator, at);
    parts.push_back(text.substr(at, next - at));
    if (next == std::string::npos) return parts;
    at = next + 1;
  }
}

double number(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  EXPECT_TRUE(!text.empty() && *end == '\0') << "not a number: '" << text << "'";
  return value;
}

std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

TEST(FetchToolOnDev4, WritesTheCsvTheArrayAndThePlotOfOneRun) {
  FetchFolder folder;
  const std::string csv = folder.file("run.csv"), npy = folder.file("run.npy"),
                    png = folder.file("run.png");
  const ProgramRun run = runFetch({"Dev4", "--channels", "0,1", "--samples", "1000", "--rate", "1e8",
                                "--csv", csv, "--npy", npy, "--png", png},
                               folder);
  ASSERT_EQ(run.exitCode(), 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "resource:    Dev4\n"
            "sample rate: 100000000 S/s (100 MS/s; at least 1e+08 asked for)\n"
            "samples:     1000 per record, 1 record, channels 0,1, format f64\n"
            "written:     " +
                csv + ", " + npy + ", " + png + "\n");
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"run.csv", "run.npy", "run.png"}));

  // The plot: the PNG signature, then the IHDR chunk (length 13) with the
  // default size, 1000 x 600 pixels.
  const std::string plot = readFile(png);
  ASSERT_GE(plot.size(), 24u);
  EXPECT_EQ(plot.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(bigEndian32(plot, 8), 13u);
  EXPECT_EQ(plot.substr(12, 4), "IHDR");
  EXPECT_EQ(bigEndian32(plot, 16), 1000u);
  EXPECT_EQ(bigEndian32(plot, 20), 600u);

  // The array: magic, version 1.0, the header length, the dictionary with
  // dtype <f8 and shape (2, 1000), then 2 x 1000 doubles.
  const std::string array = readFile(npy);
  ASSERT_EQ(array.size(), 128u + 2 * 1000 * 8);
  EXPECT_EQ(array.substr(0, 10), std::string("\x93NUMPY\x01\x00\x76\x00", 10));
  EXPECT_EQ(array.substr(10, 118),
            "{'descr': '<f8', 'fortran_order': False, 'shape': (2, 1000), }" +
                std::string(55, ' ') + "\n");
  std::vector<double> samples(2000);
  std::memcpy(samples.data(), array.data() + 128, 2000 * sizeof(double));

  // The table: a header and 1000 lines of three columns; time steps of
  // 1/rate = 10 ns from 0; the volts are the array's, value for value.
  std::vector<std::string> lines = split(readFile(csv), '\n');
  ASSERT_EQ(lines.back(), "");  // the last line ends with a newline
  lines.pop_back();
  ASSERT_EQ(lines.size(), 1001u);
  EXPECT_EQ(lines[0], "time_s,ch0,ch1");
  double peak0 = 0, peak1 = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const std::vector<std::string> columns = split(lines[i], ',');
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_NEAR(number(columns[0]), static_cast<double>(i - 1) * 10e-9, 1e-15);
    EXPECT_EQ(number(columns[1]), samples[i - 1]);
    EXPECT_EQ(number(columns[2]), samples[1000 + i - 1]);
    peak0 = std::max(peak0, std::fabs(number(columns[1])));
    peak1 = std::max(peak1, std::fabs(number(columns[2])));
  }
  EXPECT_EQ(number(split(lines[2], ',')[0]) - number(split(lines[1], ',')[0]), 1e-8);
  // 0.4 V peak sines, sampled 100 and 50 times a period, with noise of a
  // few hundred microvolts and a filter that leaves 0.4 V at 1 and 2 MHz.
  EXPECT_NEAR(peak0, 0.4, 0.01);
  EXPECT_NEAR(peak1, 0.4, 0.01);
}

TEST(FetchToolOnDev4, EachFormatHasItsTypeAndSize) {
  struct Case {
    const char* format;
    const char* descr;
    std::size_t size;
  } const cases[] = {{"f64", "<f8", 8}, {"i16", "<i2", 2}, {"i8", "|i1", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    FetchFolder folder;
    const std::string npy = folder.file("run.npy");
    const ProgramRun run = runFetch({"Dev4", "--channels", "2", "--samples", "300", "--rate", "5e7",
                                  "--records", "2", "--format", c.format, "--npy", npy},
                                 folder);
    ASSERT_EQ(run.exitCode(), 0) << run.err;
    EXPECT_NE(run.out.find("samples:     300 per record, 2 records, channels 2, format " +
                           std::string(c.format) + "\n"),
              std::string::npos)
        << run.out;
    const std::string array = readFile(npy);
    ASSERT_EQ(array.size(), 128u + 2 * 300 * c.size);
    EXPECT_EQ(array.substr(10, 61), "{'descr': '" + std::string(c.descr) +
                                        "', 'fortran_order': False, 'shape': (2, 300), }");
  }
}

TEST(FetchToolOnDev4, BinaryCodesAreWrittenAsVoltsInTheTable) {
  // 16-bit codes of channel 1 in three records: every record's column in
  // volts (code x gain + offset), a sine of 0.4 V peak in each.
  FetchFolder folder;
  const std::string csv = folder.file("codes.csv");
  const ProgramRun run = runFetch({"Dev4", "--channels", "1", "--samples", "500", "--rate", "1e8",
                                "--records", "3", "--format", "i16", "--csv", csv},
                               folder);
  ASSERT_EQ(run.exitCode(), 0) << run.err;
  std::vector<std::string> lines = split(readFile(csv), '\n');
  lines.pop_back();
  ASSERT_EQ(lines.size(), 501u);
  EXPECT_EQ(lines[0], "time_s,ch1_rec0,ch1_rec1,ch1_rec2");
  for (std::size_t column = 1; column <= 3; ++column) {
    SCOPED_TRACE(column);
    double low = 0, high = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const std::vector<std::string> columns = split(lines[i], ',');
      ASSERT_EQ(columns.size(), 4u);
      low = std::min(low, number(columns[column]));
      high = std::max(high, number(columns[column]));
    }
    EXPECT_NEAR(high, 0.4, 0.01);
    EXPECT_NEAR(low, -0.4, 0.01);
  }
}

TEST(FetchToolOnDev4, ARateBeyondTheModelsFastestIsSaid) {
  // Dev4 is an HSD-8 in the system configuration, whose fastest rate is
  // 125 MS/s: the digitizer takes it, and the run goes on with the samples
  // further apart than asked for.
  FetchFolder folder;
  const ProgramRun run =
      runFetch({"Dev4", "--channels", "0", "--samples", "100", "--rate", "1e10"}, folder);
  EXPECT_EQ(run.exitCode(), 0) << run.err;
  EXPECT_EQ(run.err.rfind("hsdig-fetch: the digitizer's fastest rate, ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(" 125 MS/s, is below the 10 GS/s asked for\n"), std::string::npos)
      << run.err;
  EXPECT_NE(run.out.find("(125 MS/s; its fastest, below the 1e+10 asked for)\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("written:     nothing\n"), std::string::npos) << run.out;
}

TEST(FetchToolOnDev4, AChannelTheModelLacksIsRefusedByTheDigitizer) {
  // Channel 8 is beyond every model: the largest, the HSD-8, has 0 to 7.
  FetchFolder folder;
  const ProgramRun run = runFetch({"Dev4", "--channels", "8", "--samples", "100", "--rate", "1e8",
                                "--npy", folder.file("none.npy")},
                               folder);
  EXPECT_EQ(run.exitCode(), 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("hsdig-fetch: enabling channels 8: error 0xBFFA", 0), 0u) << run.err;
  EXPECT_EQ(folder.names(), std::vector<std::string>{});
}

}  // namespace
}  // namespace hsdig::test
