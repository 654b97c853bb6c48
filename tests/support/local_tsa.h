// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The local time-stamp server of the tests (tests/tsp/tsa_server.py) in its
// own process on 127.0.0.1: started by Start(), ended by the destructor.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/shell_run.h"

class LocalTsa {
 public:
  LocalTsa() = default;
  LocalTsa(const LocalTsa&) = delete;
  LocalTsa& operator=(const LocalTsa&) = delete;
  ~LocalTsa() {
    if (pid_ > 0) kill(pid_, SIGTERM);
  }

  // `flags`: "" (HTTP), "--tls" (test CA) or "--self-signed". The keys are
  // made in `dir` on first use and shared by servers started on the same dir.
  // False (with the server's log in `log`) when it did not come up in time.
  bool Start(const std::string& dir, const std::string& flags = "") {
    dir_ = dir;
    std::filesystem::create_directories(dir);
    // Requests to the loopback never go through a proxy of the environment.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    portFile_ = dir + "/port" + std::to_string(counter_++);
    const std::string script = std::string(SELLORA_SOURCE_DIR) + "/tests/tsp/tsa_server.py";
    const ShellRun run = RunShell("python3 '" + script + "' --dir '" + dir + "' --slow 3 --lifetime 600 " +
                                      flags + " > '" + portFile_ + "' 2>> '" + dir + "/server.log' & echo $!",
                                  false);
    pid_ = std::atoi(run.output.c_str());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream in(portFile_);
      std::string word;
      if (in >> word >> port_ && word == "PORT" && port_ > 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    log = ShellOutput("cat '" + dir + "/server.log'");
    return false;
  }

  std::string Url(const std::string& path, bool https = false) const {
    return std::string(https ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::string TsaCaFile() const { return dir_ + "/tsa-ca.pem"; }
  std::string TlsCaFile() const { return dir_ + "/tls-ca.pem"; }
  std::string log;

 private:
  std::string dir_, portFile_;
  int pid_ = -1;
  int port_ = 0;
  inline static int counter_ = 0;
};
