// The first remote calls end to end, measured: the same work (a) in-process
// on the simulated digitizer, (b) through the hsdigRemote_ exports against
// hsdig-host in another process, and (c) over a raw Unix socket with the
// same byte counts.
//
// - a small call, ConfigureVertical: round trip of (b) against (a) + (c);
// - FetchBinary16 of 1 Mi, 16 Mi and 64 Mi samples from a finished
//   acquisition: samples per second of (b) against (a), and (c) streaming
//   the same bytes;
// - five clients fetching 16 Mi samples each at once: aggregate rate;
// - the host's resident memory during the fetch loops and 2 s after.
//
//   bench_host [--quick]
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>


#include "client/Client.h"
#include "client/ClientManager.h"
#include "hsdig.h"
#include "hsdigRemote/hsdigRemote.h"
#include "session/IviWrapper.h"
#include "support/BenchArguments.h"
#include "support/BenchServers.h"
#include "support/BenchTiming.h"
#include "support/ServerProcess.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "bench_host: %s\n", what.c_str());
  std::exit(1);
}

// A status of zero or a positive warning passes; any negative status ends the run, with the
// failing step's name and the number in the message.
void check(ViStatus status, const char* what) {
  if (status < 0) fail(std::string(what) + " failed with status " + std::to_string(status));
}

