// The client's fetch path on its own: hsdigRemote_FetchBinary16 of 1 Mi,
// 16 Mi and 64 Mi samples against a server that answers with a prepared
// reply, and the raw Unix-socket stream of the same bytes into the same
// array, in one run.
//
// The prepared server serializes each reply once and, per request, only
// writes its bytes with the request's sequence id patched in, so the
// server costs what the raw stream's server costs and the figures are the
// client's: the request, the read of the reply and the samples into the
// caller's array.
//
//   bench_fetch [--quick]
#include <arpa/inet.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include "client/Client.h"
#include "client/ClientManager.h"
#include "hsdigEP.h"
#include "hsdigRemote/hsdigRemote.h"
#include "session/IviWrapper.h"
#include "support/BenchArguments.h"
#include "support/BenchServers.h"
#include "support/BenchTiming.h"
#include "support/ServerProcess.h"
#include "transport/PipeName.h"

namespace {

using Clock = std::chrono::steady_clock;
using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::transport::TMemoryBuffer;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "bench_fetch: %s\n", what.c_str());
  std::exit(1);
}

// One framed reply of method `name` carrying `result`, and where its
// sequence id sits in the frame.
struct PreparedReply {
  std::string frame;
  std::size_t seqidAt = 0;
};

template <class Result>
PreparedReply prepare(const std::string& name, const Result& result) {
  auto buffer = std::make_shared<TMemoryBuffer>();
  TBinaryProtocol protocol(buffer);
  protocol.writeMessageBegin(name, apache::thrift::protocol::T_REPLY, 0);
  result.write(&protocol);
  protocol.writeMessageEnd();
  const std::string payload = buffer->getBufferAsString();
  PreparedReply reply;
  const uint32_t length = htonl(static_cast<uint32_t>(payload.size()));
  reply.frame.assign(reinterpret_cast<const char*>(&length), 4);
  reply.frame += payload;
  reply.seqidAt = 4 + 4 + 4 + name.size();
  return reply;
}

// Serves `path`: reads each request frame, takes its method name and
// sequence id, and writes the prepared reply of that method.
void servePrepared(const std::string& path, std::map<std::string, PreparedReply> replies) {
  auto shared = std::make_shared<std::map<std::string, PreparedReply>>(std::move(replies));
  hsdig::bench::listenOn(path, [shared](int fd) {
    std::vector<char> request;
    for (;;) {
      uint32_t length = 0;
      if (!hsdig::bench::readAll(fd, &length, 4)) return;
      request.resize(ntohl(length));
      if (!hsdig::bench::readAll(fd, request.data(), request.size()) || request.size() < 12) return;
      uint32_t nameLength = 0;
      std::memcpy(&nameLength, request.data() + 4, 4);
      nameLength = ntohl(nameLength);
      if (8 + nameLength + 4 > request.size()) return;
      const std::string name(request.data() + 8, nameLength);
      auto found = shared->find(name);
      if (found == shared->end()) return;
      // One connection at a time: the reply's id is patched in place.
      std::memcpy(found->second.frame.data() + found->second.seqidAt, request.data() + 8 + nameLength,
                  4);
      if (!hsdig::bench::writeAll(fd, found->second.frame.data(), found->second.frame.size())) {
        return;
      }
    }
  });
}

