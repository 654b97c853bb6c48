// What incremental updates after a signed range changed, object by object:
// the newest version of every object written at or after the range's end is
// compared with the version the signer saw.
#include <map>
#include <set>
#include <string>

#include "pdf/verify/pdf_signatures.h"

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

// The dictionary body of the object at `offset`, or empty with `isDict` false.
bool BodyAt(std::string_view text, uint64_t offset, std::string_view& body, bool& isStream) {
  size_t pos = static_cast<size_t>(offset);
  int64_t number = 0, generation = 0;
  isStream = false;
  if (!ScanInteger(text, pos, number) || !ScanInteger(text, pos, generation)) return false;
  pos = SkipSpace(text, pos);
  if (text.compare(pos, 3, "obj") != 0) return false;
  pos = SkipSpace(text, pos + 3);
  if (text.compare(pos, 2, "<<") != 0) return false;
  const size_t end = SkipValue(text, pos);
  if (end < pos + 4 || end > text.size()) return false;
  body = text.substr(pos + 2, end - 2 - (pos + 2));
  isStream = text.compare(SkipSpace(text, end), 6, "stream") == 0;
  return true;
}

bool IsAnnotation(std::string_view body) {
  return Value(body, "Type") == "/Annot" ||
         (!Value(body, "Subtype").empty() && !Value(body, "Rect").empty());
}

class Classifier {
 public:
  Classifier(const SourcePdf& pdf, uint64_t end) : pdf_(pdf), end_(end) {}

