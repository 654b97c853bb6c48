// SPDX-License-Identifier: GPL-3.0-or-later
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

#include "app/help_text.h"
#include "base/bytes.h"
#include "base/version.h"
#include "base/wipe.h"
#include "certs/dispatch.h"
#include "crypto/x509.h"
#include "pdf/ltv/extend.h"
#include "tsp/tsa_client.h"

inline constexpr const char* kCliVersion = SELLORA_VERSION;

// Exit statuses.
inline constexpr int kExitSigned = 0;  // every input signed (or the command succeeded)
inline constexpr int kExitFailed = 1;  // at least one input failed
inline constexpr int kExitUsage = 2;   // the command line is wrong

struct CliIo {
  std::FILE* out = stdout;  // results (status lines)
  std::FILE* err = stderr;  // errors and progress
  std::FILE* in = stdin;    // secrets given as "-"
};

using CliArgs = std::vector<std::string>;
// Option values given on the command line, by option name ("--p12").
using CliOptionValues = std::map<std::string, std::string>;

// One option as the parser knows it and --help shows it (app/help_text.h).
using CliOption = HelpOption;
using CliOptions = std::vector<CliOption>;

// One sub-command: everything its --help and the manual page say of it comes
// from here (app/manual writes sellora-cli.1 from these tables at build time).
// A new command fills every field: a test fails on a command without exit
// statuses or example.
struct CliCommand {
  std::string_view name;                       // "firmar"
  std::string_view summary;                    // one line in "sellora-cli --help"
  std::string synopsis;                        // usage lines, each starting "sellora-cli <name>"
  CliOptions options;                          // its options, in the order the help lists them
  std::string_view example;                    // one or more command lines
  int (*run)(const CliArgs& args, CliIo& io);  // args after the command name
  std::vector<HelpExit> exits;                 // its exit statuses, 0 first
  std::vector<HelpKey> jsonKeys;               // the keys of its --json output, if it has one
};

// Every sub-command, in the order --help lists them.
const std::vector<CliCommand>& CliCommands();

// Prints "sellora-cli: " + message and a one-line hint to --help on `err`;
// returns kExitUsage.
int UsageError(CliIo& io, const std::string& message);

// The options every command takes (--help) and those of the program alone.
const CliOptions& GeneralOptions();
// The exit statuses of the program as a whole.
const std::vector<HelpExit>& ProgramExits();

// The texts of "sellora-cli --help" and "sellora-cli <orden> --help".
std::string ProgramHelpText();
std::string CommandHelpText(const CliCommand& command);

// The name among `names` that `typed` most likely meant (a typo of one or
// two letters, or the start of only one name); empty when none is close.
std::string NearestName(std::string_view typed, const std::vector<std::string_view>& names);

// Options that may be given more than once ("--pkcs11", "--nss"), and their
// values in command-line order.
bool IsRepeatableOption(std::string_view name);
std::vector<std::string> RepeatedValues(const CliOptionValues& values, const std::string& name);

// Splits "--name value" / "--name=value" pairs (each name at most once, but
// for the repeatable ones) from
// the inputs; "--" ends the options. With `inputs` null, every argument must
// be an option. False with a Spanish message: an unknown option (with the
// nearest known one), a secret given as an argument (with the option that
// reads it from a file), a repeated option, a missing value.
bool ParseCliLine(const CliArgs& args, const CliOptions& known, CliOptionValues& values,
                  std::vector<std::string>* inputs, std::string& problem);

// The secret of option `fromOption` ("--contrasena-desde"): read with
// ReadSecretLine (base/secret_line.h) from the source given, or from standard input for "-", else typed at
// the terminal without echo after `prompt` (standard input must be a terminal; callers check that first with
// SecretFromTerminalAllowed, so that its absence is a usage error).
bool ReadSecretOption(const CliOptionValues& values, std::string_view fromOption, const std::string& prompt,
                      CliIo& io, std::string& secret, std::string& error);
// True when the option was given or standard input is a terminal; otherwise
// `problem` says which option is missing.
bool SecretFromTerminalAllowed(const CliOptionValues& values, std::string_view fromOption,
                               std::string_view what, CliIo& io, std::string& problem);

