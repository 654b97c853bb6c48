// SPDX-License-Identifier: GPL-3.0-or-later
// What incremental updates after a signed range changed, object by object:
// the newest version of every object written at or after the range's end is
// compared with the version the signer saw.
#include <map>
#include <set>
#include <string>

#include "pdf/sign/pdf_objects.h"
#include "pdf/sign/xref.h"
#include "pdf/verify/pdf_signatures.h"
#include "pdf/verify/texts.h"

namespace {

std::string_view Value(std::string_view body, std::string_view key) {
  size_t start = 0, end = 0;
  if (!FindKey(body, key, start, end)) return {};
  return TrimSpace(body.substr(start, end - start));
}

// Top-level entries of a dictionary body, values trimmed.
std::map<std::string, std::string> Entries(std::string_view body) {
  std::map<std::string, std::string> entries;
  size_t pos = SkipSpace(body, 0);
  while (pos < body.size()) {
    if (body[pos] != '/') {
      const size_t next = SkipValue(body, pos);
      pos = SkipSpace(body, next > pos ? next : pos + 1);
      continue;
    }
    size_t nameEnd = pos + 1;
    while (nameEnd < body.size() && !IsPdfSpace(static_cast<uint8_t>(body[nameEnd])) &&
           !IsDelimiter(static_cast<uint8_t>(body[nameEnd])))
      ++nameEnd;
    const size_t valueEnd = SkipValue(body, nameEnd);
    entries[std::string(body.substr(pos + 1, nameEnd - pos - 1))] =
        std::string(TrimSpace(body.substr(nameEnd, valueEnd - nameEnd)));
    pos = SkipSpace(body, valueEnd > nameEnd ? valueEnd : nameEnd + 1);
  }
  return entries;
}

// The keys whose values differ (present on one side only counts).
std::set<std::string> ChangedKeys(std::string_view before, std::string_view after) {
  const auto a = Entries(before), b = Entries(after);
  std::set<std::string> changed;
  for (const auto& [key, value] : a) {
    const auto other = b.find(key);
    if (other == b.end() || other->second != value) changed.insert(key);
  }
  for (const auto& [key, value] : b) {
    if (!a.count(key)) changed.insert(key);
  }
  return changed;
}

bool OnlyAmong(const std::set<std::string>& keys, std::initializer_list<const char*> allowed) {
  for (const std::string& key : keys) {
    bool found = false;
    for (const char* name : allowed) found = found || key == name;
    if (!found) return false;
  }
  return true;
}

// One revision of an object: its dictionary body (when it is one) and, for an
// object written as such, where its bytes up to "endobj" lie in the file and,
// within them, the data between the first "stream" and the last "endstream"
// (all of them when there is no such pair).
struct ObjectVersion {
  bool isDict = false;
  bool isStream = false;
  std::string body;
  uint64_t dataStart = 0, dataEnd = 0;
};

ObjectVersion ReadVersion(const SourcePdf& pdf, const SourceFile& file, int64_t number) {
  ObjectVersion v;
  std::string value;
  if (!ReadObjectText(pdf, number, value)) return v;
  v.isDict = DictBodyAt(value, 0, v.body);
  const ObjectLocation& at = pdf.index.at(number);
  if (at.kind == ObjectKind::Plain && at.offset < file.Size()) {
    const uint64_t start = at.offset;
    uint64_t stop = FindForward(file, start, file.Size(), "endobj");
    if (stop == kNotFound) stop = file.Size();
    const uint64_t open = FindForward(file, start, stop, "stream");
    const uint64_t close = FindBackward(file, start, stop, "endstream");
    v.isStream = v.isDict && open != kNotFound && close != kNotFound;
    v.dataStart = start;
    v.dataEnd = stop;
    if (open != kNotFound && close != kNotFound && close >= open) {
      v.dataStart = open + 6;
      v.dataEnd = close;
    }
  }
  return v;
}

bool IsAnnotation(std::string_view body) {
  return Value(body, "Type") == "/Annot" || (!Value(body, "Subtype").empty() && !Value(body, "Rect").empty());
}

// The startxref of the revision that ends at `end`: the number after the last
// "startxref" before it (read in a window that grows while the number may go
// on past it).
bool StartxrefBefore(const SourceFile& file, uint64_t end, uint64_t& startxref) {
  const uint64_t at = FindBackward(file, 0, end, "startxref");
  if (at == kNotFound) return false;
  for (size_t window = 256;; window *= 4) {
    const std::string text = ReadSourceText(file, at + 9, window);
    size_t pos = 0;
    int64_t value = 0;
    const bool scanned = ScanInteger(text, pos, value);
    const bool settled = scanned ? pos < text.size() : SkipSpace(text, 0) + 32 < text.size();
    if (settled || text.size() < window || window >= kMaxObjectText) {
      if (!scanned || value <= 0) return false;
      startxref = static_cast<uint64_t>(value);
      return true;
    }
  }
}

class Classifier {
 public:
  Classifier(const SourcePdf& pdf, const SourceFile& file, uint64_t end, RevisionCount revisions)
      : pdf_(pdf), file_(file), end_(end), revisions_(revisions), before_(pdf) {}

