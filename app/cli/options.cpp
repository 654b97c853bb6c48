// SPDX-License-Identifier: GPL-3.0-or-later
// The option parser every command shares, its typo suggestions, and secrets
// typed at the terminal.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "app/cli/cli.h"
#include "app/cli/texts.h"
#include "base/secret_line.h"
#include "base/wipe.h"

namespace {

// Options a user might try for a secret, and the one that reads it instead.
// A secret on the command line is visible to every user of the machine (ps,
// /proc/PID/cmdline) and stays in the shell's history.
struct SecretOption {
  // The option name as typed, without any "=value", compared exactly.
  std::string_view given;
  std::string_view instead;
};
constexpr SecretOption kSecretOptions[] = {
    {"--contrasena", "--contrasena-desde"},
    {"--contraseña", "--contrasena-desde"},
    {"--password", "--contrasena-desde"},
    {"--clave", "--contrasena-desde"},
    {"--pin", "--pin-desde"},
    {"--contrasena-documento", "--contrasena-documento-desde"},
    {"--contraseña-documento", "--contrasena-documento-desde"},
};

// Returns an empty string when the name is not in the table, and ParseCliLine then falls back to
// the spelling suggestion of UnknownOption.
std::string SecretHint(std::string_view name, const CliOptions& known) {
  for (const SecretOption& secret : kSecretOptions) {
    if (secret.given != name) continue;
    // The replacement is named only if this command accepts it; otherwise the user would be sent
    // to an option that is refused as well.
    const bool offered = std::any_of(known.begin(), known.end(),
                                     [&](const CliOption& option) { return option.name == secret.instead; });
    return offered ? cli_text::SecretAsArgumentUse(name, secret.instead) : cli_text::SecretAsArgument(name);
  }
  return {};
}

// Edits (insert, delete, replace, swap of neighbours) from a to b.
size_t EditDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i bytes of a and the first j of b, so the last cell
  // is the answer. Bytes are counted, not letters: in UTF-8 "--razón" is two edits from "--razon".
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Two neighbours swapped count as one edit instead of two replacements: "--slaida" is at
      // distance 1 from "--salida".
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

std::string UnknownOption(const std::string& name, const CliOptions& known) {
  std::vector<std::string_view> names;
  for (const CliOption& option : known) names.push_back(option.name);
  // Added by hand because main handles "--help" before the parser runs, so a misspelling such as
  // "--hlep" can still be matched to it.
  names.push_back("--help");
  const std::string nearest = NearestName(name, names);
  return nearest.empty() ? cli_text::UnknownOption(name) : cli_text::UnknownOptionNear(name, nearest);
}

// The terminal's settings while echo is off, so that an interrupt puts them back.
struct termios gSavedTerminal;
// -1 means there is nothing to restore. It is set only after gSavedTerminal has been filled, since
// the signal handler relies on both.
volatile sig_atomic_t gTerminalFd = -1;

void RestoreTerminalAndRaise(int signal) {
  // TCSAFLUSH also drops input not yet read, so a half-typed secret is not left for the next
  // program reading the terminal.
  if (gTerminalFd >= 0) tcsetattr(gTerminalFd, TCSAFLUSH, &gSavedTerminal);
  ::signal(signal, SIG_DFL);
  // With the default action back in place, the process ends by the signal itself, and its parent
  // sees an interrupt rather than an ordinary exit.
  raise(signal);
}

}  // namespace

int UsageError(CliIo& io, const std::string& message) {
  std::fputs(cli_text::UsageError(message).c_str(), io.err);
  return kExitUsage;
}

// Returns an empty string when nothing is close enough. A close spelling wins over a name that
// merely begins with what was typed; on equal distances the first name in the list stays.
std::string NearestName(std::string_view typed, const std::vector<std::string_view>& names) {
  std::string_view best;
  size_t bestDistance = 3;  // more than two edits is another word
  size_t startsWith = 0;
  std::string_view started;
  for (std::string_view name : names) {
    const size_t distance = EditDistance(typed, name);
    // A short word two letters away from another is no typo of it.
    if (distance < bestDistance && distance * 3 <= name.size()) {
      best = name;
      bestDistance = distance;
    }
    // An unfinished name is completed only when a single name begins with it: "--n" starts both
    // "--nombre" and "--nivel", so the prefix alone suggests neither.
    if (typed.size() >= 3 && name.size() > typed.size() && name.substr(0, typed.size()) == typed) {
      ++startsWith;
      started = name;
    }
  }
  if (!best.empty()) return std::string(best);
  return startsWith == 1 ? std::string(started) : std::string();
}

bool IsRepeatableOption(std::string_view name) { return name == "--pkcs11" || name == "--nss"; }

// Undoes the joining done by ParseCliLine. An absent option gives an empty list, while one given
// once gives a single element, even if its value is empty.
std::vector<std::string> RepeatedValues(const CliOptionValues& values, const std::string& name) {
  std::vector<std::string> out;
  const auto found = values.find(name);
  if (found == values.end()) return out;
  size_t start = 0;
  for (size_t end; (end = found->second.find('\0', start)) != std::string::npos; start = end + 1) {
    out.push_back(found->second.substr(start, end - start));
  }
  out.push_back(found->second.substr(start));
  return out;
}

