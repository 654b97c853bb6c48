// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cross-reference chain of a source PDF (ISO 32000-1 7.5.4, 7.5.6,
// 7.5.8): classic tables, cross-reference streams and hybrid files (a table
// whose trailer names a stream with /XRefStm), followed through /Prev from
// the newest section back to the first. The result is one index in which
// every object number maps to the newest entry that names it; a number whose
// newest entry is free does not exist.
//
// The chain is damaged (and refused) when a /Prev or /XRefStm offset lies
// outside the file, when a section is visited twice, when a section cannot be
// read, or when an entry names an object beyond 8,388,607 (ISO 32000-1
// Annex C, the limit readers rely on).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pdf/sign/source_file.h"

// The largest object number readers accept.
inline constexpr int64_t kMaxObjectNumber = 8'388'607;

enum class ObjectKind : uint8_t {
  Plain,       // "N G obj" at an offset
  Compressed,  // inside an object stream
};

struct ObjectLocation {
  ObjectKind kind = ObjectKind::Plain;
  uint64_t offset = 0;     // Plain: of the header's first digit
  int64_t generation = 0;  // Plain: as the entry gives it
  int64_t stream = 0;      // Compressed: the object stream's number
  int64_t index = 0;       // Compressed: the position within it
  friend bool operator==(const ObjectLocation&, const ObjectLocation&) = default;
};

// Object number -> where its newest revision is; only objects in use.
// Ordered by number; callers that walk all objects rely on that order.
using ObjectIndex = std::map<int64_t, ObjectLocation>;

enum class XrefForm : uint8_t {
  Table,   // "xref" ... "trailer" << >>
  Stream,  // an object of /Type /XRef
  Hybrid,  // a table whose trailer has /XRefStm
};

struct XrefSection {
  uint64_t offset = 0;  // where the section starts (for a stream, its object)
  XrefForm form = XrefForm::Table;
  std::string trailer;  // the trailer body, or the stream's dictionary body
};

struct XrefChain {
  std::vector<XrefSection> sections;  // newest first: sections[0] is at startxref
  ObjectIndex index;
};

// Reads the chain starting at `startxref`. False with a message for the user.
bool ReadXrefChain(const SourceFile& file, uint64_t startxref, XrefChain& out, std::string& error);
