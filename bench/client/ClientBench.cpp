// Measures one small call through the client export, hsdigRemote_ConfigureVertical,
// against two baselines over the same kind of socket: a raw 64-byte
// ping-pong and the stock Thrift client calling the stock threaded server.
// Then calls per second through the export from one thread, from eight
// threads sharing one session's Client, and from eight threads with a
// session and Client each.
//
// Each server runs in a child process of its own, as the instrument's owner
// would; the clients run here. All sockets live in a private folder that is
// removed at the end.
//
//   bench_client [--quick]
#include <dirent.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <thrift/TOutput.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/server/TThreadedServer.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TServerSocket.h>
#include <thrift/transport/TSocket.h>

#include "client/Client.h"
#include "client/ClientManager.h"
#include "contract/Diagnostics.h"
#include "hsdigEP.h"
#include "hsdigRemote/hsdigRemote.h"
#include "server/Server.h"
#include "session/IviWrapper.h"
#include "support/BenchArguments.h"
#include "support/BenchServers.h"
#include "support/ServerProcess.h"
#include "transport/PipeName.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "bench_client: %s\n", what);
  std::exit(1);
}

// The handler of both Thrift servers: configureVertical answers success at
// once, and registration accepts every client.
class BenchHandler : public hsdig::hsdigEPNull {
 public:
  void configureVertical(hsdig::RetStatus& ret, const hsdig::Nulls_hsdig_ConfigureVertical&,
                         int32_t, const std::string&, double, double, int32_t, double,
                         int16_t) override {
    ret.code = 0;
  }
  void registerClientSession(hsdig::RetRegisterClientSession& ret, const std::string&,
                             int32_t) override {
    ret.clientID = 1;
    ret.stolenClientID = 0;
    ret.status.code = 0;
  }
  void unregisterClientSession(hsdig::RetStatus& ret, int32_t) override { ret.code = 0; }
};

// ---------------------------------------------------------------------------
// Server processes

using hsdig::bench::ServerProcess;

// The stock threaded server with stock framing and the stock binary
// protocol, over a Unix socket path.
std::function<void()> serveStock(const std::string& path) {
  // The probe below fails until the server listens; Thrift would print
  // every failure.
  apache::thrift::GlobalOutput.setOutputFunction([](const char*) {});
  auto server = std::make_shared<apache::thrift::server::TThreadedServer>(
      std::make_shared<hsdig::hsdigEPProcessor>(std::make_shared<BenchHandler>()),
      std::make_shared<apache::thrift::transport::TServerSocket>(path),
      std::make_shared<apache::thrift::transport::TFramedTransportFactory>(),
      std::make_shared<apache::thrift::protocol::TBinaryProtocolFactory>());
  std::thread([server] { server->serve(); }).detach();
  hsdig::bench::waitUntilAccepting(path);
  return [path] { ::unlink(path.c_str()); };
}

// Our server on the resource's pipe name, as the instrument's owner runs it.
std::function<void()> serveOurs(const std::string& pipeName) {
  auto server = std::make_shared<hsdig::Server>(pipeName, std::make_shared<BenchHandler>());
  return [server] { server->stop(); };
}

// ---------------------------------------------------------------------------
// Clients

// The generated plain client over stock framing and the stock binary
// protocol.
class StockCaller {
 public:
  explicit StockCaller(const std::string& path) {
    auto socket = std::make_shared<apache::thrift::transport::TSocket>(path);
    framed_ = std::make_shared<apache::thrift::transport::TFramedTransport>(socket);
    client_ = std::make_unique<hsdig::hsdigEPClient>(
        std::make_shared<apache::thrift::protocol::TBinaryProtocol>(framed_));
    framed_->open();
  }
  ~StockCaller() { framed_->close(); }

  void call() {
    hsdig::RetStatus ret;
    client_->configureVertical(ret, hsdig::Nulls_hsdig_ConfigureVertical(), 1, "0", 1.0, 0.0, 1,
                               1.0, 1);
    if (ret.code != 0) fail("the stock server refused configureVertical");
  }

