// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The emulated DNIe (tests/card/emulator/dnie_emulator.py) behind the real
// pcscd and its vpcd readers, started and stopped by the tests themselves.
// Needs the pcscd that scripts/lib/pcscd.sh starts.
#include <sys/types.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "base/bytes.h"
#include "crypto/x509.h"
#include "tests/support/require.h"

// The two vpcd readers: port $SELLORA_VPCD_PORT (default 35963) and +2.
std::string ContactReaderName();      // "Sellora Virtual Smart Card 00 00"
std::string ContactlessReaderName();  // "Sellora Virtual PICC 00 00"

// Keys and certificates made once per build tree by make_card_files.sh.
const std::string& CardFilesDir();
CertInfo CardCertificate(const std::string& name);  // "sign", "auth", "ca"

// Empty when pcscd answers with our readers, else why not.
std::string PcscdProblem();

struct EmulatorOptions {
  int generation = 2;
  bool contactless = false;
  std::string atrHex;              // the ATR the card answers with
  std::vector<std::string> flags;  // e.g. "--pace", "--mismatch", "--retries", "0"
};

class EmulatedCard {
 public:
  EmulatedCard() = default;
  EmulatedCard(const EmulatedCard&) = delete;
  EmulatedCard& operator=(const EmulatedCard&) = delete;
  ~EmulatedCard() { Stop(); }

  // Starts the card and waits until its reader shows it with this ATR.
  // Empty on success, else the problem.
  std::string Start(const EmulatorOptions& options);
  // Ends the card process and waits until the reader shows no card.
  void Stop();

  const std::string& Reader() const { return reader_; }
  // One line per APDU received: "CLA INS P1 P2 ... SW" in hexadecimal
  // (VERIFY without its data); "# ATR" when the reader asked for the ATR.
  std::vector<std::string> Log() const;

 private:
  pid_t pid_ = -1;
  std::string reader_;
  std::string logPath_;
};

// GTEST_SKIP outside CI, a failure in CI, when pcscd cannot be used.
#define SELLORA_REQUIRE_PCSCD()                               \
  do {                                                        \
    const std::string problem_ = PcscdProblem();              \
    SELLORA_REQUIRE(problem_.empty(), "pcscd: " << problem_); \
  } while (false)
