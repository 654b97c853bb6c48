// SPDX-License-Identifier: GPL-3.0-or-later
// The keys the manual page documents for "verificar --json" are exactly the
// keys the program writes: a key added to the output, or dropped from it,
// fails here until the table says so.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "app/cli/cli.h"
#include "app/cli/texts.h"
#include "base/shell.h"
#include "tests/support/shell_run.h"

namespace {

namespace fs = std::filesystem;

// Every key path of a JSON document on standard input, one per line; list
// members are written "name[]".
constexpr const char* kKeyPaths =
    "python3 -c 'import json, sys\n"
    "def walk(o, p):\n"
    "    if isinstance(o, dict):\n"
    "        for k, v in o.items():\n"
    "            print(p + k)\n"
    "            walk(v, p + k + \".\")\n"
    "    elif isinstance(o, list):\n"
    "        for v in o:\n"
    "            walk(v, p[:-1] + \"[].\")\n"
    "for line in sys.stdin:\n"
    "    walk(json.loads(line), \"\")\n"
    "'";

TEST(JsonKeys, TheManualDocumentsEveryKeyOfVerificar) {
  const std::string dir = std::string(SELLORA_BINARY_DIR) + "/test-tmp/json_keys_" + std::to_string(getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string cli = std::string(SELLORA_BINARY_DIR) + "/bin/sellora-cli";
  const ShellRun sign = RunShell(
      "cd " + ShellQuote(dir) + " && echo clave > pass && " +
      "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout k.pem -out c.pem -subj /CN=Claves "
      ">/dev/null 2>&1 && openssl pkcs12 -export -inkey k.pem -in c.pem -passout file:pass -out f.p12 && "
      "cp " +
      ShellQuote(std::string(SELLORA_BINARY_DIR) + "/bin/Sellora.pdf") + " a.pdf && " + ShellQuote(cli) +
      " firmar --p12 f.p12 --contrasena-desde pass a.pdf && echo roto > b.pdf");
  ASSERT_EQ(sign.status, 0) << sign.output;
  // A signed document and an unreadable one: between them, every key.
  const ShellRun keys = RunShell("cd " + ShellQuote(dir) + " && " + ShellQuote(cli) +
                                     " verificar --json a_firmao.pdf b.pdf | " + kKeyPaths,
                                 false);
  std::set<std::string> written;
  std::istringstream lines(keys.output);
  for (std::string line; std::getline(lines, line);) written.insert(line);
  std::set<std::string> documented;
  for (const HelpKey& key : cli_text::kVerificarJsonKeys) documented.insert(std::string(key.key));
  EXPECT_GT(written.size(), 20u) << keys.output;
  for (const std::string& key : written) EXPECT_EQ(documented.count(key), 1u) << key << " is not documented";
  // A documented key not written must belong to a list that was empty here.
  for (const std::string& key : documented) {
    if (written.count(key) != 0) continue;
    const size_t list = key.rfind("[]");
    EXPECT_TRUE(list != std::string::npos && written.count(key.substr(0, list)) != 0)
        << key << " is documented but verificar does not write it";
  }
  fs::remove_all(dir);
}

}  // namespace