// The time-stamp server of --tsa and its credentials, read once for the run;
// the password is wiped when the run ends.
struct TsaChoice {
  bool wanted = false;
  TsaSettings settings;
  // The PAdES level: B-T with --tsa alone, B-B without; B-LT and B-LTA add
  // validation data (and a document time-stamp) after the signature.
  SignatureLevel level = SignatureLevel::BB;
  ~TsaChoice() { Wipe(settings.password); }
};

// Usage problems of the --tsa options (and --nivel); empty when they fit together.
std::string TsaUsageProblem(const CliOptionValues& values, CliIo& io);
// Fills `choice` from --tsa, --tsa-usuario and --tsa-contrasena-desde.
bool ReadTsaChoice(const CliOptionValues& values, CliIo& io, TsaChoice& choice, std::string& error);

// --- Signers for "firmar" ---------------------------------------------------

// One way to sign: prepared once per run, then asked once per input.
class CliSigner {
 public:
  virtual ~CliSigner() = default;
  // Whether the key is still being opened: Certificate() and Sign wait for
  // Ready then. A signer opened in full is ready at once.
  virtual bool Opening() const { return false; }
  // Waits for the key; false with the reason when it did not open.
  virtual bool Ready(std::string& error) {
    error.clear();
    return true;
  }
  virtual const CertInfo& Certificate() const = 0;
  // Certificates the CMS carries after Certificate() (its chain); none by default.
  virtual std::vector<Bytes> ChainCertificates() const { return {}; }
  // Whether Sign may run from several threads at once (a batch signed in
  // parallel). A card signs one thing at a time: false by default.
  virtual bool ConcurrentSigning() const { return false; }
  // How many signatures are to come, so that a signer may prepare the next
  // one while a document is being worked on.
  virtual void ExpectSignatures(size_t count) { (void)count; }
  // Whether an RSA key signs with PSS (the SignerInfo must say so).
  virtual bool SignsWithPss() const { return false; }
  // The signature of `data`, checked against Certificate(); empty with the
  // reason in `error` on failure.
  virtual Bytes Sign(const Bytes& data, std::string& error) = 0;
};

struct CliSignerKind {
  std::string_view selector;  // the option that chooses this kind, e.g. "--p12"
  CliOptions options;         // its options, each taking a value (selector included)
  // Where its secret comes from, "--contrasena-desde"; empty when the signer
  // itself decides whether it needs one (a token without a login does not).
  std::string_view secretOption;
  std::string_view secretWhat;  // the secret, for messages: "la contraseña del PKCS#12"
  // Reads secrets and certificates once for the whole run of `signatures`
  // signatures. Null with a Spanish message in `error` when it cannot sign.
  std::unique_ptr<CliSigner> (*open)(const CliOptionValues& values, size_t signatures, CliIo& io,
                                     std::string& error);
};

// Every signer kind "firmar" knows.
const std::vector<CliSignerKind>& CliSignerKinds();

// Defined by each command's own file.
int RunFirmar(const CliArgs& args, CliIo& io);
// --esquema-rsa pss: an RSA key signs with RSASSA-PSS (where its holder can).
bool WantsRsaPss(const CliOptionValues& values);
// The options of "firmar" that every signer kind shares.
const CliOptions& FirmarOptions();
int RunVerificar(const CliArgs& args, CliIo& io);
const CliOptions& VerificarOptions();
int RunCampos(const CliArgs& args, CliIo& io);
int RunAmpliar(const CliArgs& args, CliIo& io);
const CliOptions& AmpliarCommandOptions();
std::unique_ptr<CliSigner> OpenPkcs12Signer(const CliOptionValues& values, size_t signatures, CliIo& io,
                                            std::string& error);
// The certificate of a token or of the browser's store named by its
// identifier (--certificado token:... / nss:...).
std::unique_ptr<CliSigner> OpenTokenSigner(const CliOptionValues& values, size_t signatures, CliIo& io,
                                           std::string& error);
// The key sources of --pkcs11 and --nss, added to what is found by itself.
void AddTokenSources(const CliOptionValues& values, SignerSettings& settings);
