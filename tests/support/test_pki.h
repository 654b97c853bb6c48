// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The test certification authority with its OCSP responder and CRL server
// (tests/revocation/pki_server.py) in its own process on 127.0.0.1, and the
// local time-stamp server on a certificate of that authority. Started by
// Start(), ended by the destructor. The certificates are made after the
// server has its port, so that their AIA and CDP point at it.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/local_tsa.h"
#include "tests/support/shell_run.h"

class TestPki {
 public:
  TestPki() = default;
  TestPki(const TestPki&) = delete;
  TestPki& operator=(const TestPki&) = delete;
  ~TestPki() { Stop(); }

  // False (with the server's log in `log`) when it did not come up in time.
  bool Start(const std::string& dir, bool withTsa = true) {
    dir_ = dir;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    const std::string script = std::string(SELLORA_SOURCE_DIR) + "/tests/revocation/pki_server.py";
    const ShellRun run = RunShell("python3 '" + script + "' --dir '" + dir + "' --lifetime 900 > '" + dir +
                                      "/port' 2>> '" + dir + "/server.log' & echo $!",
                                  false);
    pid_ = std::atoi(run.output.c_str());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream in(dir + "/port");
      std::string word;
      if (in >> word >> port_ && word == "PORT" && port_ > 0) return !withTsa || StartTsa();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    log = ShellOutput("cat '" + dir + "/server.log'");
    return false;
  }

  // Ends the servers (the files stay): what "the services stopped" means.
  void Stop() {
    if (pid_ > 0) kill(pid_, SIGTERM);
    pid_ = -1;
    tsa_.reset();
  }

  // The responder's behaviour from now on (pki_server.py lists the modes).
  bool SetMode(const std::string& mode) { return Get("/modo?" + mode); }
  bool SetCrlMode(const std::string& mode) { return Get("/crl?" + mode); }

  // `openssl ca -revoke` of NAME.pem, and a new CRL.
  bool Revoke(const std::string& name) {
    const std::string config = "'" + dir_ + "/ca.cnf'";
    return RunShell("openssl ca -config " + config + " -revoke '" + dir_ + "/" + name + ".pem'").status ==
               0 &&
           RunShell("openssl ca -config " + config + " -gencrl -out '" + dir_ + "/ca.crl.pem'").status == 0;
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::string TsaUrl() const { return tsa_ ? tsa_->Url("/tsa") : ""; }
  std::string log;

 private:
  bool StartTsa() {
    tsa_ = std::make_unique<LocalTsa>();
    if (tsa_->Start(dir_ + "/tsa")) return true;
    log = tsa_->log;
    return false;
  }
  bool Get(const std::string& path) {
    return RunShell("curl -sf --noproxy '*' '" + Url(path) + "' > /dev/null").status == 0;
  }

  std::string dir_;
  int pid_ = -1;
  int port_ = 0;
  std::unique_ptr<LocalTsa> tsa_;
};
