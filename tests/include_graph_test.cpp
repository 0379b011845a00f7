// The include graph of the engine's modules (a module is a .h/.cpp pair,
// named by its path without the ending): the layers must stack, so no
// include circle may join two modules. The graph is read from the
// `#include "..."` lines of frontend/, board/, eval/, search/ and
// knowledge/; run alone with `ctest -R IncludeGraph`. Below the front end
// only the utilities and the option table of frontend/ may be included.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using include_graph = std::map<std::string, std::set<std::string>>;

const char* const source_folders[] = {"frontend", "board", "eval", "search", "knowledge"};

// Every module below the folders, with the modules its two files include.
// Includes of anything that is not one of these modules (the standard
// library, the tests' own helpers) are not edges.
include_graph read_graph(const std::filesystem::path& root) {
  include_graph graph;
  std::map<std::string, std::vector<std::filesystem::path>> files;
  for (const char* folder : source_folders) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      const std::filesystem::path& path = entry.path();
      if (path.extension() != ".h" && path.extension() != ".cpp") continue;
      std::string module =
          std::filesystem::relative(path, root).replace_extension().generic_string();
      files[module].push_back(path);
      graph[module];
    }
  }
  const std::regex include_line(R"(^\s*#\s*include\s*"([^"]+)\.h")");
  for (const auto& [module, paths] : files) {
    for (const std::filesystem::path& path : paths) {
      std::ifstream file(path);
      std::string line;
      std::smatch match;
      while (std::getline(file, line)) {
        if (!std::regex_search(line, match, include_line)) continue;
        const std::string target = match[1];
        if (target != module && graph.count(target) != 0) graph[module].insert(target);
      }
    }
  }
  return graph;
}

// A shortest include path from `from` to `to`, both ends included; empty
// when there is none.
std::vector<std::string> include_path(const include_graph& graph, const std::string& from,
                                      const std::string& to) {
  std::map<std::string, std::string> parent;
  std::vector<std::string> queue{from};
  parent[from] = "";
  for (size_t i = 0; i < queue.size(); i++) {
    for (const std::string& next : graph.at(queue[i])) {
      if (parent.count(next) != 0) continue;
      parent[next] = queue[i];
      if (next == to) {
        std::vector<std::string> path{to};
        for (std::string at = queue[i]; !at.empty(); at = parent[at]) path.push_back(at);
        std::reverse(path.begin(), path.end());
        return path;
      }
      queue.push_back(next);
    }
  }
  return {};
}

// Every include circle, one per pair of modules that reach each other,
// written "a -> b -> a"; empty when the modules stack.
std::vector<std::string> include_circles(const include_graph& graph) {
  std::vector<std::string> circles;
  std::set<std::string> seen;  // modules already shown inside a circle
  for (const auto& [module, targets] : graph) {
    if (seen.count(module) != 0) continue;
    for (const std::string& target : targets) {
      std::vector<std::string> back = include_path(graph, target, module);
      if (back.empty()) continue;
      std::string text = module;
      for (const std::string& step : back) {
        text += " -> " + step;
        seen.insert(step);
      }
      circles.push_back(text);
      break;
    }
  }
  return circles;
}

TEST(IncludeGraph, FindsACircleInAFixture) {
  const include_graph stacked = {{"a", {"b", "c"}}, {"b", {"c"}}, {"c", {}}};
  EXPECT_TRUE(include_circles(stacked).empty());
  const include_graph circle = {{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}, {"d", {"a"}}};
  const std::vector<std::string> found = include_circles(circle);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], "a -> b -> c -> a");
}

TEST(IncludeGraph, ModulesStackWithoutCircles) {
  const include_graph graph = read_graph(VESK_SOURCE_DIR);
  // The tree was read: the modules of every folder are there, with edges.
  ASSERT_GE(graph.size(), 40u);
  EXPECT_EQ(graph.at("frontend/protocol").count("search/search"), 1u);
  EXPECT_EQ(graph.at("board/move_legal").count("board/move_gen"), 1u);

  std::string listing;
  for (const std::string& circle : include_circles(graph)) listing += "\n  " + circle;
  EXPECT_TRUE(listing.empty()) << "include circles between modules:" << listing;
}

// The front end is on top: below it (board, eval, search, knowledge) a
// module may include from frontend/ only the utilities and the option table,
// never the protocol, the start-up steps or a mode.
TEST(IncludeGraph, OnlyUtilitiesAndOptionsBelowTheFrontEnd) {
  const include_graph graph = read_graph(VESK_SOURCE_DIR);
  std::string listing;
  for (const auto& [module, targets] : graph) {
    if (module.rfind("frontend/", 0) == 0) continue;
    for (const std::string& target : targets) {
      if (target.rfind("frontend/", 0) != 0) continue;
      if (target == "frontend/util" || target == "frontend/option") continue;
      listing += "\n  " + module + " -> " + target;
    }
  }
  EXPECT_TRUE(listing.empty()) << "front-end modules included from below:" << listing;
}

}  // namespace
