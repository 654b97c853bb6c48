// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison of a signed revision with the whole document. Both object
// graphs are walked side by side from the catalog; what a difference means
// comes from the place it is reached from (a page's /Contents, a field of
// the form, an entry of a page's /Annots), so an object cannot pass for a
// form field or an annotation by what it says about itself.
#include "pdf/verify/later_changes.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string_view>

#include "pdf/verify/pdf_signatures.h"

namespace {

// Nesting followed in one comparison before the values count as different.
constexpr int kMaxDepth = 400;
// Page tree and field tree levels walked (what the reader accepts).
constexpr int kMaxTreeDepth = 33;

bool Contains(const std::set<int64_t>& set, int64_t n) { return set.count(n) != 0; }

// A null or non-dictionary side adds no keys, so a missing dictionary compares like an empty one.
// Sorting and removing repeats means a key present on both sides is judged once: {A, C} and {C, B}
// give A, B, C.
std::vector<std::string> UnionOfKeys(const PdfValue* a, const PdfValue* b) {
  std::vector<std::string> keys;
  if (a != nullptr && a->IsDict()) keys = a->keys;
  if (b != nullptr && b->IsDict()) keys.insert(keys.end(), b->keys.begin(), b->keys.end());
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

// Passes null through, so lookups can be chained on a dictionary that did not resolve.
const PdfValue* Entry(const PdfValue* dict, std::string_view key) {
  return dict == nullptr ? nullptr : dict->Get(key);
}

// A field of the form as one revision has it.
struct Field {
  int64_t object = 0;  // 0 for a field written inside its parent
  std::string name;    // fully qualified
  // Borrowed from what Resolve returned: the revision must stay alive as long as the field is
  // used.
  const PdfValue* dict = nullptr;
  bool signature = false;  // /FT /Sig, own or inherited
  // Its widgets: kids without /T, or the field itself when it has none.
  std::vector<std::pair<int64_t, const PdfValue*>> widgets;
};

struct Form {
  std::vector<Field> fields;
  // A widget written directly inside its field has no number and is left out, so a lookup of 0
  // finds nothing.
  std::set<int64_t> widgets;  // object numbers of every field's widgets
};

// One side of the comparison.
struct Side {
  // A reference, not a copy: LaterChangesFinder keeps both revisions alive until Run has returned.
  const Revision& revision;
  Form form;
};

// Compares one signed revision (a_) with the whole document (b_). The walk gathers kinds in found_
// and displayable details in visible_, and Run turns them into the result. Arguments named a or
// with the suffix A belong to the signed side, and the two must not be swapped: object numbers,
// offsets and the memo key all depend on which side they came from.
class Comparison {
 public:
  Comparison(const Revision& before, const Revision& after, const FileRevisions& revisions, uint64_t end,
             uint64_t newestOffset)
      : a_{before, {}}, b_{after, {}}, revisions_(revisions), end_(end), newestOffset_(newestOffset) {}

  // Meant for one call per object: it moves visible_ out and leaves the collected forms, pairs and
  // memo filled.
  LaterChanges Run() {
    const PdfValue* ra = Entry(&a_.revision.Trailer(), "Root");
    const PdfValue* rb = Entry(&b_.revision.Trailer(), "Root");
    const PdfValue* catalogA = ra ? a_.revision.Resolve(*ra) : nullptr;
    const PdfValue* catalogB = rb ? b_.revision.Resolve(*rb) : nullptr;
    if (catalogA == nullptr || !catalogA->IsDict()) {
      // Without a signed catalog there is nothing to walk from, so this kind stands for the whole
      // structure. The Info dictionary hangs from the trailer and is still compared below.
      Note(ChangeKind::SignedRevisionUnreadable);
    } else if (catalogB == nullptr || !catalogB->IsDict()) {
      Note(ChangeKind::CatalogModified);
    } else {
      // Entries written directly in the catalog have no offset of their own. The catalog's object
      // number is passed along so that Metadata can ask where they were last written.
      const int64_t rootB = rb->kind == PdfKind::Reference ? rb->object : 0;
      Catalog(*catalogA, *catalogB, rootB);
    }
    Metadata(Entry(&a_.revision.Trailer(), "Info"), Entry(&b_.revision.Trailer(), "Info"), 0);
    LaterChanges out;
    // The result follows the order of the table, not the order of discovery, and found_ is a set,
    // so a kind noted on ten pages is listed once.
    for (const ChangeKindRow& row : ChangeKindTable())
      if (found_.count(row.kind)) out.kinds.push_back(row.kind);
    out.visible = std::move(visible_);
    return out;
  }

 private:
  void Note(ChangeKind kind) { found_.insert(kind); }

  // --- Values -----------------------------------------------------------------

  // Whether two values differ, references followed in their own revisions.
  bool Differ(const PdfValue* a, const PdfValue* b, int depth = 0) {
    // Two absent values are equal; one absent value is a difference. Callers rely on this to pass
    // the result of Get without checking it first.
    if (a == nullptr || b == nullptr) return a != b;
    // Past the limit the answer is "different", so deep nesting is reported as a change and does
    // not pass as equal.
    if (depth > kMaxDepth) return true;
    if (a->kind == PdfKind::Reference && b->kind == PdfKind::Reference)
      return DifferObjects(a->object, b->object, depth);
    if (a->kind == PdfKind::Reference || b->kind == PdfKind::Reference) {
      // A value moved into or out of an object of its own: compare what it is.
      const PdfValue* ra = a_.revision.Resolve(*a);
      const PdfValue* rb = b_.revision.Resolve(*b);
      // A stream has to be an object of its own in PDF, so it cannot equal a value written in
      // place. A reference that does not resolve is also taken as a difference.
      const bool streamA = a->kind == PdfKind::Reference && IsStream(a_, a->object);
      const bool streamB = b->kind == PdfKind::Reference && IsStream(b_, b->object);
      if (streamA || streamB || ra == nullptr || rb == nullptr) return true;
      return Differ(ra, rb, depth + 1);
    }
    // Kinds are compared after references are dealt with, so from here both values are direct and
    // of one kind.
    if (a->kind != b->kind) return true;
    switch (a->kind) {
      case PdfKind::Array:
        if (a->items.size() != b->items.size()) return true;
        // Items are compared by position: [1 2] against [2 1] differs at index 0.
        for (size_t i = 0; i < a->items.size(); ++i)
          if (Differ(&a->items[i], &b->items[i], depth + 1)) return true;
        return false;
      // No keys are skipped here, so a skip list given to DifferDicts covers that one dictionary
      // and not those nested in it.
      case PdfKind::Dict: return DifferDicts(*a, *b, depth, {});
      default: return !SameValue(*a, *b);
    }
  }

  // Back-references (a kid's /Parent, an annotation's /P, a signature
  // reference's /Data naming the catalog) are judged where the structure they
  // point along is walked; following them here would walk the whole
  // document from every annotation.
  static bool BackReference(std::string_view key, const PdfValue* a, const PdfValue* b) {
    // Both sides must be references. If one is missing or written in place, the pair goes through
    // Differ, so removing a /Parent still counts as a change.
    return (key == "Parent" || key == "P" || key == "Data") && a != nullptr && b != nullptr &&
           a->kind == PdfKind::Reference && b->kind == PdfKind::Reference;
  }

  bool DifferDicts(const PdfValue& a, const PdfValue& b, int depth,
                   std::initializer_list<std::string_view> skip) {
    // A key found on one side reaches Differ with a null partner, which makes an added or removed
    // entry a difference. The order of keys in the file has no effect.
    for (const std::string& key : UnionOfKeys(&a, &b)) {
      if (std::find(skip.begin(), skip.end(), key) != skip.end()) continue;
      const PdfValue* va = a.Get(key);
      const PdfValue* vb = b.Get(key);
      if (BackReference(key, va, vb)) continue;
      if (Differ(va, vb, depth + 1)) return true;
    }
    return false;
  }

  bool IsStream(const Side& side, int64_t number) const {
    const ParsedObject* object = side.revision.Object(number);
    return object != nullptr && object->isStream;
  }

  bool DifferObjects(int64_t na, int64_t nb, int depth) {
    // The key is ordered, signed number first. Shared objects such as fonts are reached from many
    // pages, and the memo makes the second visit a lookup. The entry written before the comparison
    // also ends cycles: if 5 points to 6 and 6 back to 5, the inner visit of (5, 5) returns at
    // once.
    const std::pair<int64_t, int64_t> pair{na, nb};
    const auto known = memo_.find(pair);
    if (known != memo_.end()) return known->second;
    // A pair met again while being compared adds nothing to what its first
    // visit finds.
    memo_[pair] = false;
    const bool differ = CompareObjects(na, nb, depth);
    memo_[pair] = differ;
    return differ;
  }

  // Runs from the cheapest test to the dearest: presence, raw text, stored bytes, and last the
  // decoded stream data. Each early return spares the work below it.
  bool CompareObjects(int64_t na, int64_t nb, int depth) {
    const ParsedObject* oa = a_.revision.Object(na);
    const ParsedObject* ob = b_.revision.Object(nb);
    // Two numbers that both name no object are equal; one missing object is a difference.
    if (oa == nullptr || ob == nullptr) return oa != ob;
    // An object the parser could not read has no value to walk, so its raw text decides.
    if (!oa->parsed || !ob->parsed) return oa->parsed != ob->parsed || oa->text != ob->text;
    if (oa->isStream != ob->isStream) return true;
    // Revision::SameBytes takes one number for both revisions, so it can be asked just when the
    // object kept its number.
    const bool sameBytes = na == nb && a_.revision.SameBytes(na, b_.revision);
    // Unchanged bytes settle the matter for an object without references. With references the
    // targets may have changed: object 7 holding "/Font 9 0 R" can be untouched while object 9 was
    // rewritten.
    if (sameBytes && !oa->hasReferences) return false;
    if (!oa->isStream) return Differ(&oa->value, &ob->value, depth + 1);
    // The data is known to be equal here, so decoding is skipped and the dictionary is walked for
    // what its references lead to.
    if (sameBytes && LengthSame(oa->value, ob->value)) return DifferDicts(oa->value, ob->value, depth, {});
    Bytes da, db;
    bool decodedA = false, decodedB = false;
    // Data that cannot be read on either side counts as changed, since equality cannot be shown.
    if (!a_.revision.StreamData(na, da, decodedA) || !b_.revision.StreamData(nb, db, decodedB)) return true;
    // Decoded bytes and raw bytes are not comparable, so both sides must have been decoded, or
    // neither.
    if (decodedA != decodedB || da != db) return true;
    // Data that decodes alike may be stored differently.
    if (decodedA) return DifferDicts(oa->value, ob->value, depth, {"Length", "Filter", "DecodeParms", "DL"});
    // The data was left undecoded, so /Filter and its parameters still decide what it means and
    // are compared. /Length adds nothing once the bytes were found equal.
    return DifferDicts(oa->value, ob->value, depth, {"Length"});
  }

  // The same bytes hold the same data unless an indirect /Length changed.
  bool LengthSame(const PdfValue& a, const PdfValue& b) {
    const PdfValue* la = a.Get("Length");
    const PdfValue* lb = b.Get("Length");
    // A direct /Length is part of the bytes already found equal, so just an indirect one can have
    // moved the end of the data.
    if (la == nullptr || la->kind != PdfKind::Reference) return true;
    return lb != nullptr && lb->kind == PdfKind::Reference && la->object == lb->object &&
           a_.revision.SameBytes(la->object, b_.revision);
  }

  // --- The catalog ------------------------------------------------------------

  void Catalog(const PdfValue& a, const PdfValue& b, int64_t rootB) {
    // Both forms are collected before anything else is judged. MatchFields and later steps keep
    // pointers into form.fields, so these vectors must not grow or be replaced afterwards.
    a_.form = CollectForm(a_, Entry(&a, "AcroForm"));
    b_.form = CollectForm(b_, Entry(&b, "AcroForm"));
    // The pages need to know which widgets belong to fields added later.
    MatchFields();
    for (const std::string& key : UnionOfKeys(&a, &b)) {
      const PdfValue* va = a.Get(key);
      const PdfValue* vb = b.Get(key);
      if (key == "Pages") {
        // Called without a Differ test first: the walk itself sorts differences by page, contents,
        // resources and annotations.
        Pages(va, vb);
      } else if (key == "AcroForm") {
        FormDictionary(va, vb);
      } else if (key == "Metadata" || key == "Extensions" || key == "Version") {
        // /Metadata is normally a reference, so its own object gives the offset. /Extensions and
        // /Version may be written in the catalog, and then the catalog's object is the one that
        // was rewritten.
        Metadata(va, vb, key == "Metadata" ? 0 : rootB);
      } else if (key == "DSS") {
        if (Differ(va, vb)) Note(ChangeKind::ValidationData);
      } else if (key == "Outlines") {
        if (Differ(va, vb)) Note(ChangeKind::OutlinesModified);
      } else if (key == "Names") {
        if (Differ(va, vb)) Note(ChangeKind::NamesModified);
      } else if (Differ(va, vb)) {
        // Every catalog key without a branch of its own ends here, so an entry unknown to this
        // code is still reported when it changes.
        Note(ChangeKind::CatalogModified);
      }
    }
    // Runs after the whole loop, because AddedField reads pageOf_, which the walk under /Pages
    // fills, and "AcroForm" sorts before "Pages".
    Fields();
  }

  // Metadata may change with a signature: allowed when the revision that
  // wrote what is there now also signs. `holder` is the object that holds a
  // direct value (the catalog), 0 when the value is a reference of its own.
  void Metadata(const PdfValue* a, const PdfValue* b, int64_t holder) {
    if (!Differ(a, b)) return;
    int64_t object = holder;
    if (object == 0 && b != nullptr && b->kind == PdfKind::Reference) object = b->object;
    // The offset tells which revision wrote the value. With the signed revision ending at 5000, an
    // object rewritten at 6200 and a signature at 7000 before the next revision end, the change is
    // MetadataWhenSigning.
    uint64_t at = object != 0 ? b_.revision.Offset(object) : 0;
    // An old object named anew: the newest revision did that.
    if (at < end_) at = newestOffset_;
    // A removed value is MetadataModified whatever else its revision did, because b is null.
    Note(b != nullptr && revisions_.SigningRevisionAt(at) ? ChangeKind::MetadataWhenSigning
                                                          : ChangeKind::MetadataModified);
  }

  // --- Pages ------------------------------------------------------------------

  int64_t CountLeaves(const Side& side, const PdfValue* node, int depth, std::set<const PdfValue*>& seen) {
    const PdfValue* dict = node ? side.revision.Resolve(*node) : nullptr;
    // `seen` holds dictionaries already counted, so a cycle in /Kids ends and a page listed twice
    // counts once. The depth limit bounds the recursion as well.
    if (dict == nullptr || !dict->IsDict() || depth > kMaxTreeDepth || !seen.insert(dict).second) return 0;
    const PdfValue* kids = Entry(dict, "Kids");
    const PdfValue* list = kids ? side.revision.Resolve(*kids) : nullptr;
    // /Type /Page decides before /Kids is looked at, as in IsLeaf, and a node without a /Kids
    // array counts as one page.
    if (dict->Get("Type") != nullptr && dict->Get("Type")->IsName("Page")) return 1;
    if (list == nullptr || list->kind != PdfKind::Array) return 1;
    int64_t leaves = 0;
    for (const PdfValue& kid : list->items) leaves += CountLeaves(side, &kid, depth + 1, seen);
    return leaves;
  }

  void Pages(const PdfValue* a, const PdfValue* b) {
    std::set<const PdfValue*> seenA, seenB;
    const int64_t countA = CountLeaves(a_, a, 0, seenA), countB = CountLeaves(b_, b, 0, seenB);
    if (countA != countB) {
      // With unequal counts, pages can no longer be paired by position, so the walk stops here.
      // pageOf_ then stays empty and added fields are shown with page 0.
      Note(countB > countA ? ChangeKind::PagesAdded : ChangeKind::PagesRemoved);
      return;
    }
    // Shared by the whole recursion and raised just before a leaf is judged, so the first page is
    // 1.
    int page = 0;
    PageNode(a, b, 0, 0, 0, page);
  }

  static bool IsLeaf(const PdfValue& node) {
    const PdfValue* type = node.Get("Type");
    if (type != nullptr && type->IsName("Page")) return true;
    return node.Get("Kids") == nullptr;
  }

  static bool ParentIs(const PdfValue& node, int64_t parent) {
    const PdfValue* p = node.Get("Parent");
    // 0 means that no numbered parent is expected: the root must have no /Parent, while other
    // nodes must refer to the object whose /Kids led to them.
    return parent == 0 ? p == nullptr : p != nullptr && p->kind == PdfKind::Reference && p->object == parent;
  }

  // Walks both page trees in step, child i against child i. The parent numbers are those of the
  // nodes just left, so /Parent is checked against the real path and not followed.
  void PageNode(const PdfValue* ra, const PdfValue* rb, int64_t parentA, int64_t parentB, int depth,
                int& page) {
    const PdfValue* a = ra ? a_.revision.Resolve(*ra) : nullptr;
    const PdfValue* b = rb ? b_.revision.Resolve(*rb) : nullptr;
    if (a == nullptr || b == nullptr || !a->IsDict() || !b->IsDict() || depth > kMaxTreeDepth) {
      // Two nodes that both fail to resolve are equal null pointers and note nothing.
      if (a != b) Note(ChangeKind::PageTreeModified);
      return;
    }
    // A wrong /Parent is held against the later revisions just when the signed one had it right,
    // so a flaw that was already signed is not reported as a change.
    if (IsLeaf(*a) != IsLeaf(*b) || (ParentIs(*a, parentA) && !ParentIs(*b, parentB))) {
      Note(ChangeKind::PageTreeModified);
      return;
    }
    if (IsLeaf(*a)) return PageLeaf(*a, *b, ++page);
    for (const std::string& key : UnionOfKeys(a, b)) {
      if (key == "Kids" || key == "Count" || key == "Parent") continue;
      if (Differ(a->Get(key), b->Get(key)))
        Note(key == "Resources" ? ChangeKind::ResourcesModified : ChangeKind::PageTreeModified);
    }
    // Neither node is a leaf at this point, so `a` has a /Kids entry and can be dereferenced.
    const PdfValue* kidsA = a_.revision.Resolve(*a->Get("Kids"));
    const PdfValue* kidsB = b->Get("Kids") ? b_.revision.Resolve(*b->Get("Kids")) : nullptr;
    // Equal page totals do not mean equal trees: four pages grouped as 1+3 and as 2+2 pass the
    // count in Pages and fail here, one level down.
    if (kidsA == nullptr || kidsB == nullptr || kidsA->kind != PdfKind::Array ||
        kidsB->kind != PdfKind::Array || kidsA->items.size() != kidsB->items.size()) {
      Note(ChangeKind::PageTreeModified);
      return;
    }
    const int64_t selfA = ra->kind == PdfKind::Reference ? ra->object : 0;
    const int64_t selfB = rb->kind == PdfKind::Reference ? rb->object : 0;
    for (size_t i = 0; i < kidsA->items.size(); ++i)
      PageNode(&kidsA->items[i], &kidsB->items[i], selfA, selfB, depth + 1, page);
  }

  void PageLeaf(const PdfValue& a, const PdfValue& b, int page) {
    for (const std::string& key : UnionOfKeys(&a, &b)) {
      // /Parent was checked by PageNode, and /Annots needs its own matching because annotations
      // may be added or reordered.
      if (key == "Parent" || key == "Annots") continue;
      if (!Differ(a.Get(key), b.Get(key))) continue;
      Note(key == "Contents"    ? ChangeKind::ContentModified
           : key == "Resources" ? ChangeKind::ResourcesModified
                                : ChangeKind::PageModified);
    }
    Annotations(a.Get("Annots"), b.Get("Annots"), page);
  }

  // --- Annotations --------------------------------------------------------------

  struct Item {
    int64_t object = 0;  // 0 for a dictionary written in the array
    const PdfValue* value = nullptr;
    // Null when the entry does not resolve to a dictionary. Such an item still takes part in
    // matching but is not shown.
    const PdfValue* dict = nullptr;
  };

  // Gives one item per array entry, unreadable ones included, so that an item's index stays its
  // position in /Annots. Annotations relies on this for entries without a number.
  std::vector<Item> Items(const Side& side, const PdfValue* array) {
    std::vector<Item> items;
    const PdfValue* list = array ? side.revision.Resolve(*array) : nullptr;
    if (list == nullptr || list->kind != PdfKind::Array) return items;
    for (const PdfValue& item : list->items) {
      const PdfValue* dict = side.revision.Resolve(item);
      items.push_back({item.kind == PdfKind::Reference ? item.object : 0, &item,
                       dict && dict->IsDict() ? dict : nullptr});
    }
    return items;
  }

  void Annotations(const PdfValue* a, const PdfValue* b, int page) {
    const std::vector<Item> before = Items(a_, a), after = Items(b_, b);
    std::vector<bool> matched(after.size(), false);
    // Annotations by object, so that long lists match in linear time.
    std::map<int64_t, std::vector<size_t>> byObject;
    // Filled from the end so that back() is the lowest index and can be popped cheaply. If object
    // 12 stands at 1 and 4, its list is {4, 1} and the first match takes 1.
    for (size_t k = after.size(); k-- > 0;)
      if (after[k].object != 0) byObject[after[k].object].push_back(k);
    for (size_t i = 0; i < before.size(); ++i) {
      const Item& old = before[i];
      // after.size() stands for "no partner found".
      size_t j = after.size();
      if (old.object == 0) {
        // A dictionary written in the array has no identity but its position, so it can match just
        // a direct entry at the same index.
        if (i < after.size() && after[i].object == 0 && !matched[i]) j = i;
      } else if (auto found = byObject.find(old.object); found != byObject.end() && !found->second.empty()) {
        j = found->second.back();
        found->second.pop_back();
      }
      if (j == after.size()) {
        Note(ChangeKind::AnnotationRemoved);
        // Shown from the signed revision's dictionary, as the later one has none.
        if (old.dict) Show(ChangeKind::AnnotationRemoved, page, *old.dict, "Contents");
        continue;
      }
      matched[j] = true;
      const Item& now = after[j];
      pageOf_[now.object] = page;
      // A field's widgets are judged with their field.
      if (old.object != 0 && Contains(a_.form.widgets, old.object) && Contains(b_.form.widgets, now.object))
        continue;
      // The entries themselves are compared, not their dictionaries, so two references go through
      // the memo.
      if (Differ(old.value, now.value)) {
        Note(ChangeKind::AnnotationModified);
        if (now.dict) Show(ChangeKind::AnnotationModified, page, *now.dict, "Contents");
      }
    }
    for (size_t k = 0; k < after.size(); ++k) {
      if (matched[k]) continue;
      const Item& now = after[k];
      pageOf_[now.object] = page;
      // A new widget of an added field is reported by AddedField, and is not counted as an added
      // annotation.
      if (now.object != 0 && Contains(b_.form.widgets, now.object)) {
        // A widget of a field the signed revision had: a new place for it.
        if (!Contains(addedWidgets_, now.object)) Note(ChangeKind::FieldModified);
        continue;
      }
      Note(ChangeKind::AnnotationAdded);
      if (now.dict) Show(ChangeKind::AnnotationAdded, page, *now.dict, "Contents");
    }
  }

  void Show(ChangeKind kind, int page, const PdfValue& dict, std::string_view textKey) {
    VisibleChange change;
    change.kind = kind;
    change.page = page;
    if (const PdfValue* subtype = dict.Get("Subtype"); subtype && subtype->kind == PdfKind::Name)
      change.subtype = subtype->text;
    if (const PdfValue* rect = dict.Get("Rect");
        rect && rect->kind == PdfKind::Array && rect->items.size() == 4) {
      // The rectangle is kept whole or not at all. With one entry that is not a direct number,
      // three values are collected and then cleared.
      for (const PdfValue& n : rect->items)
        if (n.kind == PdfKind::Number) change.rect.push_back(n.number);
      if (change.rect.size() != 4) change.rect.clear();
    }
    if (const PdfValue* text = dict.Get(textKey); text && text->kind == PdfKind::String)
      change.text = PdfTextToUtf8(text->text);
    // Adds exactly one entry on every call. AddedField depends on this when it edits
    // visible_.back() afterwards.
    visible_.push_back(std::move(change));
  }

  // --- The form -----------------------------------------------------------------

  Form CollectForm(const Side& side, const PdfValue* acroForm) {
    Form form;
    const PdfValue* dict = acroForm ? side.revision.Resolve(*acroForm) : nullptr;
    const PdfValue* fields = Entry(dict, "Fields");
    // One set for the whole form, so a field reachable from two places is collected once, and a
    // /Kids cycle ends.
    std::set<const PdfValue*> seen;
    const PdfValue* list = fields ? side.revision.Resolve(*fields) : nullptr;
    if (list != nullptr && list->kind == PdfKind::Array)
      for (const PdfValue& item : list->items) CollectField(side, item, "", false, 0, seen, form);
    return form;
  }

  // Collects a field and then its child fields, passing down the full name and whether /FT made it
  // a signature field. An own /FT overrides the inherited one.
  void CollectField(const Side& side, const PdfValue& ref, const std::string& parent, bool signature,
                    int depth, std::set<const PdfValue*>& seen, Form& form) {
    const PdfValue* dict = side.revision.Resolve(ref);
    if (dict == nullptr || !dict->IsDict() || depth > kMaxTreeDepth || !seen.insert(dict).second) return;
    Field field;
    field.object = ref.kind == PdfKind::Reference ? ref.object : 0;
    field.dict = dict;
    const PdfValue* t = dict->Get("T");
    field.name = parent;
    // Parent "a" and /T "b" give "a.b"; at the top level there is no dot. Without a string /T the
    // field keeps its parent's name.
    if (t != nullptr && t->kind == PdfKind::String)
      field.name += (parent.empty() ? "" : ".") + PdfTextToUtf8(t->text);
    const PdfValue* ft = dict->Get("FT");
    field.signature = ft != nullptr ? ft->IsName("Sig") : signature;
    const PdfValue* kids = dict->Get("Kids");
    const PdfValue* list = kids ? side.revision.Resolve(*kids) : nullptr;
    std::vector<const PdfValue*> childFields;
    if (list != nullptr && list->kind == PdfKind::Array) {
      for (const PdfValue& kid : list->items) {
        const PdfValue* kidDict = side.revision.Resolve(kid);
        if (kidDict == nullptr || !kidDict->IsDict()) continue;
        // A kid with /T is a field of its own; one without is a place where this field is drawn.
        if (kidDict->Get("T") != nullptr) {
          childFields.push_back(&kid);
        } else {
          field.widgets.emplace_back(kid.kind == PdfKind::Reference ? kid.object : 0, kidDict);
        }
      }
    }
    // Applies when /Kids is absent or does not resolve. An empty /Kids array leaves the field with
    // no widgets.
    if (list == nullptr) field.widgets.emplace_back(field.object, dict);
    for (const auto& [number, widget] : field.widgets)
      if (number != 0) form.widgets.insert(number);
    // Copied before the move below empties `field`. A reference into form.fields would not do
    // either, since the recursive calls grow that vector and may move its elements.
    const std::string name = field.name;
    const bool isSignature = field.signature;
    form.fields.push_back(std::move(field));
    for (const PdfValue* kid : childFields)
      CollectField(side, *kid, name, isSignature, depth + 1, seen, form);
  }

  void FormDictionary(const PdfValue* ra, const PdfValue* rb) {
    const PdfValue* a = ra ? a_.revision.Resolve(*ra) : nullptr;
    const PdfValue* b = rb ? b_.revision.Resolve(*rb) : nullptr;
    // Either side may be null and then compares as an empty form, so a form added with just
    // /Fields and /SigFlags notes nothing here. The fields themselves are paired in MatchFields.
    for (const std::string& key : UnionOfKeys(a, b)) {
      // /SigFlags only tells readers that signatures are there.
      if (key == "Fields" || key == "SigFlags") continue;
      if (!Differ(Entry(a, key), Entry(b, key))) continue;
      Note(key == "DR" || key == "DA" || key == "NeedAppearances" ? ChangeKind::FormDefaults
                                                                  : ChangeKind::FormModified);
    }
  }

  // Fields matched by object, else by full name; what was not in the signed
  // revision is added, what is gone was removed.
  void MatchFields() {
    const std::vector<Field>& now = b_.form.fields;
    std::vector<bool> used(now.size(), false);
    std::map<int64_t, std::vector<size_t>> byObject;
    std::map<std::string, std::vector<size_t>> byName;
    // Filled backwards, so the back of a list is the earliest field with that number or name.
    for (size_t k = now.size(); k-- > 0;) {
      if (now[k].object != 0) byObject[now[k].object].push_back(k);
      byName[now[k].name].push_back(k);
    }
    // The first unused of a list (the lists hold indices in reverse order).
    auto take = [&used](auto& lists, const auto& key) -> size_t {
      // Finds an index without claiming it; the caller marks it used. A field sits in both maps,
      // so one claimed by number may still be listed by name, and is dropped here when it comes
      // up.
      const auto found = lists.find(key);
      if (found == lists.end()) return SIZE_MAX;
      while (!found->second.empty() && used[found->second.back()]) found->second.pop_back();
      return found->second.empty() ? SIZE_MAX : found->second.back();
    };
    for (const Field& old : a_.form.fields) {
      // The object number comes first because it survives a rename. The name catches a field that
      // was written again under a new number.
      size_t match = old.object != 0 ? take(byObject, old.object) : SIZE_MAX;
      if (match == SIZE_MAX) match = take(byName, old.name);
      if (match == SIZE_MAX) match = now.size();
      if (match == b_.form.fields.size()) {
        Note(ChangeKind::FieldRemoved);
        continue;
      }
      used[match] = true;
      // Pointers into both field vectors, read later by Fields.
      pairs_.emplace_back(&old, &b_.form.fields[match]);
    }
    for (size_t k = 0; k < b_.form.fields.size(); ++k) {
      if (used[k]) continue;
      added_.push_back(&b_.form.fields[k]);
      // Annotations reads this set to tell a widget of a new field from a new widget of a field
      // that was already signed.
      for (const auto& [number, widget] : b_.form.fields[k].widgets)
        if (number != 0) addedWidgets_.insert(number);
    }
  }

  void Fields() {
    // After the pages: an added field's widgets are shown with their page.
    for (const auto& [old, now] : pairs_) ExistingField(*old, *now);
    for (const Field* field : added_) AddedField(*field);
  }

  ChangeKind SignatureKind(const PdfValue* value) {
    const PdfValue* dict = value ? b_.revision.Resolve(*value) : nullptr;
    const PdfValue* type = Entry(dict, "Type");
    const PdfValue* subFilter = Entry(dict, "SubFilter");
    // Either mark is enough. A value that does not resolve to a dictionary falls through to
    // SignatureAdded.
    if ((type && type->IsName("DocTimeStamp")) || (subFilter && subFilter->IsName("ETSI.RFC3161")))
      return ChangeKind::DocumentTimeStamp;
    return ChangeKind::SignatureAdded;
  }

  void AddedField(const Field& field) {
    if (field.signature) {
      const PdfValue* value = field.dict->Get("V");
      // An added field that already holds a value is reported as the signature or time stamp, and
      // an empty one as a field prepared for signing.
      Note(value != nullptr ? SignatureKind(value) : ChangeKind::SignatureFieldAdded);
      return;
    }
    Note(ChangeKind::FieldAdded);
    for (const auto& [number, widget] : field.widgets) {
      const auto page = pageOf_.find(number);
      // Page 0 means that the widget was not met in the /Annots of a page walked.
      Show(ChangeKind::FieldAdded, page == pageOf_.end() ? 0 : page->second, *widget, "TU");
      // Edits the entry Show has just added. A string value then replaces the /TU text, so what
      // was filled in is shown when there is one.
      visible_.back().subtype = "Widget";
      if (const PdfValue* v = field.dict->Get("V"); v && v->kind == PdfKind::String)
        visible_.back().text = PdfTextToUtf8(v->text);
    }
  }

  void ExistingField(const Field& old, const Field& now) {
    const bool signature = old.signature || now.signature;
    const ChangeKind modified = signature ? ChangeKind::SignatureFieldModified : ChangeKind::FieldModified;
    // A change of type to or from signature is noted by itself, besides whatever `modified`
    // reports below.
    if (old.signature != now.signature) Note(ChangeKind::FieldModified);
    // Left out of the general comparison because they are judged apart: /Kids through the widgets,
    // and /V, /AP and /AS below, where a change means filling in and not altering the field.
    const std::initializer_list<std::string_view> fieldSkip = {"Kids", "Parent", "P", "AP", "AS", "V"};
    const std::initializer_list<std::string_view> signatureSkip = {"Kids", "Parent", "P",  "AP", "AS",
                                                                   "V",    "Lock",   "SV", "MK", "F"};
    if (DifferDicts(*old.dict, *now.dict, 0, signature ? signatureSkip : fieldSkip)) Note(modified);
    const PdfValue* va = old.dict->Get("V");
    const PdfValue* vb = now.dict->Get("V");
    if (signature) {
      // An unchanged signature object settles it without following its references.
      const bool sameSignature = va != nullptr && vb != nullptr && va->kind == PdfKind::Reference &&
                                 vb->kind == PdfKind::Reference && va->object == vb->object &&
                                 a_.revision.SameBytes(va->object, b_.revision);
      // A field that was empty and now has a value was signed later, which is an addition. A value
      // changed or taken away falls to SignatureReplaced.
      if (va == nullptr && vb != nullptr) {
        Note(SignatureKind(vb));
      } else if (!sameSignature && Differ(va, vb)) {
        Note(ChangeKind::SignatureReplaced);
      }
    } else if (Differ(va, vb)) {
      Note(ChangeKind::FieldFilled);
    }
    // Widgets in their order; their appearance follows the value.
    if (old.widgets.size() != now.widgets.size()) {
      Note(modified);
      return;
    }
    bool appearance = false;
    for (size_t i = 0; i < old.widgets.size(); ++i) {
      const PdfValue& wa = *old.widgets[i].second;
      const PdfValue& wb = *now.widgets[i].second;
      // When the field is its own widget, its dictionary was compared above, so it is skipped
      // here.
      if (&wa != old.dict && DifferDicts(wa, wb, 0, signature ? signatureSkip : fieldSkip)) Note(modified);
      appearance = appearance || Differ(wa.Get("AP"), wb.Get("AP")) || Differ(wa.Get("AS"), wb.Get("AS"));
    }
    if (appearance && !signature) Note(ChangeKind::FieldFilled);
  }

 private:
  Side a_, b_;
  const FileRevisions& revisions_;
  uint64_t end_, newestOffset_;
  std::set<ChangeKind> found_;
  std::vector<VisibleChange> visible_;
  // Valid for this pair of revisions alone, since the numbers are resolved in them; each
  // Comparison starts with an empty one.
  std::map<std::pair<int64_t, int64_t>, bool> memo_;
  std::vector<std::pair<const Field*, const Field*>> pairs_;
  std::vector<const Field*> added_;
  std::set<int64_t> addedWidgets_;
  std::map<int64_t, int> pageOf_;
};

}  // namespace

// Finds the revision holding `offset` as the range from one end up to the next. With ends {1000,
// 2500}, offset 1000 falls in [1000, 2500), since upper_bound skips an end equal to it, and a
// signature at 1800 makes it true. Before the first end the range starts at 0; after the last it
// is open.
bool FileRevisions::SigningRevisionAt(uint64_t offset) const {
  const auto end = std::upper_bound(ends.begin(), ends.end(), offset);
  const uint64_t stop = end == ends.end() ? UINT64_MAX : *end;
  const uint64_t start = end == ends.begin() ? 0 : *(end - 1);
  return std::any_of(signatures.begin(), signatures.end(),
                     [&](uint64_t at) { return at >= start && at < stop; });
}

// whole_ is built on cache_, which OpenRevision uses too, so cache_ has to be constructed before
// it. The whole document is set up once and serves all calls of After.
LaterChangesFinder::LaterChangesFinder(const SourcePdf& pdf, FileRevisions revisions)
    : pdf_(pdf), revisions_(std::move(revisions)), whole_(pdf, cache_) {}

LaterChangesFinder::~LaterChangesFinder() = default;

std::unique_ptr<Revision> LaterChangesFinder::OpenRevision(uint64_t end) {
  std::unique_ptr<Revision> revision;
  if (!Revision::Open(pdf_, end, cache_, revision)) return nullptr;
  return revision;
}

LaterChanges LaterChangesFinder::After(uint64_t end) {
  // Must stay alive until Run returns, because the Comparison holds a reference to it.
  const std::unique_ptr<Revision> signed_ = OpenRevision(end);
  if (signed_ == nullptr) {
    LaterChanges unreadable;
    unreadable.kinds.push_back(ChangeKind::SignedRevisionUnreadable);
    return unreadable;
  }
  // The test keeps an empty file from wrapping around to the largest offset.
  const uint64_t newest = pdf_.size() > 0 ? pdf_.size() - 1 : 0;
  Comparison comparison(*signed_, whole_, revisions_, end, newest);
  return comparison.Run();
}

std::vector<std::string> ChangeNames(const LaterChanges& changes) {
  std::vector<std::string> names;
  // Names come out in the order of `kinds`, which Run fills in table order.
  for (ChangeKind kind : changes.kinds) names.emplace_back(ChangeKindInfo(kind).text);
  return names;
}
