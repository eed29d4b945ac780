// The library's diagnostic lines go to its own sink, which discards them
// unless another is installed. Thrift's process-wide output stays the one
// the host set, whatever sink is installed for the library.
#include <gtest/gtest.h>
#include <thrift/Thrift.h>

#include <string>
#include <vector>

#include "contract/Diagnostics.h"
#include "platform/Diagnostic.h"

namespace hsdig {
namespace {

using Lines = std::vector<std::string>;

Lines hostLines;
Lines libraryLines;

void hostOutput(const char* line) {
  hostLines.emplace_back(line);
}

void librarySink(const char* line) {
  libraryLines.emplace_back(line);
}

// The process stands in for a host that uses Thrift itself.
class Diagnostics : public ::testing::Test {
 protected:
  void SetUp() override {
    hostLines.clear();
    libraryLines.clear();
    apache::thrift::GlobalOutput.setOutputFunction(&hostOutput);
  }
  void TearDown() override {
    diagnostics::installSink(&diagnostics::discard);
    apache::thrift::GlobalOutput.setOutputFunction(&apache::thrift::TOutput::errorTimeWrapper);
  }
};

TEST_F(Diagnostics, LinesReachTheInstalledSinkAndThriftsOutputStaysTheHosts) {
  diagnostics::installSink(&librarySink);
  platform::reportLine("TPipe: write cancelled");
  platform::reportErrno("TPipe ::ReadFile errored GLE=", 104);
  apache::thrift::GlobalOutput("host: a line of its own");
  EXPECT_EQ(libraryLines,
            (Lines{"TPipe: write cancelled", "TPipe ::ReadFile errored GLE=errno = 104"}));
  EXPECT_EQ(hostLines, Lines{"host: a line of its own"});
}

TEST_F(Diagnostics, TheDiscardingSinkDropsLinesWithoutPassingThemToTheHost) {
  diagnostics::installSink(&librarySink);
  diagnostics::installSink(&diagnostics::discard);
  platform::reportLine("IOMultiTask::removeIOTask connection is double dead");
  platform::reportErrno("TPipe ::WriteFile errored GLE=", 32);
  EXPECT_EQ(libraryLines, Lines{});
  EXPECT_EQ(hostLines, Lines{});
}

}  // namespace
}  // namespace hsdig