// A null inputs means the command takes no plain arguments, and one is then an error. On failure,
// values and inputs may already hold what came before the faulty argument.
bool ParseCliLine(const CliArgs& args, const CliOptions& known, CliOptionValues& values,
                  std::vector<std::string>* inputs, std::string& problem) {
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is too short to be an option and counts as a plain argument, as does everything
    // after "--".
    const bool looksLikeOption = !optionsEnded && arg.size() >= 2 && arg[0] == '-';
    if (!looksLikeOption && inputs != nullptr) {
      inputs->push_back(arg);
      continue;
    }
    if (!looksLikeOption) return problem = cli_text::UnexpectedArgument(arg), false;
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Only the first "=" separates: "--nombre=a=b" gives "--nombre" the value "a=b". Without one,
    // substr takes the whole argument as the name.
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const bool isKnown =
        std::any_of(known.begin(), known.end(), [&](const CliOption& option) { return option.name == name; });
    if (!isKnown) {
      const std::string hint = SecretHint(name, known);
      return problem = hint.empty() ? UnknownOption(name, known) : hint, false;
    }
    // Looked up before values[name] is used below, because that access creates the entry.
    const bool again = values.count(name) != 0;
    if (again && !IsRepeatableOption(name)) return problem = cli_text::RepeatedOption(name), false;
    std::string given;
    if (equals != std::string::npos) {
      given = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is the value whatever it looks like: in "--nombre --salida x",
      // "--salida" becomes the name and x a plain argument.
      given = args[++i];
    } else {
      return problem = cli_text::MissingValue(name), false;
    }
    // A path holds no NUL byte, so it separates the values of a repeated option.
    values[name] = again ? values[name] + '\0' + given : given;
  }
  return true;
}

namespace {

// Why a secret line could not be read, in the user's words.
std::string SecretLineProblem(const std::string& source, SecretLineFailure failure, int openErrno) {
  const std::string where = source == "-" ? std::string(cli_text::kStandardInput) : source;
  switch (failure) {
    case SecretLineFailure::CannotOpen: return cli_text::CannotReadBecause(source, std::strerror(openErrno));
    case SecretLineFailure::NotRegularFile: return cli_text::NotRegularSecretFile(source);
    case SecretLineFailure::TooLong: return cli_text::SecretLineTooLong(where);
    case SecretLineFailure::None:
    case SecretLineFailure::CannotRead: break;
  }
  return cli_text::CannotRead(where);
}

}  // namespace

bool SecretFromTerminalAllowed(const CliOptionValues& values, std::string_view fromOption,
                               std::string_view what, CliIo& io, std::string& problem) {
  // An empty fromOption means there is no secret to ask for. RunFirmar calls this before opening
  // the signer, so a missing terminal is reported as a usage error.
  if (fromOption.empty() || values.count(std::string(fromOption)) != 0) return true;
  if (isatty(fileno(io.in)) == 1) return true;
  problem = cli_text::SecretNeedsTerminal(fromOption, what);
  return false;
}

bool ReadSecretOption(const CliOptionValues& values, std::string_view fromOption, const std::string& prompt,
                      CliIo& io, std::string& secret, std::string& error) {
  if (auto from = values.find(std::string(fromOption)); from != values.end()) {
    SecretLineFailure failure = SecretLineFailure::None;
    int openErrno = 0;
    if (ReadSecretLine(from->second, io.in, secret, failure, openErrno)) return true;
    error = SecretLineProblem(from->second, failure, openErrno);
    return false;
  }
  secret.clear();
  const int fd = fileno(io.in);
  struct termios quiet;
  if (tcgetattr(fd, &gSavedTerminal) != 0) {
    error = cli_text::TerminalUnreadable(std::strerror(errno));
    return false;
  }
  quiet = gSavedTerminal;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  quiet.c_lflag |= ECHONL;  // the Enter still ends the line on screen
  // The order matters: settings saved, descriptor published, handlers installed, and only then
  // echo turned off. An interrupt at any later point finds what it needs to restore the terminal.
  gTerminalFd = fd;
  struct sigaction restore {
  }, previous[3];
  restore.sa_handler = RestoreTerminalAndRaise;
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  for (int n = 0; n < 3; ++n) sigaction(signals[n], &restore, &previous[n]);
  // Nothing is read unless the echo is off.
  const bool quieted = tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
  bool ended = false;
  if (quieted) {
    std::fputs(prompt.c_str(), io.err);
    std::fflush(io.err);
    int c = 0;
    while ((c = std::fgetc(io.in)) != EOF && c != '\n') secret.push_back(static_cast<char>(c));
    // Enter alone is accepted as an empty secret, but input that ends before a newline is a
    // failure, and whatever was typed is wiped below.
    ended = c == '\n';
    tcsetattr(fd, TCSAFLUSH, &gSavedTerminal);
  }
  // Cleared only after the echo is back and before the previous handlers return, so no interrupt
  // in between leaves the terminal silent.
  gTerminalFd = -1;
  for (int n = 0; n < 3; ++n) sigaction(signals[n], &previous[n], nullptr);
  if (!quieted || !ended) {
    Wipe(secret);
    error = quieted ? cli_text::kNothingTyped : cli_text::kCannotHideTyping;
    return false;
  }
  if (!secret.empty() && secret.back() == '\r') secret.pop_back();
  return true;
}
