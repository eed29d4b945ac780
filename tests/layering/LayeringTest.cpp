// The layer table of the top README holds: every folder of the project
// includes only itself and the folders its row allows, and every row allows
// only rows above it, so the folders form no cycle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Folders that may include anything: they test, measure or attack the rest.
const std::set<std::string> kUnchecked = {"tests", "bench", "fuzz"};
// Folders whose subfolders are separate components, each with its own row.
const std::set<std::string> kGroups = {"outside", "tools"};

struct LayerTable {
  std::vector<std::string> order;  // rows, lowest first
  std::map<std::string, std::set<std::string>> allowed;
};

// The fenced block after the "## Layers" heading: one row per folder, the
// folder first, then the folders it may include.
LayerTable readTable(const fs::path& readme) {
  std::ifstream in(readme);
  LayerTable table;
  std::string line;
  bool inSection = false, inBlock = false;
  while (std::getline(in, line)) {
    if (!inSection) {
      inSection = line == "## Layers";
      continue;
    }
    if (line.rfind("```", 0) == 0) {
      if (inBlock) break;
      inBlock = true;
      continue;
    }
    if (!inBlock) continue;
    std::istringstream words(line);
    std::string folder, dependency;
    if (!(words >> folder)) continue;
    table.order.push_back(folder);
    auto& allowed = table.allowed[folder];
    while (words >> dependency) allowed.insert(dependency);
  }
  return table;
}

bool isSource(const fs::path& path) {
  const auto ext = path.extension();
  return ext == ".c" || ext == ".cpp" || ext == ".h";
}

// The row a path relative to the source (or build) folder belongs to: the
// longest row that is a prefix of it, else its first component (or, in a
// group, its first two).
std::string folderOf(const std::string& relative, const LayerTable& table) {
  std::string best;
  for (const auto& row : table.order) {
    if (relative.rfind(row + "/", 0) == 0 && row.size() > best.size()) best = row;
  }
  if (!best.empty()) return best;
  const auto slash = relative.find('/');
  std::string top = relative.substr(0, slash);
  if (kGroups.count(top) && slash != std::string::npos) {
    const auto second = relative.find('/', slash + 1);
    if (second != std::string::npos) return relative.substr(0, second);
  }
  return top;
}

// Every problem found: includes the table does not allow, includes that
// resolve nowhere, folders with sources that have no row.
std::vector<std::string> violations(const fs::path& source, const fs::path& build,
                                    const LayerTable& table) {
  std::vector<std::string> found;
  std::set<std::string> rowless;
  const std::regex include(R"(^\s*#\s*include\s+"([^"]+)\")");
  const fs::path searched[] = {source, source / "include", source / "driver", source / "engine"};
  std::map<std::string, std::string> generated;  // header name -> its folder
  if (fs::is_directory(build)) {
    for (const auto& entry : fs::recursive_directory_iterator(build)) {
      if (entry.is_regular_file() && entry.path().extension() == ".h") {
        generated.emplace(entry.path().filename().string(),
                          folderOf(fs::relative(entry.path(), build).generic_string(), table));
      }
    }
  }
  for (auto it = fs::recursive_directory_iterator(source); it != fs::recursive_directory_iterator();
       ++it) {
    const auto name = it->path().filename().string();
    if (it->is_directory() && (name.rfind("build", 0) == 0 || name[0] == '.')) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() || !isSource(it->path())) continue;
    const std::string relative = fs::relative(it->path(), source).generic_string();
    const std::string folder = folderOf(relative, table);
    if (kUnchecked.count(folder) || relative.find('/') == std::string::npos) continue;
    if (!table.allowed.count(folder)) {
      rowless.insert(folder);
      continue;
    }
    std::ifstream in(it->path());
    std::string line;
    while (std::getline(in, line)) {
      std::smatch match;
      if (!std::regex_search(line, match, include)) continue;
      const std::string target = match[1];
      std::string targetFolder;
      if (fs::exists(it->path().parent_path() / target)) {
        targetFolder = folder;
      } else {
        for (const auto& base : searched) {
          if (fs::exists(base / target)) {
            targetFolder = folderOf(fs::relative(base / target, source).generic_string(), table);
            break;
          }
        }
      }
      // Headers generated at build time belong to the folder they are
      // generated in.
      if (targetFolder.empty()) {
        auto at = generated.find(fs::path(target).filename().string());
        if (at != generated.end()) targetFolder = at->second;
      }
      if (targetFolder.empty()) {
        found.push_back(relative + ": \"" + target + "\" is found nowhere");
      } else if (targetFolder != folder && !table.allowed.at(folder).count(targetFolder)) {
        found.push_back(relative + ": includes \"" + target + "\" of " + targetFolder +
                        ", which " + folder + " may not include");
      }
    }
  }
  for (const auto& folder : rowless) found.push_back(folder + " holds sources but has no row");
  return found;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

const fs::path kSource = HSDIG_SOURCE_DIR;
const fs::path kBuild = HSDIG_BINARY_DIR;

TEST(Layering, TheTableListsEveryFolderLowestFirst) {
  const LayerTable table = readTable(kSource / "README.md");
  ASSERT_GE(table.order.size(), 10u) << "no layer table under \"## Layers\" in README.md";
  for (std::size_t i = 0; i < table.order.size(); ++i) {
    const auto& row = table.order[i];
    EXPECT_TRUE(fs::is_directory(kSource / row)) << row << " is not a folder";
    for (const auto& dependency : table.allowed.at(row)) {
      const auto at = std::find(table.order.begin(), table.order.end(), dependency);
      EXPECT_TRUE(at < table.order.begin() + static_cast<std::ptrdiff_t>(i))
          << row << " may include " << dependency << ", which is not a row above it";
    }
  }
}

TEST(Layering, EveryIncludeOfTheProjectIsAllowedByTheTable) {
  const LayerTable table = readTable(kSource / "README.md");
  ASSERT_FALSE(table.order.empty());
  EXPECT_EQ(joined(violations(kSource, kBuild, table)), "");
}

// The check itself, on a small tree: a cycle, an include the table does not
// allow, an include that resolves nowhere and a folder without a row.
TEST(Layering, TheCheckFindsWhatTheTableForbids) {
  const fs::path tree = fs::temp_directory_path() / ("layering-" + std::to_string(::getpid()));
  fs::remove_all(tree);
  auto write = [&](const std::string& relative, const std::string& text) {
    fs::create_directories((tree / relative).parent_path());
    std::ofstream(tree / relative) << text;
  };
  write("README.md", "## Layers\n\n```\nlow\nhigh   low\n```\n");
  write("low/Low.h", "#include \"high/High.h\"\n");
  write("high/High.h", "#include \"low/Low.h\"\n#include \"Near.h\"\n#include \"gone/Gone.h\"\n");
  write("high/Near.h", "");
  write("extra/Extra.h", "#include \"low/Low.h\"\n");
  write("tests/AnyTest.cpp", "#include \"extra/Extra.h\"\n");
  const LayerTable table = readTable(tree / "README.md");
  ASSERT_EQ(table.order, (std::vector<std::string>{"low", "high"}));
  std::vector<std::string> found = violations(tree, tree / "no-build", table);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{
                       "extra holds sources but has no row",
                       "high/High.h: \"gone/Gone.h\" is found nowhere",
                       "low/Low.h: includes \"high/High.h\" of high, which low may not include",
                   }));
  fs::remove_all(tree);
}

}  // namespace
