// SPDX-License-Identifier: GPL-3.0-or-later
// The signed copy's file: unnamed until complete, the first free name taken
// by the link itself, nothing left behind on failure or SIGKILL.
#include "pdf/sign/output_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Drives OutputFile through its life in a real folder: constructed with candidate names, opened
// with a mode, written through its descriptor, then either committed or dropped. Every test gets
// an empty folder of its own, named after process and test, and judges the result by what Entries
// lists there. Names yields x_1.pdf, x_2.pdf and so on, in the order in which OutputFile should
// try them. TearDown gives the owner full rights first, so that the folder can be removed, and
// ignores errors.
class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("sellora_output_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_all, ignored);
    fs::remove_all(dir_, ignored);
  }
  std::vector<std::string> Names(int count) const {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) names.push_back((dir_ / ("x_" + std::to_string(i) + ".pdf")).string());
    return names;
  }
  static bool Write(OutputFile& file, const std::string& text) {
    // A short write counts as failure too, not just -1.
    return write(file.fd(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(dir_)) entries.push_back(entry.path().filename());
    // The directory iterator gives no fixed order.
    std::sort(entries.begin(), entries.end());
    return entries;
  }
  fs::path dir_;
};

TEST_F(OutputFileTest, NothingIsVisibleUntilCommitAndNothingStaysWithoutIt) {
  {
    // The inner block ends the object's life without a Commit, so the second check sees what its
    // destructor leaves.
    OutputFile file(Names(1));
    std::string error;
    ASSERT_TRUE(file.Open(0644, error)) << error;
    ASSERT_TRUE(Write(file, "datos"));
    EXPECT_TRUE(Entries().empty());
  }
  EXPECT_TRUE(Entries().empty());
}

// Whatever stands at the first name, in any form, is passed over untouched.
TEST_F(OutputFileTest, AnyEntryAtTheFirstNameMovesTheCopyToTheNext) {
  const auto names = Names(3);
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"file", [](const std::string& p) { std::ofstream(p) << "otro"; }},
      {"folder", [](const std::string& p) { fs::create_directory(p); }},
      {"dangling link", [](const std::string& p) { fs::create_symlink("/nonexistent/x.pdf", p); }},
      {"link loop", [](const std::string& p) { fs::create_symlink(p, p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the entry and the copy of the previous case, so that both names are free again.
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    c.make(names[0]);
    OutputFile file(names);
    std::string error, path;
    ASSERT_TRUE(file.Open(0644, error)) << error;
    ASSERT_TRUE(Write(file, "firmado"));
    ASSERT_TRUE(file.Commit(path, error)) << error;
    EXPECT_EQ(path, names[1]);
    std::ifstream in(names[1]);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "firmado");
    // The link test comes first because fs::exists follows links: a dangling one would count as
    // missing, and a loop is an error.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(names[0])) || fs::exists(names[0]));
    // Nothing was created through the dangling link at the place it points to.
    EXPECT_FALSE(fs::exists(fs::symlink_status("/nonexistent/x.pdf")));
  }
}

TEST_F(OutputFileTest, AnExactNameThatIsTakenIsRefusedBeforeAndAfterWriting) {
  const auto names = Names(1);
  std::ofstream(names[0]) << "original";
  OutputFile before(names);
  std::string error, path;
  EXPECT_FALSE(before.Open(0644, error));
  EXPECT_NE(error.find("ya existe"), std::string::npos);

  fs::remove(names[0]);
  // The name is free when this one opens, so it is left to Commit to notice the file that appears
  // afterwards and leave its content alone.
  OutputFile racing(names);
  ASSERT_TRUE(racing.Open(0644, error));
  std::ofstream(names[0]) << "original";  // taken while the copy was written
  EXPECT_FALSE(racing.Commit(path, error));
  std::ifstream in(names[0]);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "original");
  EXPECT_EQ(Entries().size(), 1u);
}

TEST_F(OutputFileTest, RunsRacingForTheSameNamesEachGetTheirOwn) {
  const auto names = Names(5);
  // Each run writes to its own slot, so no lock is needed. A run that failed would leave an empty
  // string, which sorts first and breaks the comparison below.
  std::vector<std::string> taken(3);
  std::vector<std::thread> runs;
  for (int i = 0; i < 3; ++i) {
    runs.emplace_back([&, i] {
      OutputFile file(names);
      std::string error;
      if (file.Open(0644, error) && Write(file, "copia " + std::to_string(i))) file.Commit(taken[i], error);
    });
  }
  for (auto& run : runs) run.join();
  std::sort(taken.begin(), taken.end());
  // The order of the runs is open, but together they must take the first three of the five names
  // without a gap.
  EXPECT_EQ(taken, (std::vector<std::string>{names[0], names[1], names[2]}));
}

TEST_F(OutputFileTest, TheCopyKeepsTheSourcesPermissionBitsUnderTheUmask) {
  // The umask belongs to the whole process; it is fixed here so that the result doesn't depend on
  // the caller's, and put back at the end.
  const mode_t old = umask(022);
  for (mode_t source : {mode_t{0600}, mode_t{0644}, mode_t{0755}, mode_t{04666}}) {
    SCOPED_TRACE(source);
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    OutputFile file(Names(1));
    std::string error, path;
    ASSERT_TRUE(file.Open(CopyPermissions(source), error));
    ASSERT_TRUE(file.Commit(path, error));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // Execute and set-id bits are dropped, then the umask applies: 0755 gives 0644, 04666 gives
    // 0666 and then 0644, and 0600 stays as it is.
    EXPECT_EQ(info.st_mode & 07777, (source & 0666) & ~mode_t{022});
  }
  umask(old);
}

TEST_F(OutputFileTest, AKilledWriterLeavesNothingInTheFolder) {
  const auto names = Names(1);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child leaves by signal or _exit, so it never runs the rest of the test or TearDown on the
  // shared folder.
  if (child == 0) {
    OutputFile file(names);
    std::string error;
    if (!file.Open(0644, error)) _exit(3);
    (void)write(file.fd(), "medio escrito", 13);
    // SIGKILL runs no destructor, so an empty folder afterwards means that the unfinished copy
    // never had a name in it.
    kill(getpid(), SIGKILL);
    _exit(4);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // The exits with 3 and 4 are no signals and fail here, which tells a failed Open from a killed
  // writer.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(Entries().empty());
}

TEST_F(OutputFileTest, AFolderThatTakesNoFileIsRefusedWithItsName) {
  const std::string missing = (dir_ / "no-existe" / "x.pdf").string();
  OutputFile file({missing});
  std::string error;
  EXPECT_FALSE(file.Open(0644, error));
  EXPECT_EQ(error, "no se pudo abrir " + missing + " para escritura.");
  EXPECT_TRUE(Entries().empty());
}

}  // namespace
