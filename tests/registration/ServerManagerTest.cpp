// The server role's exports and the server manager: allocation and freeing,
// registration over the wire (also from real client processes), the
// privilege guard and the host's revoke.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "client/Client.h"
#include "client/ClientManager.h"
#include "Codes.h"
#include "errors/Exception.h"
#include "hsdig.h"
#include "hsdigRemote/hsdigRemote.h"
#include "server/ClientRegistrar.h"
#include "server/PrivilegeManager.h"
#include "server/ServerManager.h"
#include "support/EngineSession.h"
#include "support/PrivateSocketFolder.h"
#include "transport/PipeName.h"
#include "transport/TransportTestSupport.h"

// Passed to posix_spawn so spawned client processes inherit this process's environment.
extern char** environ;

namespace hsdig::server {
namespace {

// The status for allocating a resource whose server belongs to another host.
constexpr ViStatus kServerExists = static_cast<ViStatus>(0xBFFA9178);
// The status the privilege guard throws when a client's level is too low.
constexpr int32_t kNotEnoughPrivilege = -1074097791;  // 0xBFFA9181
// The listen refused (a local-authentication failure), as its transport
// status.
constexpr ViStatus kSquatted = static_cast<ViStatus>(0xBFFA915C);

// A private socket folder and a driver session of the simulated digitizer
// as the host session.
class ServerRole : public ::testing::Test {
 protected:
  // Each test gets its own host session on the simulated digitizer.
  void SetUp() override {
    ASSERT_EQ(hsdig_InitWithOptions(const_cast<ViRsrc>("SIM::HOST"), VI_FALSE, VI_FALSE, "", &host_),
              0);
  }
  // FreeServer returns 0 even when the host has no server, so tests that freed the server already
  // still pass here.
  void TearDown() override {
    EXPECT_EQ(hsdigRemote_FreeServer(host_), 0);
    hsdig_close(host_);
  }
  // A Client registered with the server of `resource`.
  int32_t registerOnce(const std::string& resource) {
    client::Client client;
    Status status;
    uint32_t stolen = 0;
    // connect registers the client and gives it a remote session id; disconnect unregisters it.
    client.connect(1, resource, stolen, status);
    const int32_t id = client.getRemoteSession();
    client.disconnect(status);  // unregisters
    return id;
  }

