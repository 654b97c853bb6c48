// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form_layer.h"

#include <algorithm>
#include <cmath>

#include "app/texts.h"
#include "lx/button.h"
#include "lx/canvas.h"
#include "lx/combo_box.h"
#include "lx/edit.h"
#include "lx/window.h"
#include "pdf/font/stamp_fonts.h"
#include "pdf/sign/pdf_reader.h"
#include "pdf/view/page_geometry.h"
#include "pdf/view/pdf_view.h"

namespace {

// Lays live controls over the form fields of the page on show and keeps what the user enters. Load
// reads the fields and the page geometry, ShowPage makes hidden controls for one page, and Paint
// places and shows them as the view scrolls or zooms. Handlers of the controls report to SetValue,
// which stores the entry in values_ by field index, apart from the values read from the file. Load
// has to run before ShowPage, since the overlays refer to form_ and pages_ by index.
constexpr Lx::Color kRequiredMark{200, 30, 30, 255};
constexpr const char* kCheckMark = "✔";

// The first `count` characters of a UTF-8 text.
std::string FirstCharacters(const std::string& text, int64_t count) {
  // Counts code points, not bytes, so a character is never cut in half: "ñandú" with a count of 3
  // gives "ñan", which is four bytes long.
  std::string out;
  int64_t taken = 0;
  for (char32_t c : pdffont::DecodeUtf8(text)) {
    if (taken++ >= count) break;
    pdffont::AppendUtf8(out, c);
  }
  return out;
}

}  // namespace

// Moves the rectangle to the visible box's origin and turns it, choosing the corners so that x0
// stays below x1 and y0 below y1. On a 612 x 792 page with rotation 90, {100, 200, 300, 220}
// becomes {200, 312, 220, 512}: 200 wide and 20 high turns into 20 wide and 200 high. A rotation
// other than 90, 180 or 270 counts as none.
PageBox ShownWidgetRect(const PageGeometry& page, const PageBox& r) {
  const PageBox v = VisibleBox(page);
  switch (page.rotate) {
    case 90: return {r.y0 - v.y0, v.x1 - r.x1, r.y1 - v.y0, v.x1 - r.x0};
    case 180: return {v.x1 - r.x1, v.y1 - r.y1, v.x1 - r.x0, v.y1 - r.y0};
    case 270: return {v.y1 - r.y1, r.x0 - v.x0, v.y1 - r.y0, r.x1 - v.x0};
    default: return {r.x0 - v.x0, r.y0 - v.y0, r.x1 - v.x0, r.y1 - v.y0};
  }
}

CFormLayer::CFormLayer(Lx::CWindow& window, Lx::CPdfView& view) : window_(window), view_(view) {}

// Resets everything before trying to read, so an empty path or a file that cannot be read leaves
// an empty form and not the previous document's. The overlays go first because they hold indices
// into form_.fields, which is replaced next.
void CFormLayer::Load(const std::string& path, const std::string& password) {
  ClearOverlays();
  form_ = Form{};
  pages_.clear();
  values_.clear();
  marked_ = false;
  page_ = -1;
  path_ = path;
  password_ = password;
  SourcePdf source;
  std::string error;
  if (path.empty() || !LoadSourcePdf(path, source, error, password)) return;
  form_ = ReadForm(source);
  // One entry per page of the document, with fields or without, so that a widget's page number can
  // be used directly as the index.
  for (size_t i = 0; i < source.pages.size(); ++i)
    pages_.push_back(ReadPageGeometry(source, source.pages[i]));
}

size_t CFormLayer::FillableCount() const {
  return static_cast<size_t>(std::count_if(form_.fields.begin(), form_.fields.end(), [](const FormField& f) {
    return f.kind != FieldKind::PushButton && f.kind != FieldKind::Signature && !f.Is(field_flag::kReadOnly);
  }));
}

bool CFormLayer::HasScripts() const {
  return std::any_of(form_.fields.begin(), form_.fields.end(),
                     [](const FormField& f) { return f.hasScript; });
}

std::string CFormLayer::CurrentValue(size_t field) const {
  // A stored entry wins even when it is empty: a field the user cleared reads as empty, not as the
  // file's value.
  if (auto found = values_.find(field); found != values_.end()) return found->second;
  return form_.fields[field].value;
}

std::vector<FieldValue> CFormLayer::Values() const {
  std::vector<FieldValue> values;
  for (const auto& [field, value] : values_) {
    // An entry typed and then undone is left out: "A" changed to "AB" and back to "A" counts as no
    // change, and the window then has nothing to save for it.
    if (value == form_.fields[field].value) continue;  // as it was
    values.emplace_back(form_.fields[field].name, value);
  }
  return values;
}