// readlink does not add a terminator and returns the length, so only the first n bytes are used.
// The folder keeps its trailing slash: /opt/bench/bench_host with "hsdig-host" gives
// /opt/bench/hsdig-host. If the path has no slash, rfind gives npos, npos + 1 wraps to 0, and only
// the name is returned.
std::string besideThisProgram(const char* name) {
  std::vector<char> self(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (n <= 0) fail("cannot find this program's folder");
  std::string path(self.data(), static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + name;
}

// hsdig-host serving `resource` in a child process, until destroyed.
class HostProcess {
 public:
  // The child's standard output is the write end of a pipe, and its first line is read here. The
  // constructor returns only once the host has said it is serving.
  explicit HostProcess(const std::string& resource) {
    int out[2];
    if (::pipe(out) != 0) fail("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // The child closes its copy of the read end, so only this process holds it.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string program = besideThisProgram("hsdig-host");
    std::vector<char*> argv = {const_cast<char*>(program.c_str()),
                               const_cast<char*>(resource.c_str()), nullptr};
    // posix_spawn reports an error as its return value, so any nonzero result means no host was
    // started.
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
      fail("cannot start " + program);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The serving line says the host accepts clients.
    std::string line;
    char c = 0;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    // An empty line means the host closed its output without printing. It fails the check here
    // just as any other line without "serving" does.
    if (line.find("serving") == std::string::npos) fail("hsdig-host did not start: " + line);
  }
  // SIGTERM followed by waitpid blocks until the host has exited and is reaped.
  ~HostProcess() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  pid_t pid() const { return pid_; }
  // Resident memory in MiB.
  double residentMiB() const {
    // Reads the file word by word until the VmRSS key, whose value is in KiB. For example, "VmRSS:
    // 51200 kB" gives 50.0. The result is 0 when the process or the key is gone.
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string key;
    while (status >> key) {
      if (key == "VmRSS:") {
        double kib = 0;
        status >> kib;
        return kib / 1024.0;
      }
    }
    return 0;
  }

 private:
  pid_t pid_ = -1;
};

// A client session of the host: an engine session whose Client is
// registered with the host's server.
class RemoteSession {
 public:
  // The engine session is made first, and its handle is then tied by ClientManager to a Client
  // that reaches the host serving `resource`.
  explicit RemoteSession(const std::string& resource) {
    ViSession vi = 0;
    check(hsdig::IviWrapper(0).specificDriverNew("hsdig", "Simulate=1", &vi, 1),
          "an engine session");
    wrapper_ = std::make_unique<hsdig::IviWrapper>(vi);
    hsdig::client::ClientManager::instance().addClient(vi, resource, client_);
  }
  // Teardown reverses setup: the Client is taken back from ClientManager and disconnected before
  // the engine session is disposed.
  ~RemoteSession() {
    hsdig::Status status;
    hsdig::client::ClientManager::instance().removeClient(handle()).disconnect(status);
    wrapper_->dispose(1);
  }
  ViSession handle() const { return wrapper_->getSessionHandle(); }

 private:
  std::unique_ptr<hsdig::IviWrapper> wrapper_;
  hsdig::client::Client client_;
};

// One acquisition of `samples` samples of channel 0 alone, immediately
// triggered, through the driver functions `F` of either kind.
template <class Api>
void acquire(ViSession vi, int32_t samples, Api api) {
  // Both kinds of session get identical arguments, so the in-process record and the host's record
  // have the same length and rate.
  check(api.configureHorizontalTiming(vi, 100.0e6, samples, 0.0, 1, VI_TRUE), "timing");
  check(api.configureTriggerImmediate(vi), "trigger");
  // Only channels 1 to 3 are given a vertical setting here, and channel 0 keeps the one it already
  // had.
  for (const char* channel : {"1", "2", "3"}) {
    check(api.configureVertical(vi, channel, 1.0, 0.0, HSDIG_VAL_DC, 1.0, VI_FALSE), "channel");
  }
  // The acquisition starts only after timing, trigger and channels are set.
  check(api.initiateAcquisition(vi), "initiate");
}

// Each field's type is taken from an in-process function. kRemote compiles only while every
// hsdigRemote_ function has exactly the same signature.
struct DriverApi {
  decltype(&hsdig_ConfigureHorizontalTiming) configureHorizontalTiming;
  decltype(&hsdig_ConfigureTriggerImmediate) configureTriggerImmediate;
  decltype(&hsdig_ConfigureVertical) configureVertical;
  decltype(&hsdig_InitiateAcquisition) initiateAcquisition;
  decltype(&hsdig_FetchBinary16) fetchBinary16;
};
const DriverApi kInProcess{hsdig_ConfigureHorizontalTiming, hsdig_ConfigureTriggerImmediate,
                           hsdig_ConfigureVertical, hsdig_InitiateAcquisition,
                           hsdig_FetchBinary16};
const DriverApi kRemote{hsdigRemote_ConfigureHorizontalTiming,
                        hsdigRemote_ConfigureTriggerImmediate, hsdigRemote_ConfigureVertical,
                        hsdigRemote_InitiateAcquisition, hsdigRemote_FetchBinary16};

// Peak resident memory of the host while it runs.
class MemoryWatch {
 public:
  // stop_ and peak_ are declared before thread_, so they are initialised before the thread first
  // reads them. Sampling every 20 ms can miss a shorter peak.
  explicit MemoryWatch(const HostProcess& host) : host_(host) {
    thread_ = std::thread([this] {
      while (!stop_) {
        // This load, max and store is not one atomic step. Only the watch thread writes peak_,
        // though, so no value is lost.
        peak_ = std::max(peak_.load(), host_.residentMiB());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  // The join can wait up to one 20 ms sleep.
  ~MemoryWatch() {
    stop_ = true;
    thread_.join();
  }
  double peak() const { return peak_; }

 private:
  // The watch holds a reference, so the HostProcess must outlive it.
  const HostProcess& host_;
  std::atomic<bool> stop_{false};
  std::atomic<double> peak_{0};
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  if (auto stop = hsdig::bench::readQuickFlag(
          argc, argv, "bench_host",
          "  Prints a small call and FetchBinary16 loops in-process, through the\n"
          "  exports against hsdig-host, and over a raw socket; five clients at\n"
          "  once; and the host's resident memory.\n",
          quick)) {
    return *stop;
  }
  // The process id in the resource and folder names keeps runs that happen at the same time apart.
  const std::string resource = "BENCH::HOST" + std::to_string(::getpid());
  const std::string rawFolder = "/tmp/hsdig-bench-host-" + std::to_string(::getpid());
  ::mkdir(rawFolder.c_str(), 0700);
  const std::string echoPath = rawFolder + "/echo", streamPath = rawFolder + "/stream";
  // The raw servers run in a child of their own, as the host does.
  hsdig::bench::ServerProcess rawServers = hsdig::bench::spawnServer([&] {
    hsdig::bench::serveRawEcho(echoPath);
    hsdig::bench::serveRawStream(streamPath);
    return std::function<void()>();
  });

  // The host starts only after the raw servers have been spawned, and it is accepting clients once
  // this line returns.
  HostProcess host(resource);
  ViSession local = 0;
  check(hsdig_InitWithOptions(const_cast<ViRsrc>("BENCH::LOCAL"), VI_FALSE, VI_FALSE, "", &local),
        "the in-process session");
  auto remote = std::make_unique<RemoteSession>(resource);
  // The configure privilege is requested before any configuring call on the remote session.
  check(hsdigRemote_RequestPrivilege(remote->handle(), HSDIG_VAL_PRIVILEGE_CONFIGURE),
        "control of the host");
  hsdig::bench::RawSocketClient echo(echoPath), stream(streamPath);

  // A small call.
  const int rounds = quick ? 5 : 15, calls = quick ? 400 : 2000;
  auto configure = [](ViSession vi) {
    return [vi] { check(hsdig_ConfigureVertical(vi, "0", 1.0, 0.0, 1, 1.0, 1), "configure"); };
  };
  auto configureRemote = [](ViSession vi) {
    return [vi] {
      check(hsdigRemote_ConfigureVertical(vi, "0", 1.0, 0.0, 1, 1.0, 1), "configure");
    };
  };
  // One untimed pass keeps the cost of the first remote calls out of the measured rounds.
  hsdig::bench::medianSeconds(1, calls, configureRemote(remote->handle()));  // warm up
  const double inProcessCall = hsdig::bench::medianSeconds(rounds, calls, configure(local));
  const double remoteCall = hsdig::bench::medianSeconds(rounds, calls, configureRemote(remote->handle()));
  const double rawCall = hsdig::bench::medianSeconds(rounds, calls, [&] { echo.call(); });
  std::printf("small call (ConfigureVertical)   in-process %8.2f us   remote %8.2f us   raw %8.2f us\n",
              inProcessCall * 1e6, remoteCall * 1e6, rawCall * 1e6);
  // The target allows remote up to in-process plus 1.3 times raw. For example, 2 us in-process and
  // 10 us raw give a 15 us budget, and a 12 us remote call prints 0.80.
  std::printf("  remote / (in-process + 1.3 x raw) = %.2f   (target <= 1.00)\n\n",
              remoteCall / (inProcessCall + 1.3 * rawCall));

  // Fetch loops.
  std::printf("%-10s %14s %14s %14s %10s %10s\n", "samples", "in-process/s", "remote/s",
              "raw bytes/s", "rem/in", "rem/raw");
  double peakDuringFetches = 0;
  for (int32_t samples : {1 << 20, 1 << 24, 1 << 26}) {
    // Both sessions get a fresh acquisition of this size before its loops.
    acquire(local, samples, kInProcess);
    acquire(remote->handle(), samples, kRemote);
    std::vector<ViInt16> into(static_cast<std::size_t>(samples));
    hsdigWfmInfo info{};
    // Larger records get fewer fetches: 4 at 64 Mi, 8 at 16 Mi and 40 at 1 Mi, or 2, 3 and 10 with
    // --quick.
    const int fetches = samples >= (1 << 26) ? (quick ? 2 : 4) : samples >= (1 << 24) ? (quick ? 3 : 8) : (quick ? 10 : 40);
    auto fetchLocal = [&] {
      check(hsdig_FetchBinary16(local, "0", 10.0, samples, into.data(), &info), "fetch");
    };
    auto fetchRemote = [&] {
      check(hsdigRemote_FetchBinary16(remote->handle(), "0", 10.0, samples, into.data(), &info),
            "remote fetch");
    };
    // One untimed fetch on each side waits for its acquisition, so only data movement is timed.
    fetchLocal();
    fetchRemote();
    // The watch covers only the timed loops and ends with this iteration.
    MemoryWatch watch(host);
    const double local1 = hsdig::bench::medianSeconds(3, fetches, fetchLocal);
    const double remote1 = hsdig::bench::medianSeconds(3, fetches, fetchRemote);
    const double raw1 = hsdig::bench::medianSeconds(3, fetches, [&] { stream.receive(into.data(), into.size() * 2); });
    peakDuringFetches = std::max(peakDuringFetches, watch.peak());
    // The raw column counts bytes, two per sample. rem/in is the local time over the remote time:
    // 10 ms local against 20 ms remote prints 0.50, the target's edge.
    std::printf("%-10d %14.3g %14.3g %14.3g %10.2f %10.2f\n", samples, samples / local1,
                samples / remote1, 2.0 * samples / raw1, local1 / remote1, raw1 / remote1);
  }
  std::printf("  target: remote >= 0.5 x in-process at 16 Mi samples and above\n\n");

  // Five clients at once, each reading the last acquisition (level 1).
  {
    // The configuring session leaves a finished 16 Mi acquisition, fetched once, for the observers
    // to read. It is then released before they connect.
    acquire(remote->handle(), 1 << 24, kRemote);
    std::vector<ViInt16> warm(1 << 24);
    hsdigWfmInfo info{};
    check(hsdigRemote_FetchBinary16(remote->handle(), "0", 10.0, 1 << 24, warm.data(), &info),
          "fetch");
    remote.reset();
    std::vector<std::unique_ptr<RemoteSession>> clients;
    for (int i = 0; i < 5; ++i) {
      clients.push_back(std::make_unique<RemoteSession>(resource));
      check(hsdigRemote_RequestPrivilege(clients.back()->handle(), HSDIG_VAL_PRIVILEGE_OBSERVE),
            "observer");
    }
    const int perClient = quick ? 2 : 6;
    MemoryWatch watch(host);
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (auto& client : clients) {
      // Each thread captures its own handle by value and fills its own 32 MiB buffer.
      threads.emplace_back([&, vi = client->handle()] {
        std::vector<ViInt16> into(1 << 24);
        hsdigWfmInfo record{};
        for (int i = 0; i < perClient; ++i) {
          check(hsdigRemote_FetchBinary16(vi, "0", 10.0, 1 << 24, into.data(), &record),
                "observer fetch");
        }
      });
    }
    for (auto& t : threads) t.join();
    // The time runs from before the threads are created to the last join, so creating the threads
    // counts too.
    const double seconds = secondsSince(start);
    peakDuringFetches = std::max(peakDuringFetches, watch.peak());
    // The aggregate is 5 times perClient times 16 Mi samples, divided by the shared elapsed time.
    std::printf("five clients, 16 Mi samples each, %d fetches: %.3g samples/s aggregate\n\n",
                perClient, 5.0 * perClient * (1 << 24) / seconds);
  }

  std::this_thread::sleep_for(std::chrono::seconds(2));
  const double after = host.residentMiB();
  // The driver keeps its last acquisition (16 Mi samples, 32 MiB): a small
  // one takes its place, so that what stays is the host's own.
  {
    // This scope disconnects the session before the final two-second wait, so only the host's own
    // state remains.
    RemoteSession last(resource);
    check(hsdigRemote_RequestPrivilege(last.handle(), HSDIG_VAL_PRIVILEGE_CONFIGURE), "control");
    acquire(last.handle(), 1000, kRemote);
    std::vector<ViInt16> into(1000);
    hsdigWfmInfo info{};
    check(hsdigRemote_FetchBinary16(last.handle(), "0", 10.0, 1000, into.data(), &info), "fetch");
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));
  std::printf("host resident memory: peak %.1f MiB during the fetches, %.1f MiB 2 s after, "
              "%.1f MiB with a 1000-sample acquisition in place of the last one "
              "(target < 32 MiB)\n",
              peakDuringFetches, after, host.residentMiB());
  // The host is stopped when `host` goes out of scope at the end of main, after the raw servers
  // and their files are gone.
  hsdig_close(local);
  rawServers.finish();
  ::unlink(echoPath.c_str());
  ::unlink(streamPath.c_str());
  ::rmdir(rawFolder.c_str());
  return 0;
}
