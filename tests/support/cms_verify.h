// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// `openssl cms -verify` of a signed PDF's last signature over the bytes its
// /ByteRange covers: the independent check that the CMS, its certificates
// and the digest agree.
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "crypto/hex.h"
#include "tests/support/shell_run.h"

// `trust` ends the command: "-noverify" to skip the path check, or
// "-CAfile root.pem" to demand a chain to that root from what the CMS carries.
// Writes cms.der and signed.bin into `workDir`. Status -1 when the file holds
// no readable signature.
inline ShellRun VerifyLastSignature(const std::string& pdfPath, const std::string& workDir,
                                    const std::string& trust) {
  std::ifstream in(pdfPath, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  ShellRun none;
  const size_t at = text.rfind("/ByteRange [");
  if (at == std::string::npos) return none;
  uint64_t range[4] = {};
  const char* p = text.data() + at + 12;
  const char* end = text.data() + text.size();
  for (uint64_t& value : range) {
    while (p < end && *p == ' ') ++p;
    p = std::from_chars(p, end, value).ptr;
  }
  if (range[0] != 0 || range[2] < range[1] + 2 || range[2] + range[3] != text.size()) return none;
  Bytes cms = HexDecode(text.substr(range[1] + 1, range[2] - range[1] - 2));
  // The hex is padded with zeros after the DER: cut it at the outer length.
  if (cms.size() < 4 || cms[0] != 0x30 || cms[1] != 0x82) return none;
  cms.resize(4 + (static_cast<size_t>(cms[2]) << 8 | cms[3]));
  std::ofstream(workDir + "/cms.der", std::ios::binary)
      .write(reinterpret_cast<const char*>(cms.data()), static_cast<std::streamsize>(cms.size()));
  std::ofstream(workDir + "/signed.bin", std::ios::binary)
      << text.substr(0, range[1]) << text.substr(range[2], range[3]);
  return RunShell("openssl cms -verify -binary -inform DER -in '" + workDir + "/cms.der' -content '" +
                  workDir + "/signed.bin' -out /dev/null " + trust);
}
