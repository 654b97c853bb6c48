// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/sign/form_facts.h"

#include <unordered_set>

#include "crypto/hex.h"
#include "pdf/sign/pdf_lexer.h"
#include "pdf/sign/pdf_reader.h"
#include "pdf/sign/pdf_strings.h"

namespace {

// Deep enough for any real form; a deeper tree is damage, not a name.
constexpr int kMaxFieldDepth = 32;

// The code's range decides how many bytes it takes, and each byte after the first carries six
// bits. 0xE9 takes two: 0xC0 | 3 gives C3, then 0x80 | 0x29 gives A9.
void AppendUtf8(uint32_t code, std::string& out) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

std::string Utf16BeToUtf8(std::string_view bytes) {
  std::string out;
  // Stops when fewer than two bytes are left, so an odd last byte is dropped.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    uint32_t unit = (static_cast<uint8_t>(bytes[i]) << 8) | static_cast<uint8_t>(bytes[i + 1]);
    if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
      const uint32_t low = (static_cast<uint8_t>(bytes[i + 2]) << 8) | static_cast<uint8_t>(bytes[i + 3]);
      if (low >= 0xDC00 && low < 0xE000) {
        // Each half of a surrogate pair carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. The extra step below passes the low half, which the loop would
        // otherwise read as a unit of its own.
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    AppendUtf8(unit, out);
  }
  return out;
}

// The delimiters are looked for at the very ends of the value, so the caller has to trim it first.
std::string StringBytes(std::string_view value) {
  if (value.size() >= 2 && value.front() == '(' && value.back() == ')') {
    return PdfDecodeLiteral(value.substr(1, value.size() - 2));
  }
  if (value.size() >= 2 && value.front() == '<' && value.back() == '>') {
    std::string digits;
    // White space goes before the digits are counted: <48 6> leaves three digits, which are padded
    // to 4860.
    for (char c : value.substr(1, value.size() - 2)) {
      if (!IsPdfSpace(static_cast<uint8_t>(c))) digits.push_back(c);
    }
    if (digits.size() % 2 != 0) digits.push_back('0');  // a missing last digit is 0
    const Bytes bytes = HexDecode(digits);
    return std::string(bytes.begin(), bytes.end());
  }
  return {};
}

// State shared by every call of one walk. The references are to WalkFieldTree's own arguments, so
// it must not outlive that call.
struct FieldWalk {
  const SourcePdf& source;
  const std::function<bool(const FieldNode&)>& visit;
  std::unordered_set<int64_t> seen;
};

void VisitFields(FieldWalk& walk, std::string_view array, const FieldNode* parent, int depth);

void VisitField(FieldWalk& walk, int64_t number, const FieldNode* parent, int depth) {
  FieldNode node;
  // The number is recorded before any kids are followed, so a /Kids entry that leads back to an
  // ancestor ends here instead of recursing again.
  if (depth > kMaxFieldDepth || !walk.seen.insert(number).second ||
      !ReadObjectDict(walk.source, number, node.body)) {
    return;
  }
  node.number = number;
  // Points at a node in a caller's stack frame, so the chain of parents holds only while the walk
  // is inside it; a visitor must copy what it wants to keep.
  node.parent = parent;
  node.fullName = parent != nullptr ? parent->fullName : std::string();
  if (const std::string_view t = DictValue(node.body, "T"); !t.empty()) {
    const std::string partial = DecodeTextString(ResolveValue(walk.source, t));
    // Under a parent named "a", a /T of "b" gives "a.b"; with no name so far there is no leading
    // dot.
    node.fullName = node.fullName.empty() ? partial : node.fullName + "." + partial;
    node.named = true;
  }
  if (!walk.visit(node)) return;
  if (const std::string_view kids = DictValue(node.body, "Kids"); !kids.empty()) {
    VisitFields(walk, ResolveValue(walk.source, kids), &node, depth + 1);
  }
}

void VisitFields(FieldWalk& walk, std::string_view value, const FieldNode* parent, int depth) {
  for (int64_t number : ArrayReferences(value)) VisitField(walk, number, parent, depth);
}

}  // namespace

bool ResolveDict(const SourcePdf& source, std::string_view value, std::string& body) {
  const std::string text(TrimSpace(ResolveValue(source, value)));
  return text.starts_with("<<") && DictBodyAt(text, 0, body);
}

void WalkFieldTree(const SourcePdf& source, const std::function<bool(const FieldNode&)>& visit) {
  if (source.acroKind == AcroFormKind::None) return;
  FieldWalk walk{source, visit, {}};
  VisitFields(walk, ResolveValue(source, DictValue(source.acroForm, "Fields")), nullptr, 0);
}

std::string DecodeTextString(std::string_view value) {
  const std::string bytes = StringBytes(TrimSpace(value));
  // The casts matter where char is signed: 0xFE would otherwise compare as -2 and the mark would
  // never match.
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFE && static_cast<uint8_t>(bytes[1]) == 0xFF) {
    return Utf16BeToUtf8(std::string_view(bytes).substr(2));
  }
  std::string out;
  for (char c : bytes) AppendUtf8(static_cast<uint8_t>(c), out);
  return out;
}

std::set<std::string> FieldFullNames(const SourcePdf& source) {
  std::set<std::string> names;
  // These names are held without their parentheses; putting them back sends them through the same
  // decoding as a /T, so equal names compare equal in the set.
  for (const std::string& literal : source.signatureNames)
    names.insert(DecodeTextString("(" + literal + ")"));
  WalkFieldTree(source, [&names](const FieldNode& node) {
    if (node.named) names.insert(node.fullName);
    return true;
  });
  return names;
}

int DocMdpPermission(const SourcePdf& source) {
  std::string perms, signature;
  if (!ResolveDict(source, DictValue(source.catalog, "Perms"), perms) ||
      !ResolveDict(source, DictValue(perms, "DocMDP"), signature)) {
    return 0;
  }
  const std::string references(TrimSpace(ResolveValue(source, DictValue(signature, "Reference"))));
  // The certification exists by now, so a /Reference that is no array gives the default 2 and not
  // 0.
  if (references.size() < 2 || references.front() != '[') return 2;
  size_t p = 1;
  while ((p = SkipSpace(references, p)) < references.size() && references[p] != ']') {
    const size_t next = SkipValue(references, p);
    std::string reference, params;
    // The first entry that names /DocMDP and has a parameter dictionary decides; later ones are
    // not looked at.
    if (ResolveDict(source, std::string_view(references).substr(p, next - p), reference) &&
        DictValue(reference, "TransformMethod") == "/DocMDP" &&
        ResolveDict(source, DictValue(reference, "TransformParams"), params)) {
      const std::string_view level = DictValue(params, "P");
      // Compared as text: whatever is not exactly "1" or "3", a missing /P included, counts as 2.
      if (level == "1") return 1;
      if (level == "3") return 3;
      return 2;
    }
    // Without progress the loop would stay on the same malformed element forever.
    if (next <= p) break;
    p = next;
  }
  return 2;
}
