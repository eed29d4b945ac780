// The stand-in session manager with real host processes: it starts
// hsdig-host for a resource, shares it between the sessions of every
// process, and the host ends with the last session, also when the client
// processes die without releasing. Each test has a session-manager folder of
// its own and resources no other test uses.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "sessionmanager/cvQMSessionMgrAPI.h"
#include "support/ProcessState.h"
#include "transport/PipeName.h"

using hsdig::test::processGone;
using hsdig::test::waitUntilGone;

namespace {

// The limit for every start and release in these tests.
constexpr int32_t kTimeoutMs = 10000;

// Connects to the Unix socket that the resource's pipe name resolves to, and is true only if a
// listener accepts. The socket is closed either way. If socket() fails, connect on -1 fails too
// and the result is false.
bool pipeAccepts(const std::string& resource) {
  const std::string path =
      hsdig::transport::resolvePipePath(hsdig::transport::pipeNameForResource(resource)).path;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool accepted = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return accepted;
}

// Zero-initialised, so a failed start leaves host at 0 and an empty name.
struct Started {
  cvQMSessionMgrStatus status{};
  uint64_t host = 0;
  char name[CVQM_SESSION_NAME_SIZE] = {};
};

// Returns the status instead of asserting on it, so that tests can check failure codes. The
// default options open a simulated device.
Started initialize(const std::string& resource, const char* options = "Simulate=1",
                   int32_t timeoutMs = kTimeoutMs) {
  Started s;
  cvQMSessionMgrAPI_InitializeSessionOutOfProcess(s.name, "hsdig_32", resource.c_str(), 0, 0,
                                                  options, "", timeoutMs, &s.host, &s.status);
  return s;
}

// Returns only the status code, so that repeat and null releases can be checked.
int32_t release(const char* name) {
  cvQMSessionMgrStatus status{};
  cvQMSessionMgrAPI_ReleaseSessionOutOfProcess(name, kTimeoutMs, &status);
  return status.code;
}

// A child process that opens a session of `resource` and then ends
// without releasing it, at once or (`stay`) once killed. Returns the child
// and the host it was given (0 when the open failed).
std::pair<pid_t, uint64_t> sessionInChild(const std::string& resource, bool stay) {
  // The pipe carries the host number from the child to the parent.
  int report[2];
  if (::pipe(report) != 0) return {-1, 0};
  const pid_t child = ::fork();
  if (child == 0) {
    // The child opens its own session, so it is a separate client process of the same host.
    Started s = initialize(resource);
    const uint64_t host = s.status.code == 0 ? s.host : 0;
    (void)!::write(report[1], &host, sizeof host);
    if (stay) ::pause();
    ::_exit(0);
  }
  uint64_t host = 0;
  // A short read, for example from a child that died before writing, counts as host 0.
  if (::read(report[0], &host, sizeof host) != static_cast<ssize_t>(sizeof host)) host = 0;
  ::close(report[0]);
  ::close(report[1]);
  // The child is not reaped here; each caller waits for it.
  return {child, host};
}

class SessionManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp makes a fresh folder. The environment variable points the session manager at it, and
    // clearing the host program means the real host is started unless a test sets one.
    char folder[] = "/tmp/hsdig-sm-test-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    folder_ = folder;
    ::setenv("HSDIG_SESSION_MANAGER_FOLDER", folder, 1);
    ::unsetenv("HSDIG_HOST_PROGRAM");
  }
  void TearDown() override {
    ::unsetenv("HSDIG_HOST_PROGRAM");
    std::string command = "rm -rf '" + folder_ + "'";
    // The folder comes from mkdtemp and holds no quote, so the single quotes keep the shell
    // command intact.
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  // A resource of this test alone.
  std::string resource(const char* tag) {
    // The process id keeps these resources apart from those of test processes running at the same
    // time.
    return std::string("SMTest-") + tag + "-" + std::to_string(::getpid());
  }
  // A program at `path` in the test's folder with `body` as its shell text.
  std::string script(const char* name, const char* body) {
    const std::string path = folder_ + "/" + name;
    // The temporary stream is flushed and closed at the end of this statement, before chmod makes
    // the file executable.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
    return path;
  }
  std::string folder_;
};

TEST_F(SessionManagerTest, SessionsOfOneResourceShareOneHostThatEndsWithTheLast) {
  const std::string res = resource("share");
  Started first = initialize(res);
  ASSERT_EQ(first.status.code, 0) << first.status.text;
  EXPECT_EQ(first.name[0], '{') << "a GUID name is made";
  EXPECT_GT(first.host, 0u);
  EXPECT_TRUE(pipeAccepts(res)) << "served once started";

  Started second = initialize(res);
  ASSERT_EQ(second.status.code, 0) << second.status.text;
  EXPECT_EQ(second.host, first.host);
  EXPECT_STRNE(second.name, first.name);

  // Another process joins the same host and ends without releasing.
  const auto [child, childsHost] = sessionInChild(res, false);
  ASSERT_GT(child, 0);
  EXPECT_EQ(childsHost, first.host);
  int childStatus = 0;
  ASSERT_EQ(::waitpid(child, &childStatus, 0), child);

  EXPECT_EQ(release(first.name), 0);
  // The host value is used as the host's process id throughout these tests.
  EXPECT_FALSE(processGone(static_cast<long>(first.host))) << "one session is left";
  EXPECT_EQ(release(first.name), CVQM_ERROR_UNKNOWN_SESSION) << "released once only";
  EXPECT_EQ(release(second.name), 0);
  waitUntilGone(static_cast<long>(first.host));
  EXPECT_FALSE(pipeAccepts(res));

  // The next session starts a new host.
  Started again = initialize(res);
  ASSERT_EQ(again.status.code, 0) << again.status.text;
  EXPECT_NE(again.host, first.host);
  EXPECT_EQ(release(again.name), 0);
  waitUntilGone(static_cast<long>(again.host));
}

