// A device database file for one test, named to the stand-in through its
// environment variable for as long as the object lives.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "Database.h"

namespace hsdig::test {

class TestDatabase {
 public:
  explicit TestDatabase(const std::string& content) {
    static std::atomic<int> counter{0};
    path_ = ::testing::TempDir() + "sysapi-" + std::to_string(getpid()) + "-" +
            std::to_string(counter++) + ".json";
    std::ofstream(path_, std::ios::binary) << content;
    if (const char* old = std::getenv(cvsys::kDatabaseVariable)) previous_ = old;
    setenv(cvsys::kDatabaseVariable, path_.c_str(), 1);
  }
  ~TestDatabase() {
    if (previous_) {
      setenv(cvsys::kDatabaseVariable, previous_->c_str(), 1);
    } else {
      unsetenv(cvsys::kDatabaseVariable);
    }
    std::remove(path_.c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::optional<std::string> previous_;
};

}  // namespace hsdig::test