 private:
  std::shared_ptr<apache::thrift::transport::TTransport> framed_;
  std::unique_ptr<hsdig::hsdigEPClient> client_;
};

// An engine session registered with a connected Client of its own, as
// opening a remote session leaves it.
class ExportSession {
 public:
  explicit ExportSession(const std::string& resource) {
    ViSession vi = 0;
    if (hsdig::IviWrapper(0).specificDriverNew("hsdig", "Simulate=1", &vi, 1) != VI_SUCCESS) {
      fail("cannot open an engine session (is libcvivi.so built?)");
    }
    wrapper_ = std::make_unique<hsdig::IviWrapper>(vi);
    try {
      hsdig::client::ClientManager::instance().addClient(vi, resource, client_);
    } catch (...) {
      fail("cannot connect a Client to our server");
    }
  }
  ~ExportSession() {
    hsdig::client::ClientManager::instance().removeClient(handle());
    hsdig::Status status;
    client_.disconnect(status);
    wrapper_->dispose(1);
  }
  ExportSession(const ExportSession&) = delete;
  ExportSession& operator=(const ExportSession&) = delete;

  ViSession handle() const { return wrapper_->getSessionHandle(); }

  void call() const {
    if (hsdigRemote_ConfigureVertical(handle(), "0", 1.0, 0.0, 1, 1.0, 1) != VI_SUCCESS) {
      fail("hsdigRemote_ConfigureVertical failed");
    }
  }

 private:
  std::unique_ptr<hsdig::IviWrapper> wrapper_;
  hsdig::client::Client client_;
};

// ---------------------------------------------------------------------------
// Measurements

struct RoundTrips {
  double medianUs = 0;
  double p99Us = 0;
};

// Round trips of each caller in turn: `rounds` turns of calls/rounds calls
// each, so that a drift of the machine (CPU placement, other load) weighs
// on every caller alike.
std::vector<RoundTrips> measureRoundTrips(const std::vector<std::function<void()>>& callers,
                                          int calls) {
  const int rounds = 20;
  const int perRound = calls / rounds;
  for (const auto& call : callers) {
    for (int i = 0; i < 2000; ++i) call();  // warm-up
  }
  std::vector<std::vector<double>> us(callers.size());
  for (auto& samples : us) samples.reserve(static_cast<size_t>(perRound) * rounds);
  for (int round = 0; round < rounds; ++round) {
    for (size_t c = 0; c < callers.size(); ++c) {
      for (int i = 0; i < perRound; ++i) {
        auto start = Clock::now();
        callers[c]();
        us[c].push_back(secondsSince(start) * 1e6);
      }
    }
  }
  std::vector<RoundTrips> out(callers.size());
  for (size_t c = 0; c < callers.size(); ++c) {
    std::sort(us[c].begin(), us[c].end());
    out[c].medianUs = us[c][us[c].size() / 2];
    out[c].p99Us = us[c][us[c].size() * 99 / 100];
  }
  return out;
}

// Voluntary context switches so far: of this process (the callers) and of
// every thread of the server process `server`. A thread switches
// voluntarily when it blocks, so this counts the sleeps and wake-ups a call
// costs on either side.
long clientSwitches() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_nvcsw;
}
long serverSwitches(pid_t server) {
  long total = 0;
  const std::string tasks = "/proc/" + std::to_string(server) + "/task";
  DIR* dir = ::opendir(tasks.c_str());
  if (dir == nullptr) return 0;
  while (dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    FILE* status = std::fopen((tasks + "/" + entry->d_name + "/status").c_str(), "r");
    if (status == nullptr) continue;  // the thread ended meanwhile
    char line[256];
    static const char kKey[] = "voluntary_ctxt_switches:";
    while (std::fgets(line, sizeof line, status)) {
      if (std::strncmp(line, kKey, sizeof kKey - 1) == 0)
        total += std::atol(line + sizeof kKey - 1);
    }
    std::fclose(status);
  }
  ::closedir(dir);
  return total;
}

