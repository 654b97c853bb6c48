// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a later revision may change without breaking a signature: one ordered
// table of change kinds, each with the levels that allow it (an approval
// signature, and certifications with DocMDP P=1, 2, 3: ISO 32000-1 12.8.2.2,
// Table 254) and whether it changes what the page shows. Reports list kinds
// in the table's order. A new kind is one row here and one text in texts.h.
#include <cstddef>
#include <span>

enum class ChangeKind {
  DocumentTimeStamp,
  ValidationData,
  SignatureAdded,
  SignatureFieldAdded,
  MetadataWhenSigning,
  FormDefaults,
  FieldFilled,
  FieldAdded,
  AnnotationAdded,
  AnnotationModified,
  AnnotationRemoved,
  // Allowed at no level.
  RangeNotRevision,
  SignedRevisionUnreadable,
  PagesAdded,
  PagesRemoved,
  PageTreeModified,
  ContentModified,
  ResourcesModified,
  PageModified,
  FieldModified,
  FieldRemoved,
  SignatureReplaced,
  SignatureFieldModified,
  FormModified,
  MetadataModified,
  OutlinesModified,
  NamesModified,
  CatalogModified,
};

struct ChangeKindRow {
  ChangeKind kind;
  const char* text;  // verify_text, what the report lists
  bool approval;     // allowed after an approval signature
  bool level1, level2, level3;
  bool visible;  // changes what the page shows
};

// Every kind once, in the order reports list them.
std::span<const ChangeKindRow> ChangeKindTable();
const ChangeKindRow& ChangeKindInfo(ChangeKind kind);

// Whether `kind` keeps a signature valid: `docMdp` 0 for an approval
// signature, else the certification's level 1 to 3.
bool ChangeAllowed(ChangeKind kind, int docMdp);
