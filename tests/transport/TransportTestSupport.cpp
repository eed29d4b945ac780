/*
 * Implements the shared transport-test fixture and its helpers. SetUp records the open descriptor
 * count, clears the captured lines, installs a capturing diagnostic sink, makes a private
 * temporary root with a socket folder in it, and points the transport at that folder. TearDown
 * undoes those settings, removes the tree, and compares the descriptor count last. Captured lines
 * sit in a function-local vector behind one mutex, shared by the sink and by diagnostics(). Peer
 * starts transport_peer with pipes on its standard input and output, reads its output line by
 * line, and closes its input before reaping it.
 */
#include "TransportTestSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "contract/Diagnostics.h"
#include "transport/PipeName.h"

// posix_spawn hands this process's environment to the peer through this.
extern char** environ;

namespace hsdig::transport::test {

namespace {

std::mutex& sinkMutex() {
  static std::mutex mutex;
  return mutex;
}
std::vector<std::string>& captured() {
  static std::vector<std::string> lines;
  return lines;
}
void capture(const char* line) {
  std::lock_guard lock(sinkMutex());
  captured().emplace_back(line);
}

// transport_peer must sit beside the test executable, which is found by resolving /proc/self/exe.
std::string peerProgram() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "transport_peer";
}

}  // namespace

int openDescriptorCount() {
  int count = 0;
  DIR* dir = ::opendir("/proc/self/fd");
  // Without /proc the count is -1, so -1 before and after a test still compare equal in TearDown.
  if (dir == nullptr) return -1;
  while (dirent* entry = ::readdir(dir))
    if (entry->d_name[0] != '.') ++count;
  ::closedir(dir);
  return count - 1;  // the directory stream's own descriptor
}

std::vector<std::string> diagnostics() {
  std::lock_guard lock(sinkMutex());
  return captured();
}

bool sawDiagnostic(const std::string& line) {
  for (const auto& seen : diagnostics())
    if (seen == line) return true;
  return false;
}

// Only std::exception-derived throws are caught; anything else propagates to the test.
std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no exception";
}

bool readableNow(int fd) {
  pollfd entry{fd, POLLIN, 0};
  // A zero timeout returns at once; an error result of -1 reads as not readable.
  return ::poll(&entry, 1, 0) == 1;
}

struct stat statOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

void expectPassage(transport::TPipe& from, transport::TPipe& to, const std::string& text) {
  writeText(from, text);
  EXPECT_EQ(readText(to, static_cast<uint32_t>(text.size())), text);
}

void writeText(transport::TPipe& pipe, const std::string& text) {
  pipe.write(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
}

std::string readText(transport::TPipe& pipe, uint32_t size) {
  std::string got(size, '\0');
  pipe.readAll(reinterpret_cast<uint8_t*>(got.data()), size);
  return got;
}

bool canSwitchUser() {
  return ::geteuid() == 0;
}

void TransportTest::SetUp() {
  descriptorsBefore_ = openDescriptorCount();
  {
    std::lock_guard lock(sinkMutex());
    captured().clear();
  }
  diagnostics::installSink(&capture);
  // mkdtemp writes the created name over the XXXXXX in place, so pattern then holds the path.
  char pattern[] = "/tmp/hsdig-transport-test-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  root_ = pattern;
  // Peers that run as another user must reach the socket folder.
  ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
  socketFolder_ = root_ + "/pipes";
  ASSERT_EQ(ensureSocketFolder(socketFolder_), 0);
  testing::setSocketFolderForTesting(socketFolder_);
}

void TransportTest::TearDown() {
  // The folder and sink settings are reset before the tree is removed, and the descriptor check
  // comes last.
  testing::setSocketFolderForTesting("");
  diagnostics::installSink(&diagnostics::discard);
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
  EXPECT_EQ(openDescriptorCount(), descriptorsBefore_) << "descriptors leaked";
}

std::string TransportTest::uniqueName(const std::string& tag) const {
  // The folder is this test's own; the process id keeps names apart where a
  // test uses the machine-wide folder.
  return "pipe" + tag + "_" + std::to_string(::getpid());
}

Peer::Peer(const std::vector<std::string>& args, int asUid) {
  int in[2], out[2];
  // Close-on-exec keeps the other pipe ends out of the peer; dup2 onto 0 and 1 gives the peer
  // copies without that flag.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) std::abort();
  std::vector<std::string> all{peerProgram()};
  if (asUid >= 0) {
    all.emplace_back("--as-uid");
    all.emplace_back(std::to_string(asUid));
  }
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  // posix_spawn returns its error number rather than setting errno, which is why rc is printed as
  // the errno.
  const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  // The peer's pipe ends are already closed here, so fromPeer_ reads end of file once the peer
  // exits.
  toPeer_ = in[1];
  fromPeer_ = out[0];
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << argv[0] << ": errno " << rc;
    // With pid_ at -1, finish only closes the descriptors and returns a status of -1.
    pid_ = -1;
  }
}

Peer::~Peer() {
  finish();
}

// Output arriving in pieces is joined in pending_: reads of "list" and "ening\nx" return
// "listening" and keep "x" for the next call.
std::string Peer::readLine() {
  for (;;) {
    const auto newline = pending_.find('\n');
    if (newline != std::string::npos) {
      std::string line = pending_.substr(0, newline);
      pending_.erase(0, newline + 1);
      return line;
    }
    char chunk[256];
    const ssize_t got = ::read(fromPeer_, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::exchange(pending_, std::string());
    pending_.append(chunk, static_cast<size_t>(got));
  }
}

void Peer::writeLine(const std::string& line) {
  const std::string text = line + "\n";
  // A short write counts as a failure; an interrupted write is not retried.
  if (::write(toPeer_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    ADD_FAILURE() << "peer input closed";
}

int Peer::kill(int signal) {
  if (pid_ > 0) ::kill(pid_, signal);
  return finish();
}

int Peer::finish() {
  // The input is closed first, because a serving peer exits only when its input closes; waiting
  // before that could block forever.
  if (toPeer_ >= 0) ::close(std::exchange(toPeer_, -1));
  int status = -1;
  if (pid_ > 0) {
    // waitpid is retried when a signal interrupts it.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
  if (fromPeer_ >= 0) ::close(std::exchange(fromPeer_, -1));
  return status;
}

}  // namespace hsdig::transport::test
