// SPDX-License-Identifier: GPL-3.0-or-later
// Tools run without a shell, with a copied environment.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "pdf/view/shell_command.h"

namespace {

// Runs small commands through RunTool and compares the bytes they print and how they end. Capture
// gathers the output through a callback that returns false once `keep` bytes are held, and hands
// back the raw wait status, to be read with WIFEXITED and WEXITSTATUS.
int Capture(const std::string& tool, const std::vector<std::string>& args, const CEnvironment* environment,
            std::string& output, size_t keep = std::string::npos) {
  output.clear();
  return RunTool(tool, args, environment, [&](const uint8_t* data, size_t size) {
    output.append(reinterpret_cast<const char*>(data), size);
    return output.size() < keep;
  });
}

TEST(RunTool, OutputStatusAndTheCopiedEnvironment) {
  setenv("SELLORA_SHELL_TEST", "antes", 1);
  setenv("DESKTOP_STARTUP_ID", "lanzador-1", 1);
  // The copy must be taken between the two setenv calls: it keeps "antes" while the process moves
  // on to "despues".
  const auto copy = CEnvironment::Current();
  setenv("SELLORA_SHELL_TEST", "despues", 1);
  // ${NAME-none} gives "none" only for an unset variable, so an id left in place but empty would
  // print nothing and fail.
  const std::vector<std::string> show = {
      "-c", "printf '%s|%s' \"$SELLORA_SHELL_TEST\" \"${DESKTOP_STARTUP_ID-none}\""};
  std::string output;
  EXPECT_EQ(Capture("sh", show, copy.get(), output), 0);
  EXPECT_EQ(output, "antes|none") << "the copy, without the start-up id";
  EXPECT_EQ(Capture("sh", show, nullptr, output), 0);
  EXPECT_EQ(output, "despues|lanzador-1") << "the process's own environment";
  const int status = Capture("sh", {"-c", "exit 3"}, nullptr, output);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  unsetenv("SELLORA_SHELL_TEST");
  unsetenv("DESKTOP_STARTUP_ID");
}

// Arguments reach the tool as they are: nothing in them is a command.
TEST(RunTool, ArgumentsAreNotReadByAShell) {
  std::string output;
  // printf repeats its format for each argument, so the three bars show that three arguments
  // arrived, none split at a blank.
  EXPECT_EQ(Capture("printf", {"%s|", "a b", "$HOME", "`id`;x"}, nullptr, output), 0);
  EXPECT_EQ(output, "a b|$HOME|`id`;x|");
}

TEST(RunTool, AToolNotOnThePathIsSaidAsTheShellSaysIt) {
  std::string output;
  // A tool that can't be started is reported through the wait status, as an ordinary exit.
  const int status = Capture("no-hay-tal-herramienta", {}, nullptr, output);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 127);
}

// A reader that has had enough still lets the tool end as it would.
TEST(RunTool, OutputNoLongerWantedIsDrainedAndTheToolEnds) {
  std::string output;
  // The shell reaches exit 4 only after head has ended. The piece that crosses the limit of 10 is
  // kept whole, so the output may be longer than 10 bytes.
  const int status = Capture("sh", {"-c", "head -c 1000000 /dev/zero; exit 4"}, nullptr, output, 10);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 4);
  EXPECT_LT(output.size(), 1000000u);
}

}  // namespace