// Calls completed, the seconds from the common start to the last thread's
// end, and the voluntary context switches meanwhile on either side.
struct Run {
  double calls = 0;
  double seconds = 0;
  double clientSwitches = 0;
  double serverSwitches = 0;

  Run& operator+=(const Run& other) {
    calls += other.calls;
    seconds += other.seconds;
    clientSwitches += other.clientSwitches;
    serverSwitches += other.serverSwitches;
    return *this;
  }
};

// Runs `call(thread)` on `threads` threads for about `seconds` against the
// server process `server`.
Run runFor(int threads, double seconds, pid_t server, const std::function<void(int)>& call) {
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::atomic<bool> stop{false};
  std::vector<long> counts(static_cast<size_t>(threads), 0);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      ++ready;
      while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
      long n = 0;
      while (!stop.load(std::memory_order_relaxed)) {
        call(t);
        ++n;
      }
      counts[static_cast<size_t>(t)] = n;
    });
  }
  while (ready.load() < threads) std::this_thread::yield();
  const long clientBefore = clientSwitches();
  const long serverBefore = serverSwitches(server);
  auto start = Clock::now();
  go.store(true, std::memory_order_release);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop.store(true);
  for (auto& worker : workers) worker.join();
  Run run;
  run.seconds = secondsSince(start);
  // The main thread's own sleep and joins count too: a handful per run.
  run.clientSwitches = static_cast<double>(clientSwitches() - clientBefore);
  run.serverSwitches = static_cast<double>(serverSwitches(server) - serverBefore);
  for (long n : counts) run.calls += static_cast<double>(n);
  return run;
}

double callsPerSecond(const Run& run) {
  return run.calls / run.seconds;
}

// Every file the servers left in the private folder, then the folder.
void removeFolder(const std::string& folder) {
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") ::unlink((folder + "/" + name).c_str());
    }
    ::closedir(dir);
  }
  ::rmdir(folder.c_str());
}

const char* verdict(bool met) {
  return met ? "target met" : "target missed";
}

}  // namespace

