// SPDX-License-Identifier: GPL-3.0-or-later
// Commands through /bin/sh with a copied environment.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "pdf/view/shell_command.h"

namespace {

TEST(ShellCommand, OutputStatusAndTheCopiedEnvironment) {
  setenv("SELLORA_SHELL_TEST", "antes", 1);
  setenv("DESKTOP_STARTUP_ID", "lanzador-1", 1);
  const auto copy = CEnvironment::Current();
  setenv("SELLORA_SHELL_TEST", "despues", 1);
  const std::string show = "printf '%s|%s' \"$SELLORA_SHELL_TEST\" \"${DESKTOP_STARTUP_ID-none}\"";
  std::string output;
  EXPECT_EQ(RunShellCommand(show, copy.get(), &output), 0);
  EXPECT_EQ(output, "antes|none") << "the copy, without the start-up id";
  output.clear();
  EXPECT_EQ(RunShellCommand(show, nullptr, &output), 0);
  EXPECT_EQ(output, "despues|lanzador-1") << "the process's own environment";
  const int status = RunShellCommand("exit 3", nullptr, nullptr);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  output.clear();
  EXPECT_NE(RunShellCommand("echo 'a b' && false", copy.get(), &output), 0);
  EXPECT_EQ(output, "a b\n") << "a shell command line, output read to the end";
  unsetenv("SELLORA_SHELL_TEST");
  unsetenv("DESKTOP_STARTUP_ID");
}

}  // namespace
