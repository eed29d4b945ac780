// The file formats: the NumPy header against the bytes numpy itself writes,
// CSV lines in volts from codes, the PNG's header, and whole-file output
// that leaves nothing behind when writing fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>

#include "CsvWriter.h"
#include "NpyWriter.h"
#include "OutputFile.h"
#include "PngPlot.h"
#include "ToolRun.h"

namespace hsdig::fetch {
namespace {

using test::FetchFolder;
using test::readFile;

// Two channels (2 and 5) of two records of three 16-bit codes each, with
// gains and offsets that make the volts exact in binary.
Waveforms smallI16() {
  // The twelve codes form four rows of three, channel-major. Rows 0 and 1 are channel 2, records 0
  // and 1; rows 2 and 3 are channel 5. Each row uses w.info at the same index.
  Waveforms w;
  w.resource = "Dev9";
  w.format = SampleFormat::I16;
  w.sampleRate = 1e8;
  w.channels = {2, 5};
  w.records = 2;
  w.samples = 3;
  w.i16 = {0, 1, -1, 100, 200, 300, 4, 8, 12, -32768, 0, 32767};
  w.info.assign(4, hsdigWfmInfo{});
  for (std::size_t i = 0; i < 4; ++i) {
    // With relativeInitialX -1e-8 and step 1e-8, the CSV times run -1e-08, 0, 1e-08.
    w.info[i].relativeInitialX = -1e-8;
    w.info[i].xIncrement = 1e-8;
    w.info[i].actualSamples = 3;
    w.info[i].gain = 0.5;
    // Only row 2 has an offset, so its codes 4, 8, 12 become 4 x 0.5 + 0.25 = 2.25, then 4.25 and
    // 6.25.
    w.info[i].offset = i == 2 ? 0.25 : 0.0;
  }
  // Row 3's gain maps the full-scale codes to -32768 / 32768 = -1 and 32767 / 32768 =
  // 0.999969482421875.
  w.info[3].gain = 1.0 / 32768;
  return w;
}

// Writes through writeWhole into a new temporary folder and expects an empty problem string. The
// file is read back before the folder is removed at return.
std::string written(const std::function<bool(std::FILE*)>& write) {
  FetchFolder folder;
  const std::string path = folder.file("out");
  EXPECT_EQ(writeWhole(path, write), "");
  return readFile(path);
}

// The 118 is 128 minus the 10-byte prefix. The 62-character dictionary, 55 spaces and a newline
// make exactly 118.
TEST(NpyHeader, TheBytesNumpyWrites) {
  // As numpy.lib.format.write_array_header_1_0 writes them: version 1.0,
  // header length 118 (0x76), the dictionary padded to 128 bytes in all.
  EXPECT_EQ(npyHeader("<f8", 2, 1000),
            std::string("\x93NUMPY\x01\x00\x76\x00", 10) +
                "{'descr': '<f8', 'fortran_order': False, 'shape': (2, 1000), }" +
                std::string(55, ' ') + "\n");
  // The longer shape adds 9 characters, so the padding shrinks to 46 and the total stays 128
  // bytes.
  EXPECT_EQ(npyHeader("|i1", 300000, 67108864),
            std::string("\x93NUMPY\x01\x00\x76\x00", 10) +
                "{'descr': '|i1', 'fortran_order': False, 'shape': (300000, 67108864), }" +
                std::string(46, ' ') + "\n");
  EXPECT_STREQ(npyType(SampleFormat::F64), "<f8");
  EXPECT_STREQ(npyType(SampleFormat::I16), "<i2");
  // A one-byte type carries "|" rather than a byte-order mark.
  EXPECT_STREQ(npyType(SampleFormat::I8), "|i1");
}

TEST(NpyWriter, HeaderThenTheCodesAsFetched) {
  const std::string file = written([](std::FILE* f) { return writeNpy(f, smallI16()); });
  // 128 header bytes plus 12 codes of 2 bytes each. The shape is (rows, samples), that is
  // (channels x records, 3).
  ASSERT_EQ(file.size(), 128u + 12 * 2);
  EXPECT_EQ(file.substr(10, 62), "{'descr': '<i2', 'fortran_order': False, 'shape': (4, 3), }   ");
  // Row 3 (channel 5, record 1): -32768, 0, 32767, little-endian.
  EXPECT_EQ(file.substr(128 + 18), std::string("\x00\x80\x00\x00\xff\x7f", 6));
  // Row 0 begins with codes 0 and 1, each as two little-endian bytes.
  EXPECT_EQ(file.substr(128, 4), std::string("\x00\x00\x01\x00", 4));
}

TEST(CsvWriter, HeaderNamesChannelsAndRecords) {
  // With a single record, columns are named by channel alone. With more records, each channel gets
  // one column per record, channel by channel.
  EXPECT_EQ(csvHeader({0, 1}, 1), "time_s,ch0,ch1");
  EXPECT_EQ(csvHeader({2, 5}, 2), "time_s,ch2_rec0,ch2_rec1,ch5_rec0,ch5_rec1");
  EXPECT_EQ(csvHeader({3}, 1), "time_s,ch3");
}

TEST(CsvWriter, NumbersReadBackAsWritten) {
  // Times computed as index x step, such as 3 * 1e-8 and 67108863 * 1e-9, must print in their
  // short form. Volts that are exact in binary, such as -0.0390625, keep every digit.
  EXPECT_EQ(csvTime(0), "0");
  EXPECT_EQ(csvTime(1e-8), "1e-08");
  EXPECT_EQ(csvTime(3 * 1e-8), "3e-08");
  EXPECT_EQ(csvTime(-5e-7 + 7 * 1e-9), "-4.93e-07");
  EXPECT_EQ(csvTime(67108863 * 1e-9), "0.067108863");
  EXPECT_EQ(csvVolts(0.125), "0.125");
  EXPECT_EQ(csvVolts(-0.0390625), "-0.0390625");
  EXPECT_EQ(csvVolts(1e-5), "1e-05");
  EXPECT_EQ(csvVolts(0.1), "0.1");
}

TEST(CsvWriter, OneLinePerSampleInVolts) {
  // volts = code x gain + offset of each waveform's own timing record.
  const std::string file = written([](std::FILE* f) { return writeCsv(f, smallI16()); });
  // Each line holds the time, then one volts value per row in header order. The second line is 0,
  // then 0.5, 100, 4.25 and 0.
  EXPECT_EQ(file,
            "time_s,ch2_rec0,ch2_rec1,ch5_rec0,ch5_rec1\n"
            "-1e-08,0,50,2.25,-1\n"
            "0,0.5,100,4.25,0\n"
            "1e-08,-0.5,150,6.25,0.999969482421875\n");
}

TEST(PngPlot, ASignatureAndTheSizeAsked) {
  Waveforms w;
  w.resource = "Dev9";
  w.sampleRate = 1e8;
  w.channels = {0};
  w.records = 1;
  w.samples = 5000;  // more than two samples per pixel column: drawn as spans
  for (int i = 0; i < 5000; ++i) w.f64.push_back(0.4 * std::sin(i * 0.0628));
  w.info.assign(1, hsdigWfmInfo{});
  w.info[0].xIncrement = 1e-8;
  w.info[0].actualSamples = 5000;
  // 5000 samples across 640 columns is about 7.8 samples a column.
  const std::string file = written([&](std::FILE* f) { return writePng(f, w, 640, 400); });
  ASSERT_GE(file.size(), 33u);
  EXPECT_EQ(file.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // The first chunk: length 13, "IHDR", width 640 (0x280), height 400 (0x190).
  EXPECT_EQ(file.substr(8, 16),
            std::string("\x00\x00\x00\x0dIHDR\x00\x00\x02\x80\x00\x00\x01\x90", 16));
}

TEST(OutputFile, AFailedWriteLeavesTheOldFileAndNoOther) {
  FetchFolder folder;
  const std::string path = folder.file("kept.csv");
  ASSERT_EQ(writeWhole(path, [](std::FILE* f) { return std::fputs("old\n", f) >= 0; }), "");
  // The callback leaves a partial write and reports failure with errno ENOSPC. writeWhole must
  // return "writing PATH: " followed by the errno text.
  const std::string problem = writeWhole(path, [](std::FILE* f) {
    std::fputs("half a fi", f);
    errno = ENOSPC;
    return false;
  });
  EXPECT_EQ(problem, "writing " + path + ": No space left on device");
  // The earlier content is intact and no second file remains in the folder.
  EXPECT_EQ(readFile(path), "old\n");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"kept.csv"});
}

TEST(OutputFile, ANewFileGetsTheUmasksMode) {
  FetchFolder folder;
  // With umask 022, a new file's 0666 becomes 0644. The previous mask is put back right after the
  // write.
  const mode_t previous = ::umask(022);
  const std::string path = folder.file("new.npy");
  EXPECT_EQ(writeWhole(path, [](std::FILE* f) { return std::fputs("x", f) >= 0; }), "");
  ::umask(previous);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"new.npy"});
}

// outputProblem checks a path without creating anything. It reports a missing parent folder, a
// path that is itself a folder, and a parent that is a plain file. A writable path gives an empty
// string.
TEST(OutputFile, ProblemsFoundBeforeWriting) {
  FetchFolder folder;
  EXPECT_EQ(outputProblem(folder.file("fine.png")), "");
  EXPECT_EQ(outputProblem(folder.file("missing/x.png")),
            "folder " + folder.file("missing") + ": No such file or directory");
  EXPECT_EQ(outputProblem(folder.file("")), folder.file("") + " is a folder");
  // A callback that writes nothing still leaves an empty plain file named "plain".
  ASSERT_EQ(writeWhole(folder.file("plain"), [](std::FILE*) { return true; }), "");
  EXPECT_EQ(outputProblem(folder.file("plain/x.png")), folder.file("plain") + " is not a folder");
}

}  // namespace
}  // namespace hsdig::fetch
