// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf/verify/change_kinds.h"

#include <array>

#include "pdf/verify/texts.h"

namespace {

using K = ChangeKind;
using namespace verify_text;

// kind, text, approval, P=1, P=2, P=3, visible. P=1 allows only validation
// data and document time-stamps; P=2 adds signing and filling in existing
// fields; P=3 adds annotations. An approval signature also allows new form
// fields, which like annotations draw on the page.
constexpr std::array kTable = {
    ChangeKindRow{K::DocumentTimeStamp, kDocumentTimeStamp, true, true, true, true, false},
    ChangeKindRow{K::ValidationData, kValidationData, true, true, true, true, false},
    ChangeKindRow{K::SignatureAdded, kSignatureAdded, true, false, true, true, false},
    ChangeKindRow{K::SignatureFieldAdded, kSignatureFieldAdded, true, false, true, true, false},
    ChangeKindRow{K::MetadataWhenSigning, kMetadataWhenSigning, true, false, true, true, false},
    ChangeKindRow{K::FormDefaults, kFormDefaults, true, false, true, true, false},
    ChangeKindRow{K::FieldFilled, kFieldFilled, true, false, true, true, false},
    ChangeKindRow{K::FieldAdded, kFieldAdded, true, false, false, false, true},
    ChangeKindRow{K::AnnotationAdded, kAnnotationAdded, true, false, false, true, true},
    ChangeKindRow{K::AnnotationModified, kAnnotationModified, true, false, false, true, true},
    ChangeKindRow{K::AnnotationRemoved, kAnnotationRemoved, true, false, false, true, true},
    ChangeKindRow{K::RangeNotRevision, kRangeNotRevision, false, false, false, false, false},
    ChangeKindRow{K::SignedRevisionUnreadable, kSignedRevisionUnreadable, false, false, false, false, false},
    ChangeKindRow{K::PagesAdded, kPagesAdded, false, false, false, false, true},
    ChangeKindRow{K::PagesRemoved, kPagesRemoved, false, false, false, false, true},
    ChangeKindRow{K::PageTreeModified, kPageTreeModified, false, false, false, false, true},
    ChangeKindRow{K::ContentModified, kContentModified, false, false, false, false, true},
    ChangeKindRow{K::ResourcesModified, kResourcesModified, false, false, false, false, true},
    ChangeKindRow{K::PageModified, kPageModified, false, false, false, false, true},
    ChangeKindRow{K::FieldModified, kFieldModified, false, false, false, false, true},
    ChangeKindRow{K::FieldRemoved, kFieldRemoved, false, false, false, false, true},
    ChangeKindRow{K::SignatureReplaced, kSignatureReplaced, false, false, false, false, false},
    ChangeKindRow{K::SignatureFieldModified, kSignatureFieldModified, false, false, false, false, true},
    ChangeKindRow{K::FormModified, kFormModified, false, false, false, false, true},
    ChangeKindRow{K::MetadataModified, kMetadataModified, false, false, false, false, false},
    ChangeKindRow{K::OutlinesModified, kOutlinesModified, false, false, false, false, false},
    ChangeKindRow{K::NamesModified, kNamesModified, false, false, false, false, false},
    ChangeKindRow{K::CatalogModified, kCatalogModified, false, false, false, false, false},
};

// The table is indexed by kind: its rows must follow the enumeration.
constexpr bool InEnumOrder() {
  // Evaluated at compile time: row i must carry the kind whose value is i. FieldAdded has the
  // value 7, so it must be the eighth row.
  for (size_t i = 0; i < kTable.size(); ++i)
    if (static_cast<size_t>(kTable[i].kind) != i) return false;
  return true;
}
// Two swapped rows stop the build here; otherwise ChangeKindInfo would hand out another kind's
// permissions.
static_assert(InEnumOrder(), "rows of the change table out of the enumeration's order");
// The order check sees only rows that exist, so missing rows at the end would pass it. Enumerators
// count from 0, so the last one's value plus one is the number of rows needed: 27 + 1 = 28. A kind
// appended after CatalogModified has to replace it in this line.
static_assert(kTable.size() == static_cast<size_t>(K::CatalogModified) + 1, "a change kind without a row");

}  // namespace

// The span points at the constant table itself, so it stays valid for the whole run and nothing is
// copied.
std::span<const ChangeKindRow> ChangeKindTable() { return kTable; }

// A direct index without a range check: `kind` must be a declared enumerator, for which the two
// assertions above guarantee the matching row.
const ChangeKindRow& ChangeKindInfo(ChangeKind kind) { return kTable[static_cast<size_t>(kind)]; }

// Reads one column of the kind's row. AnnotationAdded gives true for 0 and 3 but false for 1 and
// 2; FieldAdded gives true for 0 alone.
bool ChangeAllowed(ChangeKind kind, int docMdp) {
  const ChangeKindRow& row = ChangeKindInfo(kind);
  switch (docMdp) {
    case 0: return row.approval;
    case 1: return row.level1;
    case 2: return row.level2;
    case 3: return row.level3;
  }
  // A level outside 0 to 3 allows nothing, so an unexpected value leads to refusal and not to
  // acceptance.
  return false;
}