int main(int argc, char** argv) {
  hsdig::diagnostics::installSink(&hsdig::diagnostics::discard);
  bool quick = false;
  if (auto stop = hsdig::bench::readQuickFlag(
          argc, argv, "bench_client",
          "  Prints round trips of a raw socket ping-pong, of the stock Thrift\n"
          "  client and server, and of hsdigRemote_ConfigureVertical against our\n"
          "  server; calls per second through the export from 1 thread, 8 threads\n"
          "  on one Client and 8 threads on 8 Clients; then the ratios.\n",
          quick)) {
    return *stop;
  }

  // The private socket folder must be in place before the servers are
  // forked: client and server derive the pipe path from it alike.
  char folderTemplate[] = "/tmp/hsdig-bench-client-XXXXXX";
  if (::mkdtemp(folderTemplate) == nullptr) fail("cannot make the socket folder");
  const std::string folder = folderTemplate;
  hsdig::transport::testing::setSocketFolderForTesting(folder);
  const std::string rawPath = folder + "/raw";
  const std::string stockPath = folder + "/stock";
  const std::string resource = "bench-client-" + std::to_string(::getpid());
  const std::string pipeName = hsdig::transport::pipeNameForResource(resource);

  std::vector<ServerProcess> servers;
  servers.push_back(hsdig::bench::spawnServer([&]() -> std::function<void()> {
    hsdig::bench::serveRawEcho(rawPath);
    return [rawPath] { ::unlink(rawPath.c_str()); };
  }));
  servers.push_back(hsdig::bench::spawnServer([&] { return serveStock(stockPath); }));
  servers.push_back(hsdig::bench::spawnServer([&] { return serveOurs(pipeName); }));

  constexpr int kThreads = 8;
  {
    hsdig::bench::RawSocketClient raw(rawPath);
    StockCaller stock(stockPath);
    std::vector<std::unique_ptr<ExportSession>> sessions;
    for (int s = 0; s < kThreads; ++s)
      sessions.push_back(std::make_unique<ExportSession>(resource));
    const ExportSession& first = *sessions.front();

    // Round trips, the three callers taking turns.
    const std::vector<RoundTrips> rtt = measureRoundTrips(
        {[&] { raw.call(); }, [&] { stock.call(); }, [&] { first.call(); }}, quick ? 4000 : 20000);

    // Calls per second through the export. The shared and the separate
    // Clients take turns, so that drift weighs on both alike.
    const double warmUp = quick ? 0.1 : 0.3;
    const double oneThreadSeconds = quick ? 0.4 : 1.5;
    const int turns = 4;
    const double turnSeconds = quick ? 0.1 : 0.4;
    const pid_t ours = servers[2].pid;
    runFor(1, warmUp, ours, [&](int) { first.call(); });
    const Run single = runFor(1, oneThreadSeconds, ours, [&](int) { first.call(); });
    auto shared = [&](int) { first.call(); };
    auto separate = [&](int t) { sessions[static_cast<size_t>(t)]->call(); };
    runFor(kThreads, warmUp, ours, shared);
    runFor(kThreads, warmUp, ours, separate);
    Run sharedRun, separateRun;
    for (int turn = 0; turn < turns; ++turn) {
      sharedRun += runFor(kThreads, turnSeconds, ours, shared);
      separateRun += runFor(kThreads, turnSeconds, ours, separate);
    }

    std::printf("%-40s %8s %8s %9s %8s %8s\n", "variant", "rtt50us", "rtt99us", "calls/s", "cliSw",
                "srvSw");
    auto roundTripRow = [](const char* name, const RoundTrips& r) {
      std::printf("%-40s %8.1f %8.1f %9s %8s %8s\n", name, r.medianUs, r.p99Us, "-", "-", "-");
    };
    auto rateRow = [](const char* name, const RoundTrips* r, const Run& run) {
      char median[16] = "-", p99[16] = "-";
      if (r != nullptr) {
        std::snprintf(median, sizeof median, "%.1f", r->medianUs);
        std::snprintf(p99, sizeof p99, "%.1f", r->p99Us);
      }
      std::printf("%-40s %8s %8s %9.0f %8.2f %8.2f\n", name, median, p99, callsPerSecond(run),
                  run.clientSwitches / run.calls, run.serverSwitches / run.calls);
    };
    roundTripRow("raw socket ping-pong, 64 bytes", rtt[0]);
    roundTripRow("stock Thrift client + TThreadedServer", rtt[1]);
    rateRow("export, 1 thread", &rtt[2], single);
    rateRow("export, 8 threads sharing one Client", nullptr, sharedRun);
    rateRow("export, 8 threads with a Client each", nullptr, separateRun);

    const double overRaw = rtt[2].medianUs / rtt[0].medianUs;
    const double overStock = rtt[2].medianUs / rtt[1].medianUs;
    const double sharing = callsPerSecond(sharedRun) / callsPerSecond(separateRun);
    std::printf("\nratios of the export\n");
    std::printf("  round trip (median) / raw ping-pong           %6.2f  (target <= 1.30)  %s\n",
                overRaw, verdict(overRaw <= 1.30));
    std::printf("  round trip (p99) / raw ping-pong              %6.2f\n",
                rtt[2].p99Us / rtt[0].p99Us);
    std::printf("  round trip (median) / stock Thrift            %6.2f\n", overStock);
    std::printf("  round trip (p99) / stock Thrift               %6.2f\n",
                rtt[2].p99Us / rtt[1].p99Us);
    std::printf("  calls/s 8 threads one Client / 8 Clients      %6.2f  (target >= 0.80)  %s\n",
                sharing, verdict(sharing >= 0.80));
  }
  for (auto& server : servers) server.finish();
  hsdig::transport::testing::setSocketFolderForTesting("");
  removeFolder(folder);
  return 0;
}