std::map<std::string, PreparedReply> repliesFor(int32_t samples) {
  std::map<std::string, PreparedReply> replies;
  hsdig::hsdigEP_pingServer_result ping;
  replies["pingServer"] = prepare("pingServer", ping);
  hsdig::hsdigEP_registerClientSession_result registered;
  registered.success.clientID = 1;
  registered.__isset.success = true;
  replies["registerClientSession"] = prepare("registerClientSession", registered);
  hsdig::hsdigEP_unregisterClientSession_result unregistered;
  unregistered.__isset.success = true;
  replies["unregisterClientSession"] = prepare("unregisterClientSession", unregistered);
  hsdig::hsdigEP_omniReadOrFetch_result fetched;
  fetched.__isset.success = true;
  fetched.success.numRecords = 1;
  fetched.success.numPoints = samples;
  hsdig::TypeWfmInfo record;
  record.actualSamples = samples;
  record.xIncrement = 1e-8;
  record.gain = 1.0 / 32768;
  fetched.success.wfmInfoList.push_back(record);
  fetched.success.wfmData.assign(static_cast<std::size_t>(samples) * 2, '\x11');
  replies["omniReadOrFetch"] = prepare("omniReadOrFetch", fetched);
  return replies;
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  if (auto stop = hsdig::bench::readQuickFlag(
          argc, argv, "bench_fetch",
          "  Prints FetchBinary16 through the client export against a server that\n"
          "  answers with a prepared reply, and the raw socket stream of the same\n"
          "  bytes, for 1 Mi, 16 Mi and 64 Mi samples; then the ratios.\n",
          quick)) {
    return *stop;
  }
  char folderTemplate[] = "/tmp/hsdig-bench-fetch-XXXXXX";
  if (::mkdtemp(folderTemplate) == nullptr) fail("cannot make the socket folder");
  const std::string folder = folderTemplate;
  hsdig::transport::testing::setSocketFolderForTesting(folder);
  const std::string streamPath = folder + "/stream";

  std::printf("%-10s %14s %14s %10s\n", "samples", "export/s", "raw stream/s", "ratio");
  bool met = true;
  for (int32_t samples : {1 << 20, 1 << 24, 1 << 26}) {
    const std::string resource = "BENCH::FETCH" + std::to_string(samples);
    const std::string pipePath =
        hsdig::transport::resolvePipePath(hsdig::transport::pipeNameForResource(resource)).path;
    // The servers run in a child of their own.
    hsdig::bench::ServerProcess servers = hsdig::bench::spawnServer([&] {
      servePrepared(pipePath, repliesFor(samples));
      hsdig::bench::serveRawStream(streamPath);
      return std::function<void()>();
    });
    {
      ViSession vi = 0;
      if (hsdig::IviWrapper(0).specificDriverNew("hsdig", "Simulate=1", &vi, 1) != 0) {
        fail("cannot make an engine session");
      }
      hsdig::IviWrapper session(vi);
      hsdig::client::Client client;
      hsdig::client::ClientManager::instance().addClient(vi, resource, client);
      hsdig::bench::RawSocketClient stream(streamPath);
      std::vector<ViInt16> into(static_cast<std::size_t>(samples));
      hsdigWfmInfo info{};
      auto fetch = [&] {
        const ViStatus status = hsdigRemote_FetchBinary16(vi, "0", 10.0, samples, into.data(), &info);
        if (status != 0) fail("the fetch failed with status " + std::to_string(status));
      };
      auto raw = [&] { stream.receive(into.data(), into.size() * 2); };
      fetch();
      if (into[samples - 1] != 0x1111) fail("the samples did not arrive");
      raw();
      const int perRound = samples >= (1 << 26) ? 2 : samples >= (1 << 24) ? 6 : 40;
      const int rounds = quick ? 3 : 7;
      const double exportSeconds = hsdig::bench::medianSeconds(rounds, perRound, fetch);
      const double rawSeconds = hsdig::bench::medianSeconds(rounds, perRound, raw);
      const double ratio = rawSeconds / exportSeconds;
      if (samples >= (1 << 24) && ratio < 0.6) met = false;
      std::printf("%-10d %14.3g %14.3g %10.2f\n", samples, samples / exportSeconds,
                  samples / rawSeconds, ratio);
      hsdig::Status status;
      hsdig::client::ClientManager::instance().removeClient(vi).disconnect(status);
      session.dispose(1);
    }
    servers.finish();
  }
  std::printf("  export / raw stream at 16 Mi samples and above: target >= 0.60, %s\n",
              met ? "met" : "missed");
  hsdig::transport::testing::setSocketFolderForTesting("");
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