  LaterChanges Run() {
    const std::string_view text = pdf_.text();
    const ObjectIndex before = ScanObjects(text.substr(0, static_cast<size_t>(end_)));
    int64_t rootBefore = 0;
    for (const auto& [number, offset] : pdf_.index) {
      if (offset < end_) continue;
      const auto old = before.find(number);
      if (old == before.end()) {
        Added(offset);
      } else {
        Modified(number, old->second, offset);
      }
    }
    // The catalog the signer saw: the /Root of the last trailer before the end.
    const size_t trailer = text.rfind("trailer", static_cast<size_t>(end_));
    if (trailer != std::string_view::npos) {
      const size_t open = text.find("<<", trailer);
      if (open != std::string_view::npos && open < end_) {
        const size_t close = SkipValue(text, open);
        GetReference(text.substr(open + 2, close - open - 2), "Root", rootBefore);
      }
    }
    if (rootBefore != 0 && rootBefore != pdf_.rootObject && pdf_.rootObject != 0)
      Note(kChangeOther, "catálogo sustituido");
    changes_.revisions = RevisionsUpTo(pdf_, pdf_.size()) - RevisionsUpTo(pdf_, end_);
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

  void Added(uint64_t offset) {
    std::string_view body;
    bool stream = false;
    if (!BodyAt(pdf_.text(), offset, body, stream)) return;
    const std::string_view type = Value(body, "Type");
    if (type == "/ObjStm") {
      Note(kChangeOther, "objetos comprimidos sin examinar");
    } else if (type == "/Sig") {
      Note(kChangeSignature, "firma añadida");
    } else if (type == "/DocTimeStamp") {
      Note(kChangeValidation, "sello de tiempo del documento");
    } else if (type == "/DSS" || type == "/VRI") {
      Note(kChangeValidation, "datos de validación (DSS)");
    } else if (Value(body, "FT") == "/Sig") {
      if (!Value(body, "V").empty()) Note(kChangeSignature, "firma añadida");
    } else if (!Value(body, "FT").empty()) {
      Note(kChangeForm, "campo de formulario añadido");
    } else if (IsAnnotation(body)) {
      Note(Value(body, "Subtype") == "/Widget" ? kChangeForm : kChangeAnnotation,
           Value(body, "Subtype") == "/Widget" ? "campo de formulario añadido" : "anotación añadida");
    }
    // Other new objects (appearance streams, fonts, images) change nothing
    // until an existing object points at them, and that object is examined.
  }

  void Modified(int64_t number, uint64_t oldOffset, uint64_t newOffset) {
    const std::string_view text = pdf_.text();
    std::string_view oldBody, newBody;
    bool oldStream = false, newStream = false;
    const bool oldDict = BodyAt(text, oldOffset, oldBody, oldStream);
    const bool newDict = BodyAt(text, newOffset, newBody, newStream);
    if (oldDict && newDict && !oldStream && !newStream && oldBody == newBody) return;
    if (!oldDict || !newDict) {
      ModifiedNonDictionary(number, oldOffset, newOffset);
      return;
    }
    const std::string_view type = Value(newBody, "Type");
    const std::set<std::string> changed = ChangedKeys(oldBody, newBody);
    if (number == pdf_.rootObject) {
      if (!OnlyAmong(changed, {"AcroForm", "DSS", "Extensions"})) {
        Note(kChangeOther, "catálogo modificado");
      } else if (changed.count("DSS")) {
        Note(kChangeValidation, "datos de validación (DSS)");
      }
    } else if (number == pdf_.acroObject) {
      if (!OnlyAmong(changed, {"Fields", "SigFlags", "DR", "DA", "NeedAppearances"}))
        Note(kChangeForm, "formulario modificado");
    } else if (type == "/Page") {
      if (!OnlyAmong(changed, {"Annots"})) {
        Note(kChangeOther, "página modificada");
      } else if (changed.count("Annots")) {
        ChangedMembers(Value(oldBody, "Annots"), Value(newBody, "Annots"));
      }
    } else if (Value(newBody, "FT") == "/Sig" || Value(oldBody, "FT") == "/Sig") {
      ModifiedSignatureField(oldBody, newBody, changed);
    } else if (!Value(newBody, "FT").empty() || (Value(newBody, "Subtype") == "/Widget")) {
      Note(kChangeForm, "campo de formulario rellenado");
    } else if (IsAnnotation(newBody)) {
      Note(kChangeAnnotation, "anotación modificada");
    } else if (type == "/Sig" || type == "/DocTimeStamp") {
      Note(kChangeOther, "diccionario de firma modificado");
    } else if (type == "/DSS" || type == "/VRI") {
      Note(kChangeValidation, "datos de validación (DSS)");
    } else if (type == "/Pages") {
      Note(kChangeOther, "árbol de páginas modificado");
    } else if (newStream && type.empty()) {
      Note(kChangeOther, "contenido modificado");
    } else {
      Note(kChangeOther, type.empty() ? std::string("objeto modificado")
                                      : "objeto " + std::string(type.substr(1)) + " modificado");
    }
  }

  void ModifiedSignatureField(std::string_view oldBody, std::string_view newBody,
                              const std::set<std::string>& changed) {
    const std::string_view oldValue = Value(oldBody, "V"), newValue = Value(newBody, "V");
    if (oldValue.empty() && !newValue.empty()) {
      Note(kChangeSignature, "firma añadida");
    } else if (oldValue != newValue) {
      Note(kChangeOther, "firma sustituida");
    } else if (!OnlyAmong(changed, {"AP", "Lock", "SV", "MK", "F", "P"})) {
      Note(kChangeOther, "campo de firma modificado");
    }
  }

  // Arrays kept as objects of their own: an /Annots or /Fields array that
  // changed is what adding annotations, fields or signatures does; the new
  // members are examined as added objects, removed ones are named here.
  void ModifiedNonDictionary(int64_t number, uint64_t oldOffset, uint64_t newOffset) {
    std::string oldArray, newArray;
    const ObjectIndex oldAt = {{number, oldOffset}}, newAt = {{number, newOffset}};
    if (ReadObjectArray(pdf_.text(), oldAt, number, oldArray) &&
        ReadObjectArray(pdf_.text(), newAt, number, newArray) && IsListOfReferences(newArray)) {
      const std::set<int64_t> was = References(oldArray), now = References(newArray);
      for (int64_t member : was) {
        if (!now.count(member)) return Note(kChangeAnnotation, "anotación o campo eliminado");
      }
      return;
    }
    Note(kChangeOther, "objeto modificado");
  }

  void ChangedMembers(std::string_view oldValue, std::string_view newValue) {
    const auto inside = [](std::string_view v) {
      return v.size() >= 2 && v.front() == '[' ? v.substr(1, v.size() - 2) : std::string_view{};
    };
    const std::set<int64_t> was = References(inside(oldValue)), now = References(inside(newValue));
    for (int64_t member : was) {
      if (!now.count(member)) return Note(kChangeAnnotation, "anotación o campo eliminado");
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

  const SourcePdf& pdf_;
  uint64_t end_;
  LaterChanges changes_;
};

}  // namespace

LaterChanges ClassifyChangesAfter(const SourcePdf& pdf, uint64_t end) {
  if (end >= pdf.size()) return {};
  return Classifier(pdf, end).Run();
}

bool ChangesAllowed(unsigned flags, int docMdp) {
  unsigned allowed = kChangeSignature | kChangeValidation | kChangeForm | kChangeAnnotation;
  if (docMdp == 1) allowed = kChangeValidation;
  if (docMdp == 2) allowed = kChangeSignature | kChangeValidation | kChangeForm;
  return (flags & ~allowed) == 0;
}
