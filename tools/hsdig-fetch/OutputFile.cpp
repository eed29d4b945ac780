/*
 * Writes each output through a temporary file beside it. outputProblem checks a path in advance
 * with stat and access. writeWhole creates the temporary with mkostemp, fills it through the
 * caller's callback, flushes and syncs it, then renames it over the final name.
 */
#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace hsdig::fetch {

namespace {

std::string folderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

std::string failure(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

}  // namespace

std::string outputProblem(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return path + " is a folder";
  const std::string folder = folderOf(path);
  if (::stat(folder.c_str(), &st) != 0) return failure("folder " + folder, errno);
  if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
  // Creating and renaming a file in the folder needs write and search permission on it.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return failure("folder " + folder, errno);
  return "";
}

std::string writeWhole(const std::string& path, const std::function<bool(std::FILE*)>& write) {
  const std::filesystem::path final(path);
  std::string temporary =
      (std::filesystem::path(folderOf(path)) / ("." + final.filename().string() + ".XXXXXX"))
          .string();
  // mkostemp replaces the XXXXXX in place, so the name is passed as writable data. Keeping the
  // temporary in the same folder lets rename replace the final name in one step.
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return failure("creating a file in " + folderOf(path), errno);
  // mkstemp makes the file 0600; an output file gets what any new file gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  std::string problem;
  // The umask can only be read by setting it, so it is set to 0 and put back; under umask 022 the
  // file gets 0644.
  if (::fchmod(fd, 0666 & ~mask) != 0) problem = failure("setting the mode of " + temporary, errno);
  std::FILE* out = ::fdopen(fd, "wb");
  if (out == nullptr) {
    if (problem.empty()) problem = failure("opening " + temporary, errno);
    ::close(fd);
  } else {
    // Cleared so that a callback that fails without setting errno is reported as EIO.
    errno = 0;
    if (problem.empty() && !write(out)) problem = failure("writing " + path, errno ? errno : EIO);
    if (problem.empty() && std::fflush(out) != 0) problem = failure("writing " + path, errno);
    // The data reaches the disk before the rename makes it visible under the final name.
    if (problem.empty() && ::fsync(fd) != 0) problem = failure("writing " + path, errno);
    if (std::fclose(out) != 0 && problem.empty()) problem = failure("writing " + path, errno);
  }
  if (problem.empty() && ::rename(temporary.c_str(), path.c_str()) != 0) {
    problem = failure("renaming " + temporary + " to " + path, errno);
  }
  // This also removes the temporary when the rename itself failed.
  if (!problem.empty()) ::unlink(temporary.c_str());
  return problem;
}

}  // namespace hsdig::fetch
