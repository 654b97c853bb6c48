// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Facts of a source's form that decide whether and how another signature may
// be added: the full names its fields already use, and a certification that
// forbids any change.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

struct SourcePdf;

// The UTF-8 text of a PDF text string value: a literal "(...)" or a hex
// "<...>", as UTF-16BE after a FE FF mark or as single bytes otherwise
// (PDFDocEncoding, read as Latin-1). Empty for any other value.
std::string DecodeTextString(std::string_view value);

// The dictionary body of a value that is a dictionary or a reference to one.
bool ResolveDict(const SourcePdf& source, std::string_view value, std::string& body);

// One node of the form's field tree as the walk meets it.
struct FieldNode {
  int64_t number = 0;
  std::string body;
  std::string fullName;  // with this node's /T; the parent's name when it has none
  bool named = false;    // it has a /T of its own
  const FieldNode* parent = nullptr;
};
// Visits the nodes of the field tree (/Fields, then each /Kids), depth first
// in order, each object once and at most 32 levels deep. When `visit`
// returns false the node's kids are not visited.
void WalkFieldTree(const SourcePdf& source, const std::function<bool(const FieldNode&)>& visit);

// The full name of every field of the form (ISO 32000-1 12.7.3.2: the partial
// names /T from the root down, joined with "."), and the name of every
// signature field found outside the tree, all decoded whatever the strings'
// form: a new field must differ from each of them.
std::set<std::string> FieldFullNames(const SourcePdf& source);

// The permission /P of the catalog's certification signature (/Perms
// /DocMDP, ISO 32000-1 12.8.2.2): 1 no changes, 2 form filling and signing, 3
// also annotations; 2 when the entry is missing; 0 when the document is not
// certified.
int DocMdpPermission(const SourcePdf& source);
