// Servers the benchmarks measure against, run in a benchmark's child
// process: a raw 64-byte echo over a Unix socket, and the wait until a
// server on a socket path accepts connections.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <thrift/transport/TSocket.h>

namespace hsdig::bench {

// Listens on `path` (replacing a stale file); one thread per connection
// reads 64 bytes and writes them back until the peer leaves.
inline void serveRawEcho(const std::string& path) {
  ::unlink(path.c_str());
  int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener, 128) != 0) {
    std::abort();
  }
  std::thread([listener] {
    for (;;) {
      int fd = ::accept(listener, nullptr, nullptr);
      if (fd < 0) return;
      std::thread([fd] {
        char buf[64];
        for (;;) {
          size_t got = 0;
          while (got < sizeof buf) {
            ssize_t n = ::read(fd, buf + got, sizeof buf - got);
            if (n <= 0) {
              ::close(fd);
              return;
            }
            got += static_cast<size_t>(n);
          }
          if (::write(fd, buf, sizeof buf) != sizeof buf) {
            ::close(fd);
            return;
          }
        }
      }).detach();
    }
  }).detach();
}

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