  // The socket folder used for this test's servers and client processes.
  test::PrivateSocketFolder folder_;
  ViSession host_ = 0;
};

TEST_F(ServerRole, AllocationIsOncePerResourceAndHost) {
  EXPECT_EQ(hsdigRemote_AllocateServer("PXI1::Slot2", host_), 0);
  EXPECT_EQ(hsdigRemote_AllocateServer("PXI1::Slot2", host_), 0);
  // Resource names match regardless of case and surrounding blanks, so this is the same server.
  EXPECT_EQ(hsdigRemote_AllocateServer(" pxi1::slot2 ", host_), 0) << "case and blanks";
  // The same resource under another host is refused.
  EXPECT_EQ(hsdigRemote_AllocateServer("PXI1::Slot2", host_ + 1000), kServerExists);
  EXPECT_EQ(hsdigRemote_AllocateServer(nullptr, host_), static_cast<ViStatus>(0xBFFA0058));
  // Freeing a host that has no server is not an error.
  EXPECT_EQ(hsdigRemote_FreeServer(host_ + 1000), 0) << "no server, nothing happens";

  auto& manager = ServerManager::instance();
  const std::string pipe = transport::pipeNameForResource("PXI1::Slot2");
  // pipeNameForResource gives the name the server listens on, and the manager maps that name back
  // to its host.
  EXPECT_EQ(manager.hostForName(pipe), host_);
  const int32_t firstId = registerOnce("PXI1::Slot2");
  EXPECT_GT(firstId, 0) << "served: a client registers";
  // The first client unregistered, yet the next id is one higher: ids are not reused.
  EXPECT_EQ(registerOnce("PXI1::Slot2"), firstId + 1);
  EXPECT_EQ(hsdigRemote_FreeServer(host_), 0);
  EXPECT_EQ(manager.findServerByName(pipe), nullptr);
  // After the free, the name is unknown both to the lookup and to hostForName.
  EXPECT_EQ(codeOf([&] { manager.hostForName(pipe); }), kUnknownClient);
  EXPECT_EQ(hsdigRemote_AllocateServer("PXI1::Slot2", host_), 0) << "allocated again";
}

TEST_F(ServerRole, FreeingForgetsTheClientsOfTheHost) {
  ASSERT_EQ(hsdigRemote_AllocateServer("PXI1::Slot3", host_), 0);
  client::Client client;
  Status status;
  uint32_t stolen = 0;
  client.connect(1, "PXI1::Slot3", stolen, status);
  const uint32_t id = static_cast<uint32_t>(client.getRemoteSession());
  // The server's registrar records the host session as the client's host.
  EXPECT_EQ(ClientRegistrar::instance().getClientRecord(id)->hostID, host_);
  EXPECT_EQ(hsdigRemote_FreeServer(host_), 0);
  // Freeing the server also removed the host's client records.
  EXPECT_EQ(codeOf([&] { ClientRegistrar::instance().getClientRecord(id); }), kUnknownClient);
  // If this threw, the test would fail.
  client.disconnect(status);  // the server is gone; never throws
}

TEST_F(ServerRole, RequestPrivilegeSetsTheLevelAndTellsTheDriver) {
  ASSERT_EQ(hsdigRemote_AllocateServer("PXI1::Slot4", host_), 0);
  test::EngineSession first, second;
  client::Client firstClient, secondClient;
  // Ties each engine session handle to a Client for the resource, so hsdigRemote calls on that
  // handle reach this host's server.
  client::ClientManager::instance().addClient(first.handle(), "PXI1::Slot4", firstClient);
  client::ClientManager::instance().addClient(second.handle(), "PXI1::Slot4", secondClient);
  const auto idOf = [](client::Client& c) { return static_cast<uint32_t>(c.getRemoteSession()); };

  EXPECT_EQ(hsdigRemote_RequestPrivilege(first.handle(), 2), 0);
  EXPECT_EQ(hsdigRemote_RequestPrivilege(second.handle(), 2), 0);
  auto& registrar = ClientRegistrar::instance();
  // The second client's request sent the first, the previous controller, back to level 1.
  EXPECT_EQ(registrar.getClientRecord(idOf(firstClient))->privilegeLevel, 1u);
  EXPECT_EQ(registrar.getClientRecord(idOf(secondClient))->privilegeLevel, 2u);
  ViInt32 level = -1;
  // Reads the level through the host's own driver session.
  ASSERT_EQ(hsdig_GetAttributeViInt32(host_, "", HSDIG_ATTR_PRIVILEGE_LEVEL, &level), 0);
  EXPECT_EQ(level, 2) << "the driver got the level";

  ViBoolean revoked = VI_FALSE;
  // A null out-pointer is rejected with an error status.
  EXPECT_EQ(hsdigRemote_RevokeControl(host_, nullptr), static_cast<ViStatus>(0xBFFA000F));
  EXPECT_EQ(hsdigRemote_RevokeControl(host_, &revoked), 0);
  EXPECT_EQ(revoked, VI_TRUE);
  // Revoking sends the controller back to level 1.
  EXPECT_EQ(registrar.getClientRecord(idOf(secondClient))->privilegeLevel, 1u);
  EXPECT_EQ(hsdigRemote_RevokeControl(host_, &revoked), 0);
  EXPECT_EQ(revoked, VI_FALSE) << "nobody left in control";
  EXPECT_EQ(hsdigRemote_RequestPrivilege(first.handle(), 9), HSDIG_ERROR_VALUE_OUT_OF_RANGE)
      << "the driver's refusal comes back";

  // The guard in front of the driver handlers: level 0 calls nothing, level
  // 1 reads, level 2 also controls.
  ViInt32 value = 0;
  // Drops the second client to level 0, where both the control call and the read are refused.
  EXPECT_EQ(hsdigRemote_RequestPrivilege(second.handle(), 0), 0);
  EXPECT_EQ(hsdigRemote_Abort(second.handle()), kNotEnoughPrivilege);
  EXPECT_EQ(hsdigRemote_GetAttributeViInt32(second.handle(), "", HSDIG_ATTR_PRIVILEGE_LEVEL, &value),
            kNotEnoughPrivilege);
  EXPECT_EQ(hsdigRemote_RequestPrivilege(second.handle(), 1), 0);
  EXPECT_EQ(hsdigRemote_Abort(second.handle()), kNotEnoughPrivilege);
  EXPECT_EQ(hsdigRemote_GetAttributeViInt32(second.handle(), "", HSDIG_ATTR_PRIVILEGE_LEVEL, &value),
            0);
  // The read returns 1, the level the driver was last given.
  EXPECT_EQ(value, 1);
  EXPECT_EQ(hsdigRemote_RequestPrivilege(second.handle(), 2), 0);
  EXPECT_EQ(hsdigRemote_Abort(second.handle()), 0);
  // Level 3 takes control on every call: the controller in between is sent
  // back to level 1.
  EXPECT_EQ(hsdigRemote_RequestPrivilege(first.handle(), 3), 0);
  // The second client takes control again while the first stays at level 3.
  EXPECT_EQ(hsdigRemote_RequestPrivilege(second.handle(), 2), 0);
  EXPECT_EQ(registrar.getClientRecord(idOf(secondClient))->privilegeLevel, 2u);
  // Any call from the level-3 client, even a read, takes control back.
  EXPECT_EQ(hsdigRemote_GetAttributeViInt32(first.handle(), "", HSDIG_ATTR_PRIVILEGE_LEVEL, &value),
            0);
  // This sends the second client to level 1, so its Abort is refused.
  EXPECT_EQ(registrar.getClientRecord(idOf(secondClient))->privilegeLevel, 1u);
  EXPECT_EQ(hsdigRemote_Abort(second.handle()), kNotEnoughPrivilege);

  for (ViSession handle : {first.handle(), second.handle()}) {
    Status status;
    // removeClient gives back the Client; disconnecting unregisters it before TearDown frees the
    // server.
    client::ClientManager::instance().removeClient(handle).disconnect(status);
  }
}

TEST_F(ServerRole, ANameSquattedByAnotherUserIsNotServedAndLeavesNothingBehind) {
  // Root is needed to run the peer under another user id.
  HSDIG_REQUIRE_ROOT();
  // The folder as the machine's is: anyone may make a socket in it.
  ASSERT_EQ(::chmod(folder_.path().c_str(), 01777), 0);
  const std::string pipe = transport::pipeNameForResource("PXI1::Squatted");
  transport::test::Peer squatter({"serve", folder_.path(), pipe, "same"},
                                 transport::test::kOtherUid);
  // Waits until the squatter is listening, so the allocation meets its socket.
  ASSERT_EQ(squatter.readLine(), "listening");
  // Descriptor and thread counts are taken before the allocation, to show the failed allocation
  // leaves neither behind.
  const int descriptors = transport::test::openDescriptorCount();
  const auto threads = std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                     std::filesystem::directory_iterator());

