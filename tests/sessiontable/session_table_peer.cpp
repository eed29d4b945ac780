// A process of the session table tests: it opens the table in the test's
// own place and plays one role, told by its arguments:
//   session_table_peer ROOT SEMAPHORE_PREFIX ROLE ARGS...
//   hold RESOURCE BEHAVIOR PRIORITY HANDLE  reserve and add one session, say
//                                "ready", then wait: a close request closes
//                                it ("closed HANDLE"), end of input removes it
//   reserve RESOURCE PRIORITY    reserve, say "status CODE"
//   grow COUNT                   add COUNT sessions of 1000-byte descriptions,
//                                say "ready", remove them at end of input
//   churn CYCLES FIRST_HANDLE    add and remove CYCLES sessions; exit 0 when
//                                every step did what it should
//   chaos SEED                   add, remove and reserve at random forever,
//                                saying "ready" after the first step
//   lockspin                     take the table lock, say "locked", sleep
// RESOURCE is one byte in decimal, repeated 16 times. Exit 2 on bad usage,
// 1 on a failure.
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "errors/StatusCodes.h"
#include "session/SessionInformationManager.h"

using namespace hsdig;
using namespace hsdig::sessiontable;

namespace {

SessionInformationManager* manager = nullptr;
int closedPipe[2] = {-1, -1};

void say(const std::string& line) {
  const std::string text = line + "\n";
  (void)!::write(1, text.data(), text.size());
}

ResourceId resource(const char* text) {
  ResourceId id;
  id.bytes.fill(static_cast<uint8_t>(std::atoi(text)));
  return id;
}

int32_t closeRoutine(uint32_t session) {
  Status status;
  manager->lock(status);
  manager->removeSession(session, status);
  manager->unlock();
  say("closed " + std::to_string(session));
  (void)!::write(closedPipe[1], "x", 1);
  return status.code();
}

// Waits for end of input or for the close routine; true when closed.
bool waitForEndOrClose() {
  pollfd fds[2] = {{0, POLLIN, 0}, {closedPipe[0], POLLIN, 0}};
  for (;;) {
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0) {
      char byte;
      (void)!::read(closedPipe[0], &byte, 1);
      return true;
    }
    if (fds[0].revents != 0) {
      char buffer[64];
      if (::read(0, buffer, sizeof buffer) <= 0) return false;
    }
  }
}

void add(uint32_t handle, AutoCloseBehavior behavior, int32_t priority, const ResourceId& id,
         const std::string& description, Status& status) {
  manager->addSession(id, handle, kNoCloseHandle, behavior, 0, kAllAccess, 64, priority, {},
                      description, "", status);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  if (::pipe(closedPipe) != 0) return 1;
  Status status;
  SessionInformationObjects objects(SharedObjectPlace(argv[1], argv[2]), kBaseName, status);
  manager = objects.manager();
  if (manager == nullptr) {
    std::fprintf(stderr, "cannot open the table: %d\n", status.code());
    return 1;
  }
  manager->setCloseFunction(&closeRoutine, status);
  const std::string role = argv[3];

  if (role == "hold" && argc == 8) {
    const ResourceId id = resource(argv[4]);
    const auto behavior = static_cast<AutoCloseBehavior>(std::atoi(argv[5]));
    const int32_t priority = std::atoi(argv[6]);
    const auto handle = static_cast<uint32_t>(std::atoll(argv[7]));
    manager->lock(status);
    manager->reserveResource(id, status::kResourceReserved, 0, kAllAccess, priority, status);
    add(handle, behavior, priority, id, "peer", status);
    manager->unlock();
    if (status.isError()) {
      say("status " + std::to_string(status.code()));
      return 1;
    }
    say("ready");
    if (waitForEndOrClose()) return 0;
    manager->lock(status);
    manager->removeSession(handle, status);
    manager->unlock();
    return status.isError() ? 1 : 0;
  }
  if (role == "reserve" && argc == 6) {
    manager->lock(status);
    manager->reserveResource(resource(argv[4]), status::kResourceReserved, 0, kAllAccess,
                             std::atoi(argv[5]), status);
    manager->unlock();
    say("status " + std::to_string(status.code()));
    return 0;
  }
  if (role == "grow" && argc == 5) {
    const int count = std::atoi(argv[4]);
    manager->lock(status);
    for (int i = 1; i <= count; ++i) {
      add(static_cast<uint32_t>(i), AutoCloseBehavior::Never, 0, resource("200"),
          std::string(1000, 'g'), status);
    }
    manager->unlock();
    if (status.isError()) return 1;
    say("ready");
    waitForEndOrClose();
    manager->lock(status);
    for (int i = 1; i <= count; ++i) manager->removeSession(static_cast<uint32_t>(i), status);
    manager->unlock();
    return status.isError() ? 1 : 0;
  }
  if (role == "churn" && argc == 6) {
    const int cycles = std::atoi(argv[4]);
    const auto first = static_cast<uint32_t>(std::atoll(argv[5]));
    char buffer[32];
    for (int i = 0; i < cycles; ++i) {
      const uint32_t handle = first + static_cast<uint32_t>(i);
      const std::string description = "churn " + std::to_string(handle);
      manager->lock(status);
      add(handle, i % 2 ? AutoCloseBehavior::Never : AutoCloseBehavior::SameProcess, 0,
          resource("150"), description, status);
      buffer[0] = '\0';
      manager->getDescription(handle, sizeof buffer, buffer, status);
      const bool found = description == buffer;
      manager->removeSession(handle, status);
      buffer[0] = '\0';
      manager->getDescription(handle, sizeof buffer, buffer, status);
      const bool gone = buffer[0] == '\0';
      manager->unlock();
      if (status.isError() || !found || !gone) {
        std::fprintf(stderr, "cycle %d: status %d found %d gone %d\n", i, status.code(), found,
                     gone);
        return 1;
      }
    }
    return 0;
  }
  if (role == "chaos" && argc == 5) {
    std::mt19937 random(static_cast<unsigned>(std::atoll(argv[4])));
    uint32_t next = 1;
    std::vector<uint32_t> held;
    for (uint64_t step = 0;; ++step) {
      Status stepStatus;
      manager->lock(stepStatus);
      const unsigned choice = random() % 4;
      if (choice < 2 || held.empty()) {
        const auto behavior = static_cast<AutoCloseBehavior>(random() % 3);
        add(next, behavior, 0, resource(std::to_string(100 + random() % 3).c_str()),
            std::string(random() % 300, 'c'), stepStatus);
        held.push_back(next++);
      } else if (choice == 2) {
        const std::size_t at = random() % held.size();
        manager->removeSession(held[at], stepStatus);
        held.erase(held.begin() + static_cast<long>(at));
      } else {
        manager->isResourceAvailable(resource("110"), 0, kAllAccess, 0, stepStatus);
      }
      manager->unlock();
      if (held.size() > 40) {
        manager->lock(stepStatus);
        for (uint32_t handle : held) manager->removeSession(handle, stepStatus);
        manager->unlock();
        held.clear();
      }
      if (step == 0) say("ready");
    }
  }
  if (role == "lockspin" && argc == 4) {
    manager->lock(status);
    say("locked");
    for (;;) ::pause();
  }
  return 2;
}
