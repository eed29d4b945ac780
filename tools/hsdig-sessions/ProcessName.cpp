/*
 * Gives a process's program name from /proc. programName tries the first command-line argument,
 * cut to its last path component, and falls back to comm. Both files go through readHead, which
 * reads at most kMaxRead bytes and retries interrupted reads.
 */
#include "tools/hsdig-sessions/ProcessName.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/UniqueFd.h"

namespace hsdig::tools {

namespace {

constexpr std::size_t kMaxRead = 4096;

// At most kMaxRead bytes of `path`; nullopt when it cannot be opened or read.
std::optional<std::string> readHead(const std::string& path) {
  platform::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return std::nullopt;
  // The buffer is sized up front and trimmed to what was read, so a longer file is cut at 4096
  // bytes instead of being read to its end.
  std::string text(kMaxRead, '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t got = ::read(file.get(), text.data() + done, text.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  text.resize(done);
  return text;
}

}  // namespace

std::optional<std::string> programName(int64_t pid) {
  if (pid <= 0) return std::nullopt;
  const std::string folder = "/proc/" + std::to_string(pid);
  if (auto line = readHead(folder + "/cmdline")) {
    // cmdline separates arguments with NUL bytes, so "/usr/bin/foo\0-x" gives "foo"; with no NUL,
    // find gives npos and the whole text is kept.
    std::string first = line->substr(0, line->find('\0'));
    const auto slash = first.rfind('/');
    if (slash != std::string::npos) first.erase(0, slash + 1);
    if (!first.empty()) return first;
  }
  auto comm = readHead(folder + "/comm");
  if (!comm) return std::nullopt;
  if (!comm->empty() && comm->back() == '\n') comm->pop_back();
  if (comm->empty()) return std::nullopt;
  return comm;
}

}  // namespace hsdig::tools