  LaterChanges Run() {
    XrefChain chain;
    uint64_t startxref = 0;
    std::string error;
    changes_.revisions = revisions_.total - revisions_.upTo;
    if (!StartxrefBefore(file_, end_, startxref) || startxref >= end_ ||
        !ReadXrefChain(*pdf_.file, startxref, chain, error) || chain.sections.empty()) {
      Note(kChangeOther, verify_text::kSignedRevisionUnreadable);
      return changes_;
    }
    before_.index = chain.index;
    for (const auto& [number, location] : pdf_.index) {
      const auto old = chain.index.find(number);
      if (old == chain.index.end()) {
        Added(number);
      } else if (!(old->second == location)) {
        Modified(number);
      }
    }
    // The catalog the signer saw: the /Root of the revision's trailer.
    int64_t rootBefore = 0;
    GetReference(chain.sections[0].trailer, "Root", rootBefore);
    if (rootBefore != 0 && rootBefore != pdf_.rootObject && pdf_.rootObject != 0)
      Note(kChangeOther, verify_text::kCatalogReplaced);
    return changes_;
  }

 private:
  void Note(unsigned flag, const std::string& name) {
    changes_.flags |= flag;
    for (const std::string& known : changes_.names) {
      if (known == name) return;
    }
    changes_.names.push_back(name);
  }

  void Added(int64_t number) {
    const ObjectVersion v = ReadVersion(pdf_, file_, number);
    if (!v.isDict) return;
    const std::string_view body = v.body;
    const std::string_view type = Value(body, "Type");
    if (type == "/ObjStm" || type == "/XRef") {
      // Containers: the objects inside an object stream are examined one by one.
    } else if (type == "/Sig") {
      Note(kChangeSignature, verify_text::kSignatureAdded);
    } else if (type == "/DocTimeStamp") {
      Note(kChangeValidation, verify_text::kDocumentTimeStamp);
    } else if (type == "/DSS" || type == "/VRI") {
      Note(kChangeValidation, verify_text::kValidationData);
    } else if (Value(body, "FT") == "/Sig") {
      if (!Value(body, "V").empty()) Note(kChangeSignature, verify_text::kSignatureAdded);
    } else if (!Value(body, "FT").empty()) {
      Note(kChangeForm, verify_text::kFieldAdded);
    } else if (IsAnnotation(body)) {
      Note(Value(body, "Subtype") == "/Widget" ? kChangeForm : kChangeAnnotation,
           Value(body, "Subtype") == "/Widget" ? verify_text::kFieldAdded : verify_text::kAnnotationAdded);
    }
    // Other new objects (appearance streams, fonts, images) change nothing
    // until an existing object points at them, and that object is examined.
  }

  void Modified(int64_t number) {
    const ObjectVersion was = ReadVersion(before_, file_, number);
    const ObjectVersion now = ReadVersion(pdf_, file_, number);
    if (!was.isDict || !now.isDict) {
      ModifiedNonDictionary(number);
      return;
    }
    const bool sameData = (!was.isStream && !now.isStream) || SameData(was, now);
    if (was.body == now.body && sameData) return;
    const std::string_view oldBody = was.body, newBody = now.body;
    const bool newStream = now.isStream;
    const std::string_view type = Value(newBody, "Type");
    if (type == "/ObjStm" || type == "/XRef") return;
    const std::set<std::string> changed = ChangedKeys(oldBody, newBody);
    if (number == pdf_.rootObject) {
      if (!OnlyAmong(changed, {"AcroForm", "DSS", "Extensions"})) {
        Note(kChangeOther, verify_text::kCatalogModified);
      } else if (changed.count("DSS")) {
        Note(kChangeValidation, verify_text::kValidationData);
      }
    } else if (number == pdf_.acroObject) {
      if (!OnlyAmong(changed, {"Fields", "SigFlags", "DR", "DA", "NeedAppearances"}))
        Note(kChangeForm, verify_text::kFormModified);
    } else if (type == "/Page") {
      if (!OnlyAmong(changed, {"Annots"})) {
        Note(kChangeOther, verify_text::kPageModified);
      } else if (changed.count("Annots")) {
        ChangedMembers(Value(oldBody, "Annots"), Value(newBody, "Annots"));
      }
    } else if (Value(newBody, "FT") == "/Sig" || Value(oldBody, "FT") == "/Sig") {
      ModifiedSignatureField(oldBody, newBody, changed);
    } else if (!Value(newBody, "FT").empty() || (Value(newBody, "Subtype") == "/Widget")) {
      Note(kChangeForm, verify_text::kFieldFilled);
    } else if (IsAnnotation(newBody)) {
      Note(kChangeAnnotation, verify_text::kAnnotationModified);
    } else if (type == "/Sig" || type == "/DocTimeStamp") {
      Note(kChangeOther, verify_text::kSignatureDictionaryModified);
    } else if (type == "/DSS" || type == "/VRI") {
      Note(kChangeValidation, verify_text::kValidationData);
    } else if (type == "/Pages") {
      Note(kChangeOther, verify_text::kPageTreeModified);
    } else if (newStream && type.empty()) {
      Note(kChangeOther, verify_text::kContentModified);
    } else {
      Note(kChangeOther, type.empty() ? std::string(verify_text::kObjectModified)
                                      : "objeto " + std::string(type.substr(1)) + " modificado");
    }
  }