std::vector<std::string> CFormLayer::EmptyRequired() const {
  std::vector<std::string> names;
  for (size_t i = 0; i < form_.fields.size(); ++i) {
    const FormField& field = form_.fields[i];
    // A read-only field is passed over even when required, since the user could not fill it.
    if (!field.Is(field_flag::kRequired) || field.Is(field_flag::kReadOnly)) continue;
    const std::string value = CurrentValue(i);
    // For a button field "Off" means that no state is chosen, so it counts as empty.
    if (value.empty() || (field.IsButton() && value == "Off")) names.push_back(field.name);
  }
  return names;
}

void CFormLayer::MarkRequired(bool marked) {
  marked_ = marked;
  Invalidate();
}

void CFormLayer::SetValue(size_t field, const std::string& value) {
  const FormField& f = form_.fields[field];
  // The limit applies to text fields only, and a maxLength of zero or less means no limit. With a
  // maxLength of 5, "abcdefg" is stored as "abcde".
  values_[field] = f.maxLength > 0 && f.kind == FieldKind::Text ? FirstCharacters(value, f.maxLength) : value;
  // A field may have several buttons: choosing one has to clear the mark on the others, so they
  // are all redrawn from the new value.
  if (f.IsButton()) RefreshButtons(field);
  Invalidate();
}

void CFormLayer::RefreshButtons(size_t field) {
  const std::string value = CurrentValue(field);
  for (const Overlay& overlay : overlays_) {
    if (overlay.field != field) continue;
    const FormWidget& widget = form_.fields[field].widgets[overlay.widget];
    // The cast relies on callers testing IsButton() first, and on MakeControl giving check boxes
    // and radio buttons a CButton and push buttons no control at all.
    static_cast<Lx::CButton*>(overlay.control)
        ->SetText(!widget.onState.empty() && widget.onState == value ? kCheckMark : "");
  }
}

void CFormLayer::ClearOverlays() {
  // Removing a control may repaint the window at once: the layer must not
  // see the controls any more by then.
  std::vector<Overlay> old;
  old.swap(overlays_);
  for (const Overlay& overlay : old) window_.RemoveControl(overlay.control, true);
}

// Makes the control for one widget with an empty rectangle, which Paint sets later. Returns null
// for push buttons and signature fields, which ShowPage then skips. The handlers keep the field's
// index and look the field up in form_ when they run, so they are only meaningful while the form
// they were made for is loaded.
Lx::CControl* CFormLayer::MakeControl(size_t index, size_t widgetIndex) {
  const FormField& field = form_.fields[index];
  const FormWidget& widget = field.widgets[widgetIndex];
  const bool readOnly = field.Is(field_flag::kReadOnly);
  Lx::CControl* control = nullptr;
  switch (field.kind) {
    case FieldKind::Text: {
      Lx::CEdit* edit = window_.CreateEdit(CurrentValue(index), {});
      edit->readOnly = readOnly;
      edit->password = field.Is(field_flag::kPassword);
      edit->OnChange([this, index](const std::string& text) {
        SetValue(index, text);
        // The field takes no more than /MaxLen characters: the edit shows what it keeps.
        if (auto* e = static_cast<Lx::CEdit*>(ControlOf(form_.fields[index].name));
            e && e->Text() != values_[index])
          e->SetText(values_[index]);
      });
      control = edit;
      break;
    }
    case FieldKind::CheckBox:
    case FieldKind::Radio: {
      Lx::CButton* button = window_.CreateButton("", {});
      const std::string onState = widget.onState;
      const bool radio = field.kind == FieldKind::Radio;
      button->OnClick([this, index, onState, radio] {
        // A click toggles. With an on state of "Yes", the first click stores "Yes" and the next
        // stores "Off", unless the radio group forbids being left without a choice.
        const bool on = CurrentValue(index) == onState;
        // A radio group stays on a choice unless it may be left without one.
        if (on && radio && form_.fields[index].Is(field_flag::kNoToggleToOff)) return;
        SetValue(index, on ? "Off" : onState);
      });
      // Without an on state there is no value that a click could store.
      button->SetEnabled(!readOnly && !onState.empty());
      control = button;
      break;
    }
    case FieldKind::ComboBox:
    case FieldKind::ListBox: {
      std::vector<std::string> items;
      int32_t selected = -1;
      const std::string value = CurrentValue(index);
      for (size_t i = 0; i < field.options.size(); ++i) {
        items.push_back(field.options[i].display);
        // Matches on the export value, which is what the form stores, while the list shows the
        // display text. A value that matches no option leaves the box's selection untouched.
        if (field.options[i].exportValue == value) selected = static_cast<int32_t>(i);
      }
      Lx::CComboBox* box = window_.CreateComboBox(items, {});
      if (selected >= 0) box->SetSelection(selected);
      // Attached after the initial selection, so that merely showing a page does not store a
      // value.
      box->OnSelectionChanged([this, index](int32_t i) {
        const auto& options = form_.fields[index].options;
        if (i >= 0 && static_cast<size_t>(i) < options.size())
          SetValue(index, options[static_cast<size_t>(i)].exportValue);
      });
      box->SetEnabled(!readOnly);
      control = box;
      break;
    }
    case FieldKind::PushButton:
    case FieldKind::Signature: return nullptr;
  }
  control->SetAccessibleName(field.tooltip.empty() ? field.name : field.tooltip);
  if (field.Is(field_flag::kRequired)) control->SetAccessibleDescription(app_text::kRequiredField);
  return control;
}