TEST_F(SessionManagerTest, AHostWhoseClientsAllDiedEnds) {
  const std::string res = resource("orphan");
  // The child stays paused until it is killed, so its session is never released and the host has
  // to notice the death by itself.
  const auto [child, host] = sessionInChild(res, true);
  ASSERT_GT(child, 0);
  ASSERT_GT(host, 0u);
  ::kill(child, SIGKILL);
  int childStatus = 0;
  ASSERT_EQ(::waitpid(child, &childStatus, 0), child);
  waitUntilGone(static_cast<long>(host));
}

TEST_F(SessionManagerTest, AKilledHostIsReplacedByTheNextSession) {
  const std::string res = resource("killed");
  Started first = initialize(res);
  ASSERT_EQ(first.status.code, 0) << first.status.text;
  ::kill(static_cast<pid_t>(first.host), SIGKILL);
  waitUntilGone(static_cast<long>(first.host));
  Started next = initialize(res);
  ASSERT_EQ(next.status.code, 0) << next.status.text;
  EXPECT_NE(next.host, first.host);
  EXPECT_TRUE(pipeAccepts(res));
  // The session of the killed host stays valid for release, and releasing it returns 0.
  EXPECT_EQ(release(first.name), 0) << "the dead host's session is still this process's to release";
  EXPECT_EQ(release(next.name), 0);
  waitUntilGone(static_cast<long>(next.host));
}

// Three ways a start fails, each with its own code: no program at the given path, a real host that
// exits on an unknown model, and a host that never serves within 300 ms.
TEST_F(SessionManagerTest, FailuresToStartSayWhy) {
  ::setenv("HSDIG_HOST_PROGRAM", (folder_ + "/missing").c_str(), 1);
  Started missing = initialize(resource("missing"));
  EXPECT_EQ(missing.status.code, CVQM_ERROR_HOST_NOT_FOUND);
  EXPECT_NE(std::strstr(missing.status.text, "hsdig-host"), nullptr) << missing.status.text;

  // The real host, refusing a model that does not exist.
  ::unsetenv("HSDIG_HOST_PROGRAM");
  Started exited = initialize(resource("exited"), "DriverSetup=Model:HSD-9");
  EXPECT_EQ(exited.status.code, CVQM_ERROR_HOST_EXITED);
  EXPECT_NE(std::strstr(exited.status.text, "cannot open the simulated digitizer"), nullptr)
      << exited.status.text;

  // A host that never serves is stopped once the time-out passes.
  const std::string pidFile = folder_ + "/slow.pid";
  ::setenv("HSDIG_HOST_PROGRAM",
           script("slow-host", ("echo $$ > '" + pidFile + "'; exec sleep 60").c_str()).c_str(), 1);
  Started slow = initialize(resource("slow"), "Simulate=1", 300);
  EXPECT_EQ(slow.status.code, CVQM_ERROR_TIMEOUT);
  long slowPid = 0;
  // The file is read after initialize returns; if the script never ran, slowPid stays 0 and the
  // assertion stops the test.
  std::ifstream(pidFile) >> slowPid;
  ASSERT_GT(slowPid, 0);
  waitUntilGone(slowPid);
}

TEST_F(SessionManagerTest, BadArgumentsAndAnEarlierErrorChangeNothing) {
  Started wrongDriver;
  // Any driver name other than "hsdig_32" is refused as an invalid argument.
  cvQMSessionMgrAPI_InitializeSessionOutOfProcess(wrongDriver.name, "other_32", "SMTest-x", 0, 0,
                                                  "", "", kTimeoutMs, &wrongDriver.host,
                                                  &wrongDriver.status);
  EXPECT_EQ(wrongDriver.status.code, CVQM_ERROR_INVALID_ARGUMENT);

  Started held;
  // A status that is already an error on entry makes the call do nothing: code, text and host are
  // all left as they were.
  held.status.code = -1;
  std::snprintf(held.status.text, sizeof held.status.text, "earlier");
  cvQMSessionMgrAPI_InitializeSessionOutOfProcess(held.name, "hsdig_32", "SMTest-y", 0, 0, "", "",
                                                  kTimeoutMs, &held.host, &held.status);
  EXPECT_EQ(held.status.code, -1);
  EXPECT_STREQ(held.status.text, "earlier");
  EXPECT_EQ(held.host, 0u);

  Started unterminated;
  // Filling the whole buffer leaves no terminating NUL, which is refused as an invalid argument.
  std::memset(unterminated.name, 'x', sizeof unterminated.name);
  cvQMSessionMgrAPI_InitializeSessionOutOfProcess(unterminated.name, "hsdig_32", "SMTest-z", 0, 0,
                                                  "", "", kTimeoutMs, &unterminated.host,
                                                  &unterminated.status);
  EXPECT_EQ(unterminated.status.code, CVQM_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(release(nullptr), CVQM_ERROR_INVALID_ARGUMENT);
}

}  // namespace