  EXPECT_EQ(hsdigRemote_AllocateServer("PXI1::Squatted", host_), kSquatted);
  EXPECT_EQ(ServerManager::instance().findServerByName(pipe), nullptr);
  EXPECT_EQ(codeOf([&] { ServerManager::instance().hostForName(pipe); }), kUnknownClient);
  EXPECT_EQ(transport::test::openDescriptorCount(), descriptors);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                          std::filesystem::directory_iterator()),
            threads);
}

TEST_F(ServerRole, TheGuardAllowsByLevelAndRecordsTheCall) {
  ASSERT_EQ(hsdigRemote_AllocateServer("PXI1::Slot5", host_), 0);
  auto& registrar = ClientRegistrar::instance();
  auto& manager = ServerManager::instance();
  uint32_t stolen = 0;
  const std::string pipe = transport::pipeNameForResource("PXI1::Slot5");
  // Registered directly with the singleton registrar under the server's pipe name and host;
  // process ids 1 and 2 are all this test uses them for.
  const uint32_t reader = registrar.registerClient(pipe, host_, 1, kHostFull, stolen);
  const uint32_t controller = registrar.registerClient(pipe, host_, 2, kHostFull, stolen);
  ClientRecord record;
  // The guard works on a copy, so after each setPrivilege the record is copied again.
  registrar.copyClientRecord(reader, record);
  // A default Status lets the guard go on; a failing status given to the guard is thrown as it is.
  const Status ok;
  // Level 0: no call at all.
  EXPECT_EQ(codeOf([&] { PrivilegeManager guard(record, false, kNotEnoughPrivilege, ok); }),
            kNotEnoughPrivilege);
  registrar.setPrivilege(reader, 1);
  registrar.copyClientRecord(reader, record);
  // True marks a controlling call; the thrown code is the one passed in, here kHostFull.
  EXPECT_EQ(codeOf([&] { PrivilegeManager guard(record, true, kHostFull, ok); }), kHostFull)
      << "level 1 may not control";
  {
    // While the guard lives, the call is recorded for this host and client, and the host counts as
    // being served.
    PrivilegeManager guard(record, false, kNotEnoughPrivilege, ok);
    EXPECT_TRUE(manager.isCallActive(host_, reader));
    EXPECT_TRUE(manager.isThreadServing(host_));
    EXPECT_EQ(manager.firstCallClient(host_), reader);
  }
  EXPECT_FALSE(manager.isCallActive(host_, reader)) << "the guard's end ends the call";
  // The given failing status is thrown even though the refusal code is 0.
  EXPECT_EQ(codeOf([&] { PrivilegeManager guard(record, false, 0, Status(-1074001234)); }),
            -1074001234);
  EXPECT_FALSE(manager.isCallActive(host_, reader)) << "a refused status leaves no call behind";

  registrar.setPrivilege(controller, 2);
  ClientRecord controlling;
  registrar.copyClientRecord(controller, controlling);
  {
    PrivilegeManager guard(controlling, true, kNotEnoughPrivilege, ok);
    // Revoking from inside the controller's own call changes nothing.
    ViBoolean revoked = VI_TRUE;
    // Revoking from inside the controller's own call reports nothing revoked.
    EXPECT_EQ(hsdigRemote_RevokeControl(host_, &revoked), 0);
    EXPECT_EQ(revoked, VI_FALSE);
    EXPECT_FALSE(manager.isCallerLevel3(host_));
  }
  // A level-3 call takes control first and is not recorded.
  registrar.setPrivilege(reader, 3);
  // Setting the reader to level 3 demoted the controller, so the controller is raised to 2 again.
  registrar.setPrivilege(controller, 2);
  registrar.copyClientRecord(reader, record);
  {
    PrivilegeManager guard(record, true, kNotEnoughPrivilege, ok);
    // Building the guard for the level-3 record has already demoted the controller.
    EXPECT_EQ(registrar.getClientRecord(controller)->privilegeLevel, 1u);
    EXPECT_FALSE(manager.isCallActive(host_, reader));
  }
}