void CFormLayer::ShowPage(int32_t page) {
  // A page without overlays is always gone through again, which is harmless because there is
  // nothing to remove.
  if (page == page_ && !overlays_.empty()) return;
  ClearOverlays();
  page_ = page;
  if (page < 0 || static_cast<size_t>(page) >= pages_.size()) return;
  for (size_t i = 0; i < form_.fields.size(); ++i) {
    const FormField& field = form_.fields[i];
    for (size_t w = 0; w < field.widgets.size(); ++w) {
      const FormWidget& widget = field.widgets[w];
      if (widget.page != page || widget.hidden || widget.rect.width() <= 0 || widget.rect.height() <= 0)
        continue;
      Lx::CControl* control = MakeControl(i, w);
      if (control == nullptr) continue;
      control->SetVisible(false);  // until Paint lays it over its field
      // Overlays keep the order of fields and their widgets, which FocusOrder and ShownControls
      // pass on. The rectangle is in points and independent of the zoom, so it is worked out once
      // here and turned into pixels by Paint.
      overlays_.push_back({i, w, control, ShownWidgetRect(pages_[static_cast<size_t>(page)], widget.rect)});
    }
  }
  // Runs after the loop because RefreshButtons finds the buttons through overlays_; until then
  // their captions are empty.
  for (const Overlay& overlay : overlays_)
    if (form_.fields[overlay.field].IsButton()) RefreshButtons(overlay.field);
}

std::vector<Lx::CControl*> CFormLayer::FocusOrder() const {
  std::vector<Lx::CControl*> order;
  for (const Overlay& overlay : overlays_)
    if (overlay.control->IsFocusable()) order.push_back(overlay.control);
  return order;
}

std::vector<Lx::CControl*> CFormLayer::ShownControls() const {
  std::vector<Lx::CControl*> shown;
  for (const Overlay& overlay : overlays_)
    if (overlay.control->IsVisible()) shown.push_back(overlay.control);
  return shown;
}

Lx::CControl* CFormLayer::ControlOf(const std::string& fieldName) const {
  // A field with several widgets on the page yields the first one made.
  for (const Overlay& overlay : overlays_)
    if (form_.fields[overlay.field].name == fieldName) return overlay.control;
  return nullptr;
}

// If the view has already moved to a page that ShowPage has not prepared, the old controls are
// hidden instead of appearing over the wrong page.
void CFormLayer::Paint(Lx::CCanvas& canvas) {
  (void)canvas;
  // The window calls ShowPage on a page change (controls are not made while it paints).
  const bool onPage = view_.CurrentPage() == page_;
  const Lx::Rect page = view_.PageRect();
  const Lx::Rect area = view_.GetRect();
  const Lx::Pdf::PageSize size =
      view_.Document() != nullptr ? view_.Document()->PageSizeOf(view_.CurrentPage()) : Lx::Pdf::PageSize{};
  for (const Overlay& overlay : overlays_) {
    Lx::Rect r;
    // Without a document or a known page size nothing is shown. A field partly scrolled out of the
    // view, or at most two pixels wide or high, also loses its control until it fits again.
    bool shown = onPage && size.width > 0 && size.height > 0 && page.width > 0;
    if (shown) {
      r = Lx::PageGeometry::PointsToPixels(
          page, size.width, size.height,
          {overlay.shown.x0, overlay.shown.y0, overlay.shown.width(), overlay.shown.height()});
      // Only whole inside the view: a control never covers the toolbar or a scroll bar.
      shown = r.width > 2 && r.height > 2 && r.x >= area.x && r.y >= area.y &&
              r.x + r.width <= area.x + area.width - Lx::PageGeometry::kScrollBarWidth &&
              r.y + r.height <= area.y + area.height;
    }
    // Rectangle and visibility are set only when they differ, so a repaint that moves nothing
    // leaves the controls alone.
    if (shown && !(overlay.control->GetRect() == r)) overlay.control->SetRect(r);
    if (overlay.control->IsVisible() != shown) overlay.control->SetVisible(shown);
    if (shown && marked_) {
      const FormField& field = form_.fields[overlay.field];
      // Worked out afresh at each paint: SetValue invalidates the layer, so the red frame goes as
      // soon as the field is filled.
      const std::vector<std::string> empty = EmptyRequired();
      if (std::find(empty.begin(), empty.end(), field.name) != empty.end())
        canvas.DrawRect({r.x - 3, r.y - 3, r.width + 6, r.height + 6}, kRequiredMark, 2);
    }
  }
}
