// hsdig-host as a person runs it: a real process that serves a session of
// the simulated digitizer until SIGINT or SIGTERM, reached from this test
// process over its socket and through the library's own client.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "HostProcess.h"
#include "client/Client.h"
#include "errors/Status.h"

namespace hsdig::test {
namespace {

struct Announcement {
  std::string resource;
  std::string pipePath;
  long pid = 0;
};

// The serving line, taken apart; nothing when the line is not one.
std::optional<Announcement> announcement(const std::string& line) {
  static const std::regex serving(R"(^hsdig-host: serving (.+) on (/\S+), pid ([0-9]+)\n$)");
  std::smatch match;
  if (!std::regex_match(line, match, serving)) return std::nullopt;
  return Announcement{match[1], match[2], std::stol(match[3])};
}

// True when something listens at `path` and takes a connection.
bool accepts(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool connected =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

bool isSocket(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

std::string described(int waitStatus) {
  if (waitStatus == -1) return "still running";
  if (WIFSIGNALED(waitStatus)) return "killed by " + std::string(::strsignal(WTERMSIG(waitStatus)));
  return "exit " + std::to_string(WEXITSTATUS(waitStatus));
}

// Starts a host, checks that it announces the resource, its own pid and a
// socket of the machine's socket folder, that a client reaches it there,
// sends it `signal` and checks it ends with 0, having said nothing more and
// removed its socket.
void servesUntil(int signal) {
  const std::string resource = uniqueResource();
  HostProcess host({resource, "--model", "HSD-2"});
  const std::string line = host.firstLine();
  const auto served = announcement(line);
  ASSERT_TRUE(served) << "no serving line; standard output: " << host.out()
                      << "\nstandard error: " << host.err();
  host.announced(served->pipePath);
  EXPECT_EQ(served->resource, resource);
  EXPECT_EQ(served->pid, host.pid());
  EXPECT_TRUE(
      std::regex_match(served->pipePath, std::regex(R"(/tmp/\.hsdig-pipes/HSDIG_20\.0_[0-9]+)")))
      << served->pipePath;

  EXPECT_TRUE(isSocket(served->pipePath)) << served->pipePath;
  EXPECT_TRUE(accepts(served->pipePath)) << served->pipePath;
  // The library's client finds the host by the resource name alone, and
  // registers as the host's first client.
  {
    client::Client client;
    uint32_t stolen = 0;
    Status status;
    EXPECT_NO_THROW(client.connect(0, resource, stolen, status));
    EXPECT_EQ(status.code(), 0);
    EXPECT_EQ(client.getRemoteSession(), 1);
    EXPECT_EQ(stolen, 0u);
    Status left;
    client.disconnect(left);
    EXPECT_EQ(left.code(), 0);
  }

  host.signal(signal);
  const int ended = host.waitForExit();
  ASSERT_TRUE(ended != -1 && WIFEXITED(ended) && WEXITSTATUS(ended) == 0)
      << described(ended) << "\nstandard error: " << host.err();
  EXPECT_EQ(host.out(), line);
  EXPECT_EQ(host.err(), "");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(served->pipePath)))
      << served->pipePath << " is still there";
}

TEST(HostServes, UntilSigtermAndLeavesNoSocketBehind) {
  servesUntil(SIGTERM);
}

TEST(HostServes, UntilSigintAndLeavesNoSocketBehind) {
  servesUntil(SIGINT);
}

// A second host for a resource that one serves ends with 1 and the status
// and its text, and the first goes on serving.
TEST(HostRefuses, AResourceAnotherHostServes) {
  const std::string resource = uniqueResource();
  HostProcess first({resource});
  const auto served = announcement(first.firstLine());
  ASSERT_TRUE(served) << "no serving line; standard error: " << first.err();
  first.announced(served->pipePath);

  HostProcess second({resource});
  const int refused = second.waitForExit();
  EXPECT_TRUE(refused != -1 && WIFEXITED(refused) && WEXITSTATUS(refused) == 1)
      << described(refused);
  EXPECT_EQ(second.out(), "");
  EXPECT_EQ(second.err(),
            "hsdig-host: cannot serve '" + resource +
                "': status 0xBFFA9156\n"
                "  The connection to the server could not be opened. Make sure that the process "
                "that owns the instrument is running.\n"
                "hsdig-host: another process serves '" +
                resource + "' already, on " + served->pipePath + "\n");

  EXPECT_TRUE(isSocket(served->pipePath));
  EXPECT_TRUE(accepts(served->pipePath)) << served->pipePath;
  first.signal(SIGTERM);
  const int ended = first.waitForExit();
  EXPECT_TRUE(ended != -1 && WIFEXITED(ended) && WEXITSTATUS(ended) == 0) << described(ended);
  EXPECT_EQ(first.err(), "");
}

// A session the driver cannot open ends the host with 1 and the driver's
// status and text, before anything is served.
TEST(HostRefuses, AModelTheDigitizerDoesNotHave) {
  const std::string resource = uniqueResource();
  HostProcess host({resource, "--model", "HSD-9"});
  const int ended = host.waitForExit();
  EXPECT_TRUE(ended != -1 && WIFEXITED(ended) && WEXITSTATUS(ended) == 1) << described(ended);
  EXPECT_EQ(host.out(), "");
  EXPECT_EQ(host.err(), "hsdig-host: cannot open the simulated digitizer as '" + resource +
                            "': status 0xBFFA5011\n"
                            "  The DriverSetup entry of the option string names a model that "
                            "the driver does not know.\n");
}

constexpr const char* kUsage =
    "usage: hsdig-host RESOURCE [--options STRING | --model HSD-1|HSD-2|HSD-4|HSD-8]\n"
    "                  [--sessions SOCKET --lock FILE]\n"
    "       hsdig-host --help\n";

TEST(HostUsage, HelpGoesToStandardOutputWithExitZero) {
  HostProcess host({"--help"});
  const int ended = host.waitForExit();
  EXPECT_TRUE(ended != -1 && WIFEXITED(ended) && WEXITSTATUS(ended) == 0) << described(ended);
  EXPECT_EQ(host.out().rfind(std::string(kUsage) + "\n", 0), 0u) << host.out();
  EXPECT_NE(host.out().find("Exit status: 0 after SIGINT or SIGTERM"), std::string::npos);
  EXPECT_EQ(host.err(), "");
}

// Each bad command line ends with 2, says what is wrong and shows the usage
// on standard error, and serves nothing.
TEST(HostUsage, BadArgumentsExitWithTwoAndTheUsageOnStandardError) {
  const struct {
    std::vector<std::string> args;
    const char* problem;
  } cases[] = {
      {{}, "no resource name given"},
      {{"SIM::A", "--verbose"}, "unknown option '--verbose'"},
      {{"SIM::A", "--model"}, "--model needs a value"},
      {{"SIM::A", "--options"}, "--options needs a value"},
      {{"SIM::A", "SIM::B"}, "unexpected argument 'SIM::B' after the resource"},
      {{""}, "the resource name is empty"},
      {{"SIM::A", "--options", "Simulate=1", "--model", "HSD-2"},
       "--options and --model cannot both be given"},
      {{"SIM::A", "--sessions", "/tmp/s"}, "--sessions and --lock go together"},
      {{"SIM::A", "--lock", ""}, "--lock needs a path"},
  };
  for (const auto& bad : cases) {
    HostProcess host(bad.args);
    const int ended = host.waitForExit();
    EXPECT_TRUE(ended != -1 && WIFEXITED(ended) && WEXITSTATUS(ended) == 2)
        << bad.problem << ": " << described(ended);
    EXPECT_EQ(host.out(), "") << bad.problem;
    EXPECT_EQ(host.err(), "hsdig-host: " + std::string(bad.problem) + "\n" + kUsage);
  }
}

}  // namespace
}  // namespace hsdig::test
