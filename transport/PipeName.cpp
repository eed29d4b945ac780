#include "transport/PipeName.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>

#include "platform/Identity.h"
#include "platform/UniqueFd.h"

namespace hsdig::transport {

namespace {

constexpr std::string_view kWindowsPipePrefix = "\\\\.\\pipe\\";

std::mutex& folderMutex() {
  static std::mutex mutex;
  return mutex;
}
std::string& folderOverride() {
  static std::string folder;
  return folder;
}

bool isWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char a = text[i], b = prefix[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// A name that may stand as one file name inside the socket folder.
bool isPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

PipePath checked(PipePath result) {
  if (result.error == 0 && result.path.size() >= sizeof(sockaddr_un::sun_path))
    result.error = ENAMETOOLONG;
  return result;
}

}  // namespace

std::string pipeNameForResource(std::string_view resourceName) {
  uint64_t hash = 5381;
  for (const char c : resourceName) {
    if (isWhiteSpace(c)) continue;
    const char lowered = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    const auto byte = static_cast<int64_t>(static_cast<int8_t>(lowered));
    hash = hash * 33 + static_cast<uint64_t>(byte);
  }
  return std::string(kPipeNamePrefix) + std::to_string(hash);
}

PipePath resolvePipePath(std::string_view pipeName) {
  if (pipeName.find(std::string_view("\0", 1)) != std::string_view::npos)
    return {std::string(pipeName), EINVAL, false};
  if (pipeName.find("\\\\") != std::string_view::npos) {
    // A full Windows path. Only the local pipe namespace has a meaning here.
    if (!startsWithIgnoringAsciiCase(pipeName, kWindowsPipePrefix))
      return {std::string(pipeName), EINVAL, false};
    pipeName.remove_prefix(kWindowsPipePrefix.size());
  } else if (!pipeName.empty() && pipeName.front() == '/') {
    return checked({std::string(pipeName), 0, false});
  }
  if (!isPlainFileName(pipeName)) return {std::string(pipeName), EINVAL, false};
  return checked({socketFolder() + "/" + std::string(pipeName), 0, true});
}

std::string socketFolder() {
  std::lock_guard lock(folderMutex());
  return folderOverride().empty() ? std::string(kDefaultSocketFolder) : folderOverride();
}

int ensureSocketFolder(const std::string& folder) {
  constexpr mode_t kFolderMode = S_ISVTX | S_IRWXU | S_IRWXG | S_IRWXO;
  constexpr uid_t kRoot = 0;
  const bool created = ::mkdir(folder.c_str(), kFolderMode) == 0;
  if (!created && errno != EEXIST) return errno;
  // Everything below goes through this descriptor, so the folder that is
  // checked is the one that is changed, whatever happens to the path.
  platform::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return errno == ELOOP ? ENOTDIR : errno;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;

  // The owner of the folder may remove or replace any file in it, sticky or
  // not, so a folder of another user would hand that user every server's
  // socket and every client's requests. Only root and this user are trusted
  // with it.
  const uid_t me = platform::effectiveUserId();
  if (info.st_uid != kRoot && info.st_uid != me) {
    if (me != kRoot) return EPERM;
    // Root takes the folder back rather than refusing it: refusing would let
    // any user who came first after a reboot keep every root server from
    // starting, and root is the one who can end that. Once root owns it and
    // it is sticky, the former owner keeps only its own files, which the
    // owner checks of the socket and the lock refuse to anyone else. The
    // changes go through the descriptor: a folder swapped in under the same
    // name meanwhile is never the one changed. The owner changes first, so
    // the former owner can no longer change the mode afterwards.
    if (::fchown(fd.get(), kRoot, 0) != 0) return errno;
    if (::fchmod(fd.get(), kFolderMode) != 0) return errno;
    // Sockets are bound by path, so the path must still lead to the folder
    // taken back. Until the fchown its former owner could move it away and
    // put another in its place; from now on, in a sticky parent such as
    // /tmp, only root can, so what this finds stays true.
    struct stat atPath {};
    if (::lstat(folder.c_str(), &atPath) != 0) return errno;
    if (atPath.st_dev != info.st_dev || atPath.st_ino != info.st_ino) return EPERM;
    return 0;
  }
  if (created) {
    // mkdir applies the umask; the folder is meant for every user.
    if (::fchmod(fd.get(), kFolderMode) != 0) return errno;
    return 0;
  }
  // Others who may write into a folder that is not sticky could remove or
  // replace this user's sockets.
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0) return EPERM;
  return 0;
}

namespace testing {
void setSocketFolderForTesting(const std::string& folder) {
  std::lock_guard lock(folderMutex());
  folderOverride() = folder;
}
}  // namespace testing

}  // namespace hsdig::transport
