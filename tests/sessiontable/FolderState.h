// Every file under a folder with its bytes and modification time, to tell
// that a reader changed nothing.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

namespace hsdig::test {

struct FileState {
  std::string bytes;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
  friend bool operator==(const FileState&, const FileState&) = default;
};

// Path (relative to `root`) to state, folders included with no bytes; empty
// when `root` does not exist.
inline std::map<std::string, FileState> folderState(const std::string& root) {
  std::map<std::string, FileState> files;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    const std::string path = it->path().string();
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) continue;
    FileState state;
    state.modifiedSeconds = info.st_mtim.tv_sec;
    state.modifiedNanoseconds = info.st_mtim.tv_nsec;
    if (S_ISREG(info.st_mode)) {
      std::ifstream in(path, std::ios::binary);
      state.bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    files[path.substr(root.size())] = state;
  }
  return files;
}

}  // namespace hsdig::test
