// A private socket folder for the servers and clients of one test: pipe
// names resolve in it while it lives, and it is removed with everything in
// it (the name lock files servers leave behind) at the end.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "transport/PipeName.h"

namespace hsdig::test {

class PrivateSocketFolder {
 public:
  PrivateSocketFolder() {
    char folder[] = "/tmp/hsdig-test-XXXXXX";
    EXPECT_NE(mkdtemp(folder), nullptr);
    path_ = folder;
    transport::testing::setSocketFolderForTesting(path_);
  }
  ~PrivateSocketFolder() {
    transport::testing::setSocketFolderForTesting("");
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  PrivateSocketFolder(const PrivateSocketFolder&) = delete;
  PrivateSocketFolder& operator=(const PrivateSocketFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace hsdig::test