// Client processes: "register_client FOLDER RESOURCE" beside this program.
struct ClientProcess {
  pid_t pid = 0;
  // The write end of the child's standard input.
  int input = -1;    // closing it ends the process
  // Reads the child's standard output.
  FILE* output = nullptr;
  // The first line the child printed, without its newline.
  std::string line;
};

ClientProcess startClient(const std::string& folder, const std::string& resource) {
  int in[2], out[2];
  // Close-on-exec: no other client process inherits these ends, so closing
  // the input ends this process alone.
  EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
  EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 clears close-on-exec on descriptors 0 and 1, so the child keeps its standard input and
  // output; it closes the parent's ends.
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string program = HSDIG_BINARY_DIR "/bin/register_client";
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(folder.c_str()),
                  const_cast<char*>(resource.c_str()), nullptr};
  ClientProcess process;
  EXPECT_EQ(posix_spawn(&process.pid, program.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // Closing the write end of out here lets fgets see end-of-file if the child exits without
  // printing.
  close(in[0]);
  close(out[1]);
  process.input = in[1];
  process.output = fdopen(out[0], "r");
  char buffer[128] = {};
  // Only the first line is read, at most 127 characters; it stays empty when the child printed
  // nothing.
  if (fgets(buffer, sizeof buffer, process.output) != nullptr) process.line = buffer;
  if (!process.line.empty() && process.line.back() == '\n') process.line.pop_back();
  return process;
}

void finish(ClientProcess& process, bool kill) {
  if (kill) ::kill(process.pid, SIGKILL);
  // Closing input ends a live child's read loop, so it disconnects and exits; waitpid then reaps
  // it.
  close(process.input);
  waitpid(process.pid, nullptr, 0);
  fclose(process.output);
}

TEST_F(ServerRole, FiveClientProcessesPerHostAndAKilledOneMakesRoom) {
  ASSERT_EQ(hsdigRemote_AllocateServer("PXI1::Slot6", host_), 0);
  std::vector<ClientProcess> clients;
  std::vector<int> ids;
  for (int i = 0; i < 5; ++i) {
    clients.push_back(startClient(folder_.path(), "PXI1::Slot6"));
    int id = 0;
    // Preset to 9, so a parsed 0 shows the child printed it.
    unsigned stolen = 9;
    // A "refused" line parses no fields, which fails here with the line shown.
    ASSERT_EQ(std::sscanf(clients.back().line.c_str(), "%d %u", &id, &stolen), 2)
        << clients.back().line;
    EXPECT_EQ(stolen, 0u);
    ids.push_back(id);
  }
  ClientProcess sixth = startClient(folder_.path(), "PXI1::Slot6");
  EXPECT_EQ(sixth.line, "refused " + std::to_string(kHostFull));
  // Not killed: the refused child exits once its input closes.
  finish(sixth, false);

  // Killing the third client lets the server treat its record as gone.
  finish(clients[2], true);
  ClientProcess seventh = startClient(folder_.path(), "PXI1::Slot6");
  int id = 0;
  unsigned stolen = 0;
  ASSERT_EQ(std::sscanf(seventh.line.c_str(), "%d %u", &id, &stolen), 2) << seventh.line;
  // The refusal of the sixth client took no id.
  EXPECT_EQ(id, ids[4] + 1) << "the refusal used no id";
  EXPECT_EQ(stolen, static_cast<unsigned>(ids[2])) << "the killed client's record made room";
  finish(seventh, false);
  for (std::size_t i : {0u, 1u, 3u, 4u}) finish(clients[i], false);
}

TEST_F(ServerRole, AServedNameFailsTheAllocationAndLeavesNothingBehind) {
  // Counts the entries of a directory; used on /proc/self/fd and /proc/self/task.
  const auto entries = [](const char* folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
  };
  // Runtimes that start helper threads on the first thread creation (the
  // thread sanitizer does) have done so before the baseline is taken.
  std::thread([] {}).join();
  const std::size_t descriptors = entries("/proc/self/fd");
  const std::size_t threads = entries("/proc/self/task");
  {
    // Another server already serves the name (not through the manager).
    Server other(transport::pipeNameForResource("PXI1::Slot7"));
    EXPECT_LT(hsdigRemote_AllocateServer("PXI1::Slot7", host_), 0);
    EXPECT_EQ(ServerManager::instance().findServerByHost(host_), nullptr);
  }
  // The other server has ended: what is left would be the allocation's.
  EXPECT_EQ(entries("/proc/self/fd"), descriptors) << "no descriptor left behind";
  // A joined thread may stay listed for a moment; one that never ends keeps
  // this wait, and the test, from finishing.
  while (entries("/proc/self/task") > threads) std::this_thread::yield();
}

// Hosts allocating, registering, revoking and freeing at once, each on its
// own resource; run under the thread sanitizer, this also checks the lock
// order of the manager and the registrar.
TEST_F(ServerRole, ManyHostsAtOnce) {
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      const std::string resource = "PXI2::Slot" + std::to_string(t);
      // Each thread has its own resource and host value, so no two threads share a server.
      const ViSession host = 5000 + static_cast<ViSession>(t);
      for (int round = 0; round < 5; ++round) {
        if (hsdigRemote_AllocateServer(resource.c_str(), host) != 0) ++failures;
        client::Client client;
        Status status;
        uint32_t stolen = 0;
        try {
          // A throw from connect is counted rather than ending the thread.
          client.connect(1, resource, stolen, status);
        } catch (...) {
          ++failures;
        }
        ViBoolean revoked = VI_TRUE;
        // revoked is preset to VI_TRUE, so the call must write VI_FALSE. No client here requested
        // a privilege, so there is no controller to revoke.
        if (hsdigRemote_RevokeControl(host, &revoked) != 0 || revoked != VI_FALSE) ++failures;
        client.disconnect(status);
        if (hsdigRemote_FreeServer(host) != 0) ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Every allocate, connect, revoke and free must have succeeded in all rounds.
  EXPECT_EQ(failures.load(), 0);
  for (int t = 0; t < 4; ++t) {
    // Each host freed its server in its last round.
    EXPECT_EQ(ServerManager::instance().findServerByHost(5000 + static_cast<ViSession>(t)),
              nullptr);
  }
}

}  // namespace
}  // namespace hsdig::server
