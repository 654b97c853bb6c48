// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/ascii.h"
#include "base/files.h"
#include "base/shell.h"
#include "base/temp_files.h"

namespace fs = std::filesystem;

namespace {

// Sets environment variables for one scope and restores them afterwards.
class ScopedEnv {
 public:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

std::string ShellEcho(const std::string& word) {
  std::string command = "printf '%s' " + word;
  FILE* p = popen(command.c_str(), "r");
  std::string out;
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

TEST(ShellQuote, OneWordForTheShell) {
  EXPECT_EQ(ShellQuote(""), "''");
  EXPECT_EQ(ShellQuote("it's"), "'it'\\''s'");
  for (const std::string text :
       {"", "a b", "it's", "$(touch /nonexistent/x)`id`", "'\n\"\\$HOME;|&*", "''", "ñ ü"}) {
    EXPECT_EQ(ShellEcho(ShellQuote(text)), text) << text;
  }
}

TEST(ToLowerAscii, OnlyAsciiLettersChange) { EXPECT_EQ(ToLowerAscii("ÁBC xyz-Ñ 09Z"), "Ábc xyz-Ñ 09z"); }

TEST(TempBaseDirectory, FirstNonEmptyVariable) {
  struct Case {
    const char *temp, *tmp, *tmpdir, *expected;
  } cases[] = {
      {"/t1", "/t2", "/t3", "/t1"}, {"", "/t2", "/t3", "/t2"},           {nullptr, nullptr, "/t3/", "/t3/"},
      {"", "", "", "/tmp"},         {nullptr, nullptr, nullptr, "/tmp"},
  };
  for (const Case& c : cases) {
    ScopedEnv env;
    env.Set("TEMP", c.temp);
    env.Set("TMP", c.tmp);
    env.Set("TMPDIR", c.tmpdir);
    EXPECT_EQ(TempBaseDirectory(), c.expected);
  }
}

TEST(TempPath, FreshNamesInsideThePrivateDirectory) {
  const std::string dir = PrivateTempDirectory();
  ASSERT_FALSE(dir.empty());
  const std::string a = TempPath(".pass"), b = TempPath(".pass");
  EXPECT_NE(a, b);
  const std::string pid = std::to_string(getpid());
  for (const std::string& path : {a, b}) {
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(dir));
    const std::string name = fs::path(path).filename();
    EXPECT_EQ(name.rfind("lxcert_", 0), 0u) << name;
    EXPECT_NE(name.find("_" + pid + ".pass"), std::string::npos) << name;
    EXPECT_FALSE(fs::exists(path));
  }
  // Consecutive calls carry consecutive counters.
  const auto counterOf = [](const std::string& p) {
    return std::stol(fs::path(p).filename().string().substr(7));
  };
  EXPECT_EQ(counterOf(b), counterOf(a) + 1);
  struct stat st {};
  ASSERT_EQ(lstat(dir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, getuid());
}

// Started as a fresh process by the test below (environment marker set): take
// a temporary name, leave a file under it, print the name and exit normally.
const bool kRanAsTempChild = [] {
  if (!std::getenv("SELLORA_TEMP_CHILD")) return false;
  const std::string path = TempPath(".key");
  std::printf("%s%s", WriteSecretFile(path, std::string("secreto")) ? "" : "!", path.c_str());
  std::exit(0);  // normal exit: the private directory is removed here
}();

TEST(PrivateTempDirectory, CreatedInTheChosenDirectoryAndRemovedAtExit) {
  ASSERT_FALSE(kRanAsTempChild);
  const fs::path base = fs::path(SELLORA_BINARY_DIR) / ("crypto_tmp_" + std::to_string(getpid()));
  fs::create_directories(base);
  const std::string command = "SELLORA_TEMP_CHILD=1 TEMP=" + ShellQuote(base) +
                              " TMP= " + ShellQuote(fs::read_symlink("/proc/self/exe"));
  FILE* child = popen(command.c_str(), "r");
  ASSERT_NE(child, nullptr);
  std::string report;
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, child)) > 0) report.append(buffer, n);
  EXPECT_EQ(pclose(child), 0);
  ASSERT_FALSE(report.empty());
  ASSERT_NE(report[0], '!') << "child could not write " << report;
  const fs::path privateDir = fs::path(report).parent_path();
  EXPECT_EQ(privateDir.parent_path(), base);
  EXPECT_FALSE(fs::exists(privateDir));
  EXPECT_TRUE(fs::is_empty(base));
  fs::remove_all(base);
}

// fork() copies the atexit handler; a child that exits must leave the
// parent's directory alone.
TEST(PrivateTempDirectory, ForkedChildDoesNotRemoveIt) {
  const std::string dir = PrivateTempDirectory();
  ASSERT_FALSE(dir.empty());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) std::exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(fs::is_directory(dir));
}

TEST(WriteSecretFile, OwnerOnlyAndNeverOverwrites) {
  const std::string path = TempPath(".secret");
  const mode_t oldMask = umask(0);  // the mode must not depend on the caller's umask
  EXPECT_TRUE(WriteSecretFile(path, std::string("clave")));
  umask(oldMask);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(WriteSecretFile(path, std::string("otra")));
  std::ifstream in(path);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "clave");
  // A planted link is not followed.
  const std::string target = TempPath(".target"), link = TempPath(".link");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  EXPECT_FALSE(WriteSecretFile(link, std::string("x")));
  EXPECT_FALSE(fs::exists(target));
  EXPECT_FALSE(WriteSecretFile("", std::string("x")));
  fs::remove(path);
  fs::remove(link);
}

TEST(FileExists, ReadableFilesOnly) {
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists(TempPath(".none")));
  const std::string path = TempPath(".yes");
  ASSERT_TRUE(WriteSecretFile(path, std::string("1")));
  EXPECT_TRUE(FileExists(path));
  fs::remove(path);
}

TEST(FolderOf, FolderAndNameOfAPath) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"/sellora", "/", "sellora"}, {"/usr/bin/sellora", "/usr/bin", "sellora"},
      {"sellora", ".", "sellora"},  {"", ".", ""},
      {"a/b/", "a/b", ""},
  };
  for (const auto& [path, folder, name] : cases) {
    EXPECT_EQ(FolderOf(path), folder) << path;
    EXPECT_EQ(FileNameOf(path), name) << path;
  }
}

TEST(ReadWholeFile, ReadsEmptyAndMissingFiles) {
  const std::string dir = TempPath("_read");
  ASSERT_TRUE(fs::create_directory(dir));
  std::ofstream(dir + "/empty").close();
  Bytes bytes{1, 2};
  EXPECT_TRUE(ReadWholeFile(dir + "/empty", bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(ReadWholeFile(dir + "/none", bytes));
  EXPECT_FALSE(ReadWholeFile(dir, bytes));  // a directory opens but cannot be read
  // Files whose size is not known beforehand (reported as 0) are read whole.
  ASSERT_TRUE(ReadWholeFile("/proc/self/status", bytes));
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("Pid:"), std::string::npos);
  fs::remove_all(dir);
}

TEST(ExecutableDirectory, TheFolderOfTheProgram) {
  EXPECT_EQ(fs::canonical(ExecutableDirectory()), fs::canonical(fs::path(SELLORA_BINARY_DIR) / "bin"));
}

}  // namespace
