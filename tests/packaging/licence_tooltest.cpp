// SPDX-License-Identifier: GPL-3.0-or-later
// The licence of every file of the source tree, as `reuse lint` (the REUSE
// specification's checker) reads it: on a copy of the tracked files alone,
// so that a build folder or a stray file of a working copy changes nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/shell.h"
#include "tests/support/require.h"
#include "tests/support/shell_run.h"

namespace {

namespace fs = std::filesystem;

const std::string kSource = SELLORA_SOURCE_DIR;
const std::string kBuild = SELLORA_BINARY_DIR;

bool IsGitCheckout() {
  return RunShell("git -C " + ShellQuote(kSource) + " rev-parse --is-inside-work-tree").status == 0;
}

// The tracked files that exist in the working copy, relative to its root.
std::vector<std::string> TrackedFiles() {
  std::vector<std::string> files;
  const std::string listed = ShellOutput("git -C " + ShellQuote(kSource) + " ls-files -z");
  for (size_t start = 0; start < listed.size();) {
    const size_t end = std::min(listed.find('\0', start), listed.size());
    const std::string name = listed.substr(start, end - start);
    if (!name.empty() && fs::is_regular_file(kSource + "/" + name)) files.push_back(name);
    start = end + 1;
  }
  return files;
}

TEST(Licence, ReuseLintPassesOnTheTrackedTree) {
  SELLORA_REQUIRE(RunShell("reuse --version").status == 0, "reuse (Debian package reuse) is not installed");
  SELLORA_REQUIRE(IsGitCheckout(), "the source tree is no git checkout");
  const std::string copy = kBuild + "/test-tmp/licence_" + std::to_string(getpid());
  fs::remove_all(copy);
  const std::vector<std::string> files = TrackedFiles();
  ASSERT_GT(files.size(), 100u);
  for (const std::string& name : files) {
    fs::create_directories(fs::path(copy + "/" + name).parent_path());
    fs::copy_file(kSource + "/" + name, copy + "/" + name);
  }
  const ShellRun lint = RunShell("reuse --root " + ShellQuote(copy) + " lint");
  EXPECT_EQ(lint.status, 0) << lint.output;
  // A line reuse cannot read is skipped with an error, and passes otherwise.
  EXPECT_EQ(lint.output.find("ERROR"), std::string::npos) << lint.output;
  fs::remove_all(copy);
}

// .reuse/dep5 gives every file the licence too, so reuse cannot see a source
// that lost its own line: this does.
TEST(Licence, EverySourceCarriesItsSpdxLine) {
  SELLORA_REQUIRE(IsGitCheckout(), "the source tree is no git checkout");
  const std::vector<std::string> suffixes = {".cpp", ".h", ".sh", ".py", ".cmake", ".js", ".mjs"};
  std::vector<std::string> missing;
  size_t sources = 0;
  for (const std::string& name : TrackedFiles()) {
    const bool cmakeLists = fs::path(name).filename() == "CMakeLists.txt";
    bool source = cmakeLists;
    for (const std::string& suffix : suffixes)
      source = source || (name.size() > suffix.size() && name.ends_with(suffix));
    if (!source) continue;
    ++sources;
    std::ifstream in(kSource + "/" + name);
    std::string head;
    // The shebang line may come first.
    std::string line;
    for (int i = 0; i < 3 && std::getline(in, line); ++i) head += line + "\n";
    // Split, so that reuse does not read this line as this file's licence.
    if (head.find("SPDX-License-"
                  "Identifier: GPL-3.0-or-later") == std::string::npos)
      missing.push_back(name);
  }
  EXPECT_GT(sources, 100u);
  std::ostringstream names;
  for (const std::string& name : missing) names << "\n  " << name;
  EXPECT_TRUE(missing.empty()) << "no licence line in its first three lines:" << names.str();
}

}  // namespace
