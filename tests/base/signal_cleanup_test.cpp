// SPDX-License-Identifier: GPL-3.0-or-later
// A stopped process takes its temporary folder and registered files with it,
// and still ends with the signal's status.
#include "base/signal_cleanup.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(SignalCleanup, EachStopSignalRemovesTheFolderAndRegisteredFilesAndKeepsItsStatus) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const fs::path root = fs::temp_directory_path() / ("sellora_signal_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "private");
    const std::string partial = (root / ".parcial.tmp").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      InstallSignalCleanup();
      std::ofstream(root / "private" / "clave") << "-----BEGIN PRIVATE KEY-----";
      std::ofstream(partial) << "medio";
      SetSignalCleanupFolder((root / "private").string());
      RegisterSignalCleanupPath(partial);
      kill(getpid(), signal);
      _exit(7);  // not reached: the signal ends the process
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_FALSE(fs::exists(root / "private"));
    EXPECT_FALSE(fs::exists(partial));
    fs::remove_all(root);
  }
}

TEST(SignalCleanup, AnUnregisteredFileStaysAndAForkedChildRemovesNothingOfItsParent) {
  const fs::path root = fs::temp_directory_path() / ("sellora_signal_keep_" + std::to_string(getpid()));
  fs::create_directories(root);
  const std::string kept = (root / "firmado.pdf").string();
  std::ofstream(kept) << "final";
  InstallSignalCleanup();
  ASSERT_TRUE(RegisterSignalCleanupPath(kept));
  UnregisterSignalCleanupPath(kept);
  RunSignalCleanupForTest();
  EXPECT_TRUE(fs::exists(kept));

  ASSERT_TRUE(RegisterSignalCleanupPath(kept));
  const pid_t child = fork();
  if (child == 0) {
    RunSignalCleanupForTest();
    _exit(0);
  }
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(fs::exists(kept));
  UnregisterSignalCleanupPath(kept);
  fs::remove_all(root);
}

}  // namespace
