// The raw-socket baselines the benchmarks measure against: servers run in
// a benchmark's child process (a 64-byte echo, a stream of any byte count)
// and their clients, and the wait until a server on a socket path accepts
// connections.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <thrift/transport/TSocket.h>

namespace hsdig::bench {

inline sockaddr_un addressOf(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) throw std::runtime_error("socket path too long");
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return addr;
}

// Reads or writes exactly `size` bytes; false when the peer left.
inline bool readAll(int fd, void* data, std::size_t size) {
  auto* at = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, at, size);
    if (n <= 0) return false;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}
inline bool writeAll(int fd, const void* data, std::size_t size) {
  const auto* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, at, size);
    if (n <= 0) return false;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Listens on `path` (replacing a stale file) and runs `serve(fd)` on a
// thread of its own for every connection.
template <class Serve>
void listenOn(const std::string& path, Serve serve) {
  ::unlink(path.c_str());
  int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr = addressOf(path);
  if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener, 128) != 0) {
    std::abort();
  }
  std::thread([listener, serve] {
    for (;;) {
      int fd = ::accept(listener, nullptr, nullptr);
      if (fd < 0) return;
      std::thread([fd, serve] {
        serve(fd);
        ::close(fd);
      }).detach();
    }
  }).detach();
}

// One thread per connection reads 64 bytes and writes them back until the
// peer leaves.
inline void serveRawEcho(const std::string& path) {
  listenOn(path, [](int fd) {
    char buf[64];
    while (readAll(fd, buf, sizeof buf) && writeAll(fd, buf, sizeof buf)) {
    }
  });
}

// One thread per connection reads an 8-byte count and writes that many
// bytes back, until the peer leaves: the floor for a reply of that size.
inline void serveRawStream(const std::string& path) {
  listenOn(path, [](int fd) {
    std::vector<char> bytes;
    uint64_t count = 0;
    while (readAll(fd, &count, sizeof count)) {
      if (bytes.size() < count) bytes.resize(count, 1);
      if (!writeAll(fd, bytes.data(), count)) return;
    }
  });
}

// The client of serveRawEcho (call) and serveRawStream (receive).
class RawSocketClient {
 public:
  explicit RawSocketClient(const std::string& path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr = addressOf(path);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      throw std::runtime_error("cannot connect to the raw socket server");
    }
  }
  ~RawSocketClient() { ::close(fd_); }
  RawSocketClient(const RawSocketClient&) = delete;
  RawSocketClient& operator=(const RawSocketClient&) = delete;

  // One 64-byte round trip.
  void call() {
    char buf[64] = {1};
    if (!writeAll(fd_, buf, sizeof buf) || !readAll(fd_, buf, sizeof buf)) {
      throw std::runtime_error("the echo failed");
    }
  }
  // `size` bytes asked for and received into `into`.
  void receive(void* into, uint64_t size) {
    if (!writeAll(fd_, &size, sizeof size) || !readAll(fd_, into, size)) {
      throw std::runtime_error("the stream failed");
    }
  }

 private:
  int fd_ = -1;
};

// Returns once a connection to `path` is accepted.
inline void waitUntilAccepting(const std::string& path) {
  for (;;) {
    try {
      apache::thrift::transport::TSocket probe(path);
      probe.open();
      probe.close();
      return;
    } catch (...) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}

}  // namespace hsdig::bench
