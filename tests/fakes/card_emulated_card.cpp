// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fakes/card_emulated_card.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "base/shell.h"
#include "base/temp_files.h"
#include "card/readers.h"
#include "crypto/hex.h"

extern char** environ;

namespace {

constexpr int kDefaultVpcdPort = 35963;
constexpr auto kPoll = std::chrono::milliseconds(50);
constexpr int kStartPolls = 200;  // 10 s: pcscd polls the readers every 0.4 s
constexpr int kStopPolls = 100;

int VpcdPort() {
  const char* port = std::getenv("SELLORA_VPCD_PORT");
  return port != nullptr && *port != '\0' ? std::atoi(port) : kDefaultVpcdPort;
}

// The ATR the reader shows now; empty when there is no card.
std::string CurrentAtr(const std::string& reader) {
  CardConnection connection;
  // The returned text is an error message, so an empty one means the connection is open.
  if (!OpenCardConnection(connection, reader).empty()) return {};
  std::string atr;
  DWORD protocol = 0;
  PcscStatus(connection.card, atr, protocol);
  return atr;
}

}  // namespace

std::string ContactReaderName() { return "Sellora Virtual Smart Card 00 00"; }
std::string ContactlessReaderName() { return "Sellora Virtual PICC 00 00"; }

const std::string& CardFilesDir() {
  static const std::string dir = [] {
    const std::string out = std::string(SELLORA_BINARY_DIR) + "/test-card-files";
    const std::string command =
        ShellQuote(std::string(SELLORA_SOURCE_DIR) + "/tests/card/emulator/make_card_files.sh") + " " +
        ShellQuote(out);
    return std::system(command.c_str()) == 0 ? out : std::string();
  }();
  return dir;
}

CertInfo CardCertificate(const std::string& name) {
  std::ifstream file(CardFilesDir() + "/" + name + ".der", std::ios::binary);
  const Bytes der((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  CertInfo info;
  ParseCertificate(der, info);
  return info;
}

std::string PcscdProblem() {
  std::string message;
  const std::vector<std::string> readers = EnumerateReaders(message);
  if (!message.empty()) return message;
  for (const std::string& name : {ContactReaderName(), ContactlessReaderName()}) {
    if (std::find(readers.begin(), readers.end(), name) == readers.end()) {
      return "no reader \"" + name + "\" (start pcscd with scripts/lib/pcscd.sh)";
    }
  }
  return CardFilesDir().empty() ? "make_card_files.sh failed" : "";
}

std::string EmulatedCard::Start(const EmulatorOptions& options) {
  Stop();
  reader_ = options.contactless ? ContactlessReaderName() : ContactReaderName();
  logPath_ = TempPath(".apdu.log");
  const std::string port = std::to_string(VpcdPort() + (options.contactless ? 2 : 0));
  std::vector<std::string> args = {
      "python3",      std::string(SELLORA_SOURCE_DIR) + "/tests/card/emulator/dnie_emulator.py",
      "--port",       port,
      "--generation", std::to_string(options.generation),
      "--atr",        options.atrHex,
      "--files",      CardFilesDir(),
      "--log",        logPath_};
  args.insert(args.end(), options.flags.begin(), options.flags.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  if (posix_spawnp(&pid_, "python3", nullptr, nullptr, argv.data(), environ) != 0) {
    pid_ = -1;
    return "could not start python3";
  }
  const std::string wanted = HexEncode(HexDecode(options.atrHex));
  for (int i = 0; i < kStartPolls; ++i) {
    // The reader may still show the previous card for a moment: this one
    // has answered when its log holds the ATR request.
    const std::vector<std::string> log = Log();
    const bool answered = std::find(log.begin(), log.end(), "# ATR") != log.end();
    if (answered && CurrentAtr(reader_) == wanted) return {};
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return "the emulator ended at start";
    }
    std::this_thread::sleep_for(kPoll);
  }
  return "the reader " + reader_ + " never showed the card";
}

void EmulatedCard::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    for (int i = 0; i < kStopPolls && !CurrentAtr(reader_).empty(); ++i) std::this_thread::sleep_for(kPoll);
  }
  // Outside the check on pid_, because Start sets the path before the spawn and may fail after
  // that.
  if (!logPath_.empty()) {
    std::remove(logPath_.c_str());
    logPath_.clear();
  }
}

std::vector<std::string> EmulatedCard::Log() const {
  std::vector<std::string> lines;
  std::ifstream file(logPath_);
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}
