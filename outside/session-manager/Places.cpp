#include "Places.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace cvqm {

namespace {

constexpr const char* kDefaultFolder = "/tmp/hsdig-session-manager";
constexpr std::size_t kReadablePart = 40;

// FNV-1a, 64 bits: resources that differ anywhere get different files.
std::uint64_t hashOf(const std::string& text) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001B3ull;
  }
  return h;
}

int ensureFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 01777) == 0) {
    // The mode given to mkdir passes through the umask.
    return ::chmod(folder.c_str(), 01777) == 0 ? 0 : errno;
  }
  if (errno != EEXIST) return errno;
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return errno;
  // A symbolic link or a file in its place is somebody else's doing.
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  return 0;
}

}  // namespace

int placesOf(const std::string& resource, ResourcePlaces& places) {
  const char* chosen = std::getenv("HSDIG_SESSION_MANAGER_FOLDER");
  const std::string folder = chosen && *chosen ? chosen : kDefaultFolder;
  if (const int error = ensureFolder(folder)) return error;
  // A readable part for people who look into the folder, and the hash of
  // the whole name for uniqueness.
  std::string name;
  for (char c : resource) {
    if (name.size() == kReadablePart) break;
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
    name += plain ? c : '_';
  }
  char hash[24];
  std::snprintf(hash, sizeof hash, "-%016llx", static_cast<unsigned long long>(hashOf(resource)));
  const std::string base = folder + "/" + name + hash;
  places.sessionSocket = base + ".sessions";
  places.startLock = base + ".lock";
  return 0;
}

}  // namespace cvqm
