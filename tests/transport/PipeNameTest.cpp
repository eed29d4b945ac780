/*
 * Checks how resource names become pipe names, how pipe names become socket paths, and how the
 * folder holding the sockets is judged. The hash test compares pipeNameForResource against worked
 * values. The PipePathTest cases run resolvePipePath and ensureSocketFolder on folders planted
 * under the test's own folder, some of them owned by other users, and some run a peer process as
 * another user. Tests that point the socket folder elsewhere with setSocketFolderForTesting set it
 * back to folder() afterwards, so later cases resolve names in the test's own folder again.
 */
#include <sys/stat.h>
#include <thrift/transport/TTransportException.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "TransportTestSupport.h"
#include "transport/PipeName.h"
#include "transport/TPipe.h"
#include "transport/TPipeServer.h"

namespace hsdig::transport {
namespace {

// The hash starts at 5381, and each byte is first lowered and then folded in as hash*33 plus the
// signed byte. For example, "ab" gives (5381*33+97)*33+98 = 177670*33+98 = 5863208. "\xc3\x89"
// folds as -61 and then -119: (177573-61)*33-119 = 5857777. Blanks are dropped before hashing, so
// the blank cases match their compact forms.
TEST(PipeNameTest, NamesFollowTheHashRule) {
  struct Case {
    const char* what;
    std::string resource;
    std::string expected;
  };
  // 5381 * 33 = 177573; each byte is then added as a signed 8-bit value.
  const Case cases[] = {
      {"empty name", "", "HSDIG_20.0_5381"},
      {"one letter", "a", "HSDIG_20.0_177670"},
      {"upper case is lowered", "A", "HSDIG_20.0_177670"},
      {"two letters", "ab", "HSDIG_20.0_5863208"},
      {"white space of every kind is removed", " \ta\n\v\f\rb ", "HSDIG_20.0_5863208"},
      {"only white space", " \t \r\n", "HSDIG_20.0_5381"},
      {"byte 0x80 counts as -128", "\x80", "HSDIG_20.0_177445"},
      {"byte 0xFF counts as -1", "\xff", "HSDIG_20.0_177572"},
      {"a two-byte UTF-8 letter", "\xc3\x89", "HSDIG_20.0_5857777"},
      {"a resource name", "pxi1slot2", "HSDIG_20.0_249902967207467195"},
      {"the same with blanks and mixed case", "\tPxI1 sLoT2\n", "HSDIG_20.0_249902967207467195"},
      {"the next slot", "PXI1Slot3", "HSDIG_20.0_249902967207467196"},
      {"a long name wraps around at 64 bits", std::string(64, 'z'),
       "HSDIG_20.0_3848932427834323845"},
  };
  // SCOPED_TRACE labels a failing expectation with the case's description, so one loop can report
  // each case on its own.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pipeNameForResource(c.resource), c.expected);
  }
}

// Base for the path and folder tests: folder() is the per-test directory that the cases plant
// subfolders in.
class PipePathTest : public test::TransportTest {
 protected:
  // Makes the folder `tag` in this test's folder, owned by `uid` (this user
  // when negative), with `mode`.
  std::string plantFolder(const std::string& tag, mode_t mode, int uid = -1) {
    // The folder is created directly under the test's folder, so each tag must be new within one
    // test or mkdir fails.
    const std::string path = folder() + "/" + tag;
    EXPECT_EQ(::mkdir(path.c_str(), 0700), 0);
    if (uid >= 0) {
      EXPECT_EQ(::chown(path.c_str(), uid, uid), 0);
    }
    // chmod runs last and sets the exact bits. mkdir's mode is cut by the umask and does not
    // reliably set the sticky or set-group-id bits that cases such as 01777 and 03777 need.
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    return path;
  }
};

// Windows-style local pipe prefixes, in either case, are stripped to a bare name inside the socket
// folder. Absolute paths pass through outside the folder. Anything else that could name a remote
// host, climb out of the folder or hold a NUL is refused with EINVAL.
TEST_F(PipePathTest, NamesMapToTheSocketFolderOrAreRefused) {
  struct Case {
    const char* what;
    std::string name;
    int error;
    std::string path;  // expected when error is 0
    bool inFolder;
  };
  const std::string f = folder();
  const Case cases[] = {
      {"bare name", "HSDIG_20.0_1", 0, f + "/HSDIG_20.0_1", true},
      {"windows pipe path", "\\\\.\\pipe\\HSDIG_20.0_1", 0, f + "/HSDIG_20.0_1", true},
      {"windows prefix in upper case", "\\\\.\\PIPE\\x", 0, f + "/x", true},
      {"absolute path used as it stands", "/run/some.sock", 0, "/run/some.sock", false},
      {"remote pipe path", "\\\\server\\pipe\\x", EINVAL, "", false},
      {"two backslashes inside a name", "abc\\\\def", EINVAL, "", false},
      {"empty name", "", EINVAL, "", false},
      {"windows path without a name", "\\\\.\\pipe\\", EINVAL, "", false},
      {"climbing out of the folder", "..", EINVAL, "", false},
      {"relative path", "a/b", EINVAL, "", false},
      {"mapped name with a slash", "\\\\.\\pipe\\../x", EINVAL, "", false},
      {"embedded NUL", std::string("a\0b", 3), EINVAL, "", false},
      {"too long for a socket address", std::string(120, 'n'), ENAMETOOLONG, "", true},
      {"absolute path too long", "/" + std::string(110, 'n'), ENAMETOOLONG, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // path and inSocketFolder are only compared when no error is expected, since a refused name
    // carries no path worth checking.
    const PipePath resolved = resolvePipePath(c.name);
    EXPECT_EQ(resolved.error, c.error);
    if (c.error == 0) {
      EXPECT_EQ(resolved.path, c.path);
      EXPECT_EQ(resolved.inSocketFolder, c.inFolder);
    }
  }
}

// With umask 077, a folder made through the umask alone would come out 0700. The 01777 check
// therefore shows that the mode is set explicitly, so every user can add sockets but only remove
// their own.
TEST_F(PipePathTest, SocketFolderIsCreatedForEveryUserAndCheckedWhenPresent) {
  const std::string fresh = folder() + "/fresh";
  ::umask(077);
  ASSERT_EQ(ensureSocketFolder(fresh), 0);
  ::umask(022);
  struct stat info {};
  ASSERT_EQ(::lstat(fresh.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 01777u);
  // A second call on a folder that already has the right type and mode succeeds without changes.
  EXPECT_EQ(ensureSocketFolder(fresh), 0) << "an existing good folder is kept";

  const std::string link = folder() + "/link";
  ASSERT_EQ(::symlink(fresh.c_str(), link.c_str()), 0);
  // The link points at a good folder, yet it is refused with ENOTDIR, so the check must look at
  // the link itself, as lstat does, and not at its target.
  EXPECT_EQ(ensureSocketFolder(link), ENOTDIR) << "a symbolic link is not followed";
}

// A third user: neither this process's nor test::kOtherUid.
constexpr int kThirdUid = 65533;

// A folder owned by a third user is refused to a user who is neither that owner nor root, while
// its owner can still listen in it.
TEST_F(PipePathTest, AFolderOfAnotherUserIsRefusedToEveryOtherUserButRoot) {
  HSDIG_REQUIRE_ROOT();
  // Whoever makes the folder first could replace every other user's socket.
  const std::string planted = plantFolder("planted", 01777, kThirdUid);

  // The peer runs as test::kOtherUid and asks to serve "pipe" in the planted folder. Its first
  // output line is the listen error.
  test::Peer refused({"serve", planted, "pipe", "same"}, test::kOtherUid);
  EXPECT_EQ(refused.readLine(), "TCreateNamedPipe() failed: errno = 1");
  EXPECT_NE(::access((planted + "/pipe").c_str(), F_OK), 0) << "no socket file was made";
  const struct stat kept = test::statOf(planted);
  EXPECT_EQ(kept.st_uid, static_cast<uid_t>(kThirdUid)) << "a user who is not root repairs nothing";
  EXPECT_EQ(kept.st_mode & 07777, 01777u);

  // Its owner may use it.
  test::Peer owner({"serve", planted, "owners", "same"}, kThirdUid);
  EXPECT_EQ(owner.readLine(), "listening");
}

// Root reclaims a foreign-owned socket folder: owner and group become 0 and the mode becomes
// 01777, whatever mode the folder had before.
TEST_F(PipePathTest, RootTakesBackAFolderOfAnotherUser) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "only root repairs the folder; needs root to give it to another user";
  struct Case {
    const char* what;
    std::string tag;
    mode_t mode;
  };
  const Case cases[] = {
      {"private to its owner", "private", 0700},
      {"writable by all, not sticky", "open", 0777},
      {"sticky, set-group-id", "sticky", 03777},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string planted = plantFolder(c.tag, c.mode, test::kOtherUid);

    EXPECT_EQ(ensureSocketFolder(planted), 0);
    const struct stat repaired = test::statOf(planted);
    EXPECT_TRUE(S_ISDIR(repaired.st_mode));
    EXPECT_EQ(repaired.st_uid, 0u);
    EXPECT_EQ(repaired.st_gid, 0u);
    EXPECT_EQ(repaired.st_mode & 07777, 01777u);
  }

  // Through a listen: the server takes the folder back and serves in it.
  const std::string planted = plantFolder("listen", 0755, test::kOtherUid);
  // The listen below resolves the bare name "pipe" into the planted folder, so the repair is
  // reached through the server path and not only through a direct call.
  testing::setSocketFolderForTesting(planted);
  {
    TPipeServer server("pipe");
    server.listen();
    TPipe client("pipe");
    client.open();
    EXPECT_TRUE(client.isOpen());
  }
  // The folder is restored only after the block closes the server and client, so their cleanup
  // still runs against the planted folder.
  testing::setSocketFolderForTesting(folder());
  EXPECT_EQ(test::statOf(planted).st_uid, 0u);
  EXPECT_EQ(test::statOf(planted).st_mode & 07777, 01777u);
}

// Group or other write access without the sticky bit lets another user replace sockets, so both
// ensureSocketFolder and listen refuse such a folder. The folder keeps its mode because the
// process is its owner.
TEST_F(PipePathTest, AFolderOthersMayWriteToWithoutTheStickyBitIsRefused) {
  struct Case {
    const char* what;
    std::string tag;
    mode_t mode;
  };
  const Case cases[] = {
      {"writable by the group", "group", 0770},
      {"writable by others", "others", 0707},
      {"writable by all", "all", 0777},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string open = plantFolder(c.tag, c.mode);
    EXPECT_EQ(ensureSocketFolder(open), EPERM);
    testing::setSocketFolderForTesting(open);
    TPipeServer server("pipe");
    EXPECT_EQ(test::errorOf([&] { server.listen(); }), "TCreateNamedPipe() failed: errno = 1");
    testing::setSocketFolderForTesting(folder());
    EXPECT_NE(::access((open + "/pipe").c_str(), F_OK), 0) << "no socket file was made";
    EXPECT_EQ(test::statOf(open).st_mode & 07777, c.mode) << "the folder is left as it was";
  }
  // The last case needs a second user, so it is skipped when the process cannot switch users.
  if (!test::canSwitchUser()) return;
  // A user who is not root refuses such a folder of its own just the same.
  const std::string own = plantFolder("own", 0777, test::kOtherUid);
  test::Peer refused({"serve", own, "pipe", "same"}, test::kOtherUid);
  EXPECT_EQ(refused.readLine(), "TCreateNamedPipe() failed: errno = 1");
}

}  // namespace
}  // namespace hsdig::transport
