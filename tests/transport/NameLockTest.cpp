// The name lock under which a server creates its socket file: a private file
// of the user next to the socket, taken for a bounded time.
#include <fcntl.h>
#include <sys/stat.h>
#include <thrift/transport/TTransportException.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "TransportTestSupport.h"
#include "transport/TPipe.h"
#include "transport/TPipeServer.h"

namespace hsdig::transport {
namespace {

using apache::thrift::transport::TTransportException;

class NameLockTest : public test::TransportTest {
 protected:
  // The lock file of this user for the pipe `name`: "<socket path>.<uid>.lock".
  std::string lockPathOf(const std::string& name) const {
    return pathOf(name) + "." + std::to_string(::geteuid()) + ".lock";
  }
};

void plantFile(const std::string& path, mode_t mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::fchmod(fd, mode), 0);
  ::close(fd);
}

TEST_F(NameLockTest, TheLockFileIsPrivateToItsUserAndStays) {
  // Even under a umask that lets everyone write, the lock file is the user's.
  const mode_t saved = ::umask(0);
  {
    TPipeServer server(uniqueName());
    server.listen();
    ::umask(saved);
    EXPECT_TRUE(server.isOpen());
  }
  struct stat info {};
  ASSERT_EQ(::lstat(lockPathOf(uniqueName()).c_str(), &info), 0)
      << "the lock file stays after its server";
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(info.st_uid, ::geteuid());

  // The file left behind serves the user's next server.
  TPipeServer again(uniqueName());
  again.listen();
  EXPECT_TRUE(again.isOpen());
}

TEST_F(NameLockTest, ALockFileThatIsNotThisUsersPrivateFileIsRefused) {
  struct Case {
    const char* what;
    std::string tag;
    std::function<void(const std::string&)> plant;
    const char* text;
  };
  const std::string target = folder() + "/private-target";
  plantFile(target, 0600);
  const Case cases[] = {
      {"a file others may write to", "others", [](const std::string& p) { plantFile(p, 0606); },
       "TCreateNamedPipe() failed: errno = 1"},
      {"a file the group may write to", "group", [](const std::string& p) { plantFile(p, 0620); },
       "TCreateNamedPipe() failed: errno = 1"},
      {"a named pipe", "fifo",
       [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "TCreateNamedPipe() failed: errno = 1"},
      {"a directory", "dir", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0700), 0); },
       "TCreateNamedPipe() failed: errno = 1"},
      {"a symbolic link to a private file", "link",
       [&](const std::string& p) { ASSERT_EQ(::symlink(target.c_str(), p.c_str()), 0); },
       "TCreateNamedPipe() failed: errno = 40"},
      {"a private file of another user (needs root)", "foreign",
       [](const std::string& p) {
         plantFile(p, 0600);
         ASSERT_EQ(::chown(p.c_str(), test::kOtherUid, test::kOtherUid), 0);
       },
       "TCreateNamedPipe() failed: errno = 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.tag == "foreign" && !test::canSwitchUser()) continue;
    const std::string name = uniqueName(c.tag);
    const std::string lock = lockPathOf(name);
    c.plant(lock);
    struct stat before {};
    ASSERT_EQ(::lstat(lock.c_str(), &before), 0);

    TPipeServer server(name);
    EXPECT_EQ(test::errorOf([&] { server.listen(); }), c.text);
    EXPECT_FALSE(server.isOpen());
    EXPECT_NE(::access(pathOf(name).c_str(), F_OK), 0) << "no socket file was made";
    struct stat after {};
    ASSERT_EQ(::lstat(lock.c_str(), &after), 0) << "the planted file is left alone";
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
  }
  EXPECT_TRUE(test::sawDiagnostic("TPipeServer::TCreateNamedPipe() GLE=errno = 1"));
}

TEST_F(NameLockTest, AnotherUserCannotTakeTheLock) {
  HSDIG_REQUIRE_ROOT();
  {
    TPipeServer first(uniqueName());
    first.listen();
  }
  // The lock file the first server left is this user's alone: another user
  // can neither open it nor make one of its own in its place.
  test::Peer other({"lock", lockPathOf(uniqueName())}, test::kOtherUid);
  EXPECT_EQ(other.readLine(), "errno = 13");
  TPipeServer server(uniqueName());
  server.listen();
  EXPECT_TRUE(server.isOpen());
}

TEST_F(NameLockTest, ALockHeldByAnotherProcessFailsTheListenInsteadOfWaitingForever) {
  test::Peer holder({"lock", lockPathOf(uniqueName())});
  ASSERT_EQ(holder.readLine(), "locked");

  TPipeServer server(uniqueName());
  EXPECT_EQ(test::errorOf([&] { server.listen(); }), "TCreateNamedPipe() failed: errno = 11");
  EXPECT_TRUE(test::sawDiagnostic("TPipeServer::TCreateNamedPipe() GLE=errno = 11"));
  EXPECT_FALSE(server.isOpen());
  EXPECT_NE(::access(pathOf(uniqueName()).c_str(), F_OK), 0) << "no socket file was made";

  // Once the holder is gone the name can be served.
  holder.finish();
  TPipeServer after(uniqueName());
  after.listen();
  EXPECT_TRUE(after.isOpen());
}

}  // namespace
}  // namespace hsdig::transport
