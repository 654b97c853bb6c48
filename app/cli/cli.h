#pragma once
// sellora-cli: the signing engine without a window. A table of sub-commands
// ("firmar", ...) and, for "firmar", a table of signer kinds (a PKCS#12 file,
// ...), so that further commands and signers join with one line each.
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/version.h"
#include "crypto/bytes.h"
#include "crypto/x509.h"

inline constexpr const char* kCliVersion = SELLORA_VERSION;

// Exit statuses.
inline constexpr int kExitSigned = 0;      // every input signed (or the command succeeded)
inline constexpr int kExitFailed = 1;      // at least one input failed
inline constexpr int kExitUsage = 2;       // the command line is wrong

struct CliIo {
  std::FILE* out = stdout;  // results (status lines)
  std::FILE* err = stderr;  // errors and progress
  std::FILE* in = stdin;    // secrets given as "-"
};

using CliArgs = std::vector<std::string>;

struct CliCommand {
  std::string_view name;   // "firmar"
  std::string_view usage;  // lines shown by --help
  int (*run)(const CliArgs& args, CliIo& io);  // args after the command name
};

// Every sub-command, in the order --help lists them.
const std::vector<CliCommand>& CliCommands();

// Prints "sellora-cli: " + message and a one-line hint to --help on `err`;
// returns kExitUsage.
int UsageError(CliIo& io, const std::string& message);

// The first line of file `source` (without its line end), or of standard
// input when `source` is "-". False with a Spanish message when it cannot be
// read. The secret never goes anywhere else; the caller wipes it.
bool ReadSecretLine(const std::string& source, CliIo& io, std::string& secret,
                    std::string& error);

// --- Signers for "firmar" ---------------------------------------------------

// Option values given on the command line, by option name ("--p12").
using CliOptionValues = std::map<std::string, std::string>;

// One way to sign: prepared once per run, then asked once per input.
class CliSigner {
 public:
  virtual ~CliSigner() = default;
  virtual const CertInfo& Certificate() const = 0;
  // The signature of `data`, checked against Certificate(); empty with the
  // reason in `error` on failure.
  virtual Bytes Sign(const Bytes& data, std::string& error) = 0;
};

struct CliSignerKind {
  std::string_view selector;              // the option that chooses this kind, e.g. "--p12"
  std::vector<std::string_view> options;  // its options, each taking a value (selector included)
  // Reads secrets and certificates once for the whole run. Null with a
  // Spanish message in `error` when it cannot sign.
  std::unique_ptr<CliSigner> (*open)(const CliOptionValues& values, CliIo& io,
                                     std::string& error);
};

// Every signer kind "firmar" knows.
const std::vector<CliSignerKind>& CliSignerKinds();

// Defined by each command's own file.
int RunFirmar(const CliArgs& args, CliIo& io);
std::unique_ptr<CliSigner> OpenPkcs12Signer(const CliOptionValues& values, CliIo& io,
                                            std::string& error);