  void ModifiedSignatureField(std::string_view oldBody, std::string_view newBody,
                              const std::set<std::string>& changed) {
    const std::string_view oldValue = Value(oldBody, "V"), newValue = Value(newBody, "V");
    if (oldValue.empty() && !newValue.empty()) {
      Note(kChangeSignature, verify_text::kSignatureAdded);
    } else if (oldValue != newValue) {
      Note(kChangeOther, verify_text::kSignatureReplaced);
    } else if (!OnlyAmong(changed, {"AP", "Lock", "SV", "MK", "F", "P"})) {
      Note(kChangeOther, verify_text::kSignatureFieldModified);
    }
  }

  // Arrays kept as objects of their own: an /Annots or /Fields array that
  // changed is what adding annotations, fields or signatures does; the new
  // members are examined as added objects, removed ones are named here.
  void ModifiedNonDictionary(int64_t number) {
    std::string oldArray, newArray;
    if (ReadObjectArray(before_, number, oldArray) && ReadObjectArray(pdf_, number, newArray) &&
        IsListOfReferences(newArray)) {
      const std::set<int64_t> was = References(oldArray), now = References(newArray);
      for (int64_t member : was) {
        if (!now.count(member)) return Note(kChangeAnnotation, verify_text::kRemoved);
      }
      return;
    }
    Note(kChangeOther, verify_text::kObjectModified);
  }

  void ChangedMembers(std::string_view oldValue, std::string_view newValue) {
    const auto inside = [](std::string_view v) {
      return v.size() >= 2 && v.front() == '[' ? v.substr(1, v.size() - 2) : std::string_view{};
    };
    const std::set<int64_t> was = References(inside(oldValue)), now = References(inside(newValue));
    for (int64_t member : was) {
      if (!now.count(member)) return Note(kChangeAnnotation, verify_text::kRemoved);
    }
  }

  static std::set<int64_t> References(std::string_view content) {
    std::set<int64_t> refs;
    for (size_t pos = SkipSpace(content, 0); pos < content.size();) {
      int64_t n = 0, g = 0;
      char letter = 0;
      if (ScanReference(content, pos, n, g, letter) == 3 && letter == 'R') refs.insert(n);
      const size_t next = SkipValue(content, pos);
      pos = SkipSpace(content, next > pos ? next : pos + 1);
    }
    return refs;
  }

  static bool IsListOfReferences(std::string_view content) {
    for (size_t pos = SkipSpace(content, 0); pos < content.size();) {
      int64_t n = 0, g = 0;
      char letter = 0;
      if (ScanReference(content, pos, n, g, letter) != 3 || letter != 'R') return false;
      const size_t next = SkipValue(content, pos);
      pos = SkipSpace(content, next > pos ? next : pos + 1);
    }
    return true;
  }

  bool SameData(const ObjectVersion& a, const ObjectVersion& b) const {
    const uint64_t length = a.dataEnd - a.dataStart;
    return length == b.dataEnd - b.dataStart && SameBytes(file_, a.dataStart, b.dataStart, length);
  }

  const SourcePdf& pdf_;
  const SourceFile& file_;
  uint64_t end_;
  RevisionCount revisions_;
  SourcePdf before_;  // the same file seen through the signed revision's index
  LaterChanges changes_;
};

}  // namespace

LaterChanges ClassifyChangesAfter(const SourcePdf& pdf, const SourceFile& file, uint64_t end,
                                  RevisionCount revisions) {
  if (end >= file.Size()) return {};
  return Classifier(pdf, file, end, revisions).Run();
}

LaterChanges ClassifyChangesAfter(const SourcePdf& pdf, std::string_view text, uint64_t end) {
  const ViewSourceFile file(text);
  return ClassifyChangesAfter(pdf, file, end, CountRevisions(file, end));
}

bool ChangesAllowed(unsigned flags, int docMdp) {
  unsigned allowed = kChangeSignature | kChangeValidation | kChangeForm | kChangeAnnotation;
  if (docMdp == 1) allowed = kChangeValidation;
  if (docMdp == 2) allowed = kChangeSignature | kChangeValidation | kChangeForm;
  return (flags & ~allowed) == 0;
}
