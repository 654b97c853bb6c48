// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What changed after a signature: the revision the signer saw is compared
// with the whole document as values, walking both from the trailer's /Root
// and /Info (pages in order with their content, resources and annotations,
// the form and its fields, names, outlines, metadata, validation data).
// Each difference is classed by where it sits and what the signed revision
// had there, never by what the new object says about itself.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/sign/pdf_reader.h"
#include "pdf/verify/change_kinds.h"
#include "pdf/verify/revision.h"

// An allowed change that shows on a page: an annotation or a field's widget.
struct VisibleChange {
  ChangeKind kind = ChangeKind::AnnotationAdded;
  int page = 0;              // 1-based; 0 when no page shows it
  std::string subtype;       // "FreeText", "Square", "Widget"
  std::vector<double> rect;  // as written, when it is four numbers
  std::string text;          // its /Contents (or a field's value), UTF-8
};

struct LaterChanges {
  std::vector<ChangeKind> kinds;  // each once, in the table's order
  std::vector<VisibleChange> visible;
};

// Where a file's revisions end and where its signature dictionaries lie: a
// revision that holds a signature dictionary is a signing revision.
struct FileRevisions {
  std::vector<uint64_t> ends;        // just after each "%%EOF", in file order
  std::vector<uint64_t> signatures;  // offsets of signature dictionaries
  // Whether the revision holding `offset` also holds a signature dictionary.
  bool SigningRevisionAt(uint64_t offset) const;
};

// Compares revisions of one loaded document, sharing what it parses between
// the signatures it is asked about.
class LaterChangesFinder {
 public:
  LaterChangesFinder(const SourcePdf& pdf, FileRevisions revisions);
  ~LaterChangesFinder();
  // The changes from the revision ending at `end` to the whole document.
  LaterChanges After(uint64_t end);
  // The revision ending at `end`, read through its own cross-reference (null
  // when it cannot be read).
  std::unique_ptr<Revision> OpenRevision(uint64_t end);

 private:
  const SourcePdf& pdf_;
  FileRevisions revisions_;
  ParsedObjects cache_;
  Revision whole_;
};

// The kinds' texts, in order.
std::vector<std::string> ChangeNames(const LaterChanges& changes);
