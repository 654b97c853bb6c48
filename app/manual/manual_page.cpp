// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/manual/manual_page.h"

#include <set>

#include "app/cli/cli.h"
#include "app/command_line.h"
#include "app/help_text.h"
#include "app/manual/texts.h"

namespace {

// Builds the generated parts of the manual pages as troff text and puts them into a template.
// CliManualParts and WindowManualParts turn the programs' help tables into a map from part name to
// text, with the helpers here writing the repeated layouts. FillManualTemplate then copies the
// template, replacing marker lines with parts from that map. Table text passes through TroffText
// on its way in, so the helpers can add their own requests and font changes around it unescaped.
constexpr std::string_view kMarker = ".\\\" sellora-manual: ";

// ".TP" items: the term in bold (its placeholder in italics), then the text.
void AppendOptions(std::string& page, const std::vector<HelpOption>& options) {
  // .TP takes the next input line as the item's term, so name and placeholder must share one line.
  // TroffText guarantees that by turning line breaks into spaces.
  for (const HelpOption& option : options) {
    page += ".TP\n.B " + TroffText(option.name);
    if (!option.value.empty()) page += " \\fI" + TroffText(option.value) + "\\fR";
    page += "\n" + TroffText(option.help) + "\n";
  }
}

void AppendExits(std::string& page, const std::vector<HelpExit>& exits) {
  for (const HelpExit& exit : exits) {
    page += ".TP\n.B " + std::to_string(exit.status) + "\n" + TroffText(exit.meaning) + "\n";
  }
}

void AppendLiteralLines(std::string& page, std::string_view lines) {
  page += ".PP\n.RS\n.nf\n";
  // A final line break adds no blank line: "a\nb\n" gives two lines. An empty line in the middle
  // is kept.
  while (!lines.empty()) {
    const size_t end = lines.find('\n');
    page += TroffText(lines.substr(0, end)) + "\n";
    lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
  }
  page += ".fi\n.RE\n";
}

// A summary as a sentence: capital letter (every summary starts with an ASCII one) and a full stop.
std::string Sentence(std::string_view summary) {
  std::string text = TroffText(summary);
  // Only a to z is shifted, so the first byte of a UTF-8 letter or of an escape stays intact.
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text + ".";
}

}  // namespace

std::string TroffText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else if (c == '\n') {
      out += ' ';
    } else {
      out += c;
    }
  }
  // Troff reads a line starting with a dot or quote as a request; the zero-width \& in front makes
  // it print as text.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

bool FillManualTemplate(std::string_view page, const std::map<std::string, std::string>& parts,
                        std::string& filled, std::string& problem) {
  filled.clear();
  std::set<std::string> used;
  while (!page.empty()) {
    const size_t end = page.find('\n');
    const std::string_view line = page.substr(0, end);
    page = end == std::string_view::npos ? std::string_view() : page.substr(end + 1);
    if (!line.starts_with(kMarker)) {
      filled.append(line);
      // The last line gets a line break even when the template lacks one.
      filled += '\n';
      continue;
    }
    // The name is the whole rest of the line, so a trailing space makes it unknown.
    const std::string name(line.substr(kMarker.size()));
    const auto part = parts.find(name);
    if (part == parts.end()) return problem = "unknown part " + name, false;
    // No line break is added here, so a part's text must end with its own. A marker that appears
    // twice inserts the part twice.
    filled += part->second;
    used.insert(name);
  }
  // Catches a template that lost a marker, which would otherwise drop a whole section silently.
  for (const auto& [name, text] : parts) {
    if (used.count(name) == 0) return problem = "part " + name + " is not in the template", false;
  }
  return true;
}

std::map<std::string, std::string> CliManualParts() {
  std::map<std::string, std::string> parts;
  // This reference stays valid while further parts are added, because std::map does not move its
  // elements.
  std::string& synopsis = parts["SINOPSIS"];
  for (const CliCommand& command : CliCommands()) {
    std::string_view lines = command.synopsis;
    while (!lines.empty()) {
      const size_t end = lines.find('\n');
      const std::string_view line = lines.substr(0, end);
      lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
      const std::string head = "sellora-cli " + std::string(command.name);
      // The head is cut off by length, not compared, so each synopsis line must begin with the
      // program and command name. For a command "sign" the head has 16 characters and the rest is
      // taken from index 16; min keeps a shorter line from throwing.
      synopsis += "\\fB" + TroffText(head) + "\\fR" +
                  TroffText(line.substr(std::min(head.size(), line.size()))) + "\n.br\n";
    }
  }
  synopsis +=
      "\\fBsellora\\-cli\\fR [" + TroffText(manual_text::kHelpOfCommand) + "] \\fB\\-\\-help\\fR\n.br\n";
  synopsis += "\\fBsellora\\-cli \\-\\-version\\fR\n";

  std::string& commands = parts["ORDENES"];
  for (const CliCommand& command : CliCommands()) {
    commands += ".SS " + TroffText(command.name) + "\n" + Sentence(command.summary) + "\n";
    if (!command.options.empty()) {
      commands += ".PP\n" + TroffText(manual_text::kOptions) + "\n";
      AppendOptions(commands, command.options);
    }
    commands += ".PP\n" + TroffText(manual_text::kExits) + "\n";
    AppendExits(commands, command.exits);
    if (!command.jsonKeys.empty()) {
      commands += ".PP\n" + TroffText(manual_text::kJsonKeys) + "\n";
      for (const HelpKey& key : command.jsonKeys) {
        commands += ".TP\n.B " + TroffText(key.key) + "\n" + TroffText(key.meaning) + "\n";
      }
    }
    if (!command.example.empty()) {
      commands += ".PP\n" + TroffText(manual_text::kExamples) + "\n";
      AppendLiteralLines(commands, command.example);
    }
  }
  // Indexing creates the part even when its table is empty, so the template must still carry its
  // marker.
  AppendOptions(parts["OPCIONES"], GeneralOptions());
  AppendExits(parts["ESTADO"], ProgramExits());
  return parts;
}

std::map<std::string, std::string> WindowManualParts() {
  std::map<std::string, std::string> parts;
  AppendOptions(parts["OPCIONES"], WindowArguments());
  AppendExits(parts["ESTADO"], WindowExits());
  return parts;
}
