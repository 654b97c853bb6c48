// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The open document's form in the window: each field of the shown page gets
// one of our controls (an edit, a check button, a list) laid over the
// field's rectangle at the view's zoom and rotation, so it is filled where
// it is drawn. Tab goes from field to field in reading order; required
// fields left empty can be marked in red. The values are kept here until a
// signature or a filled copy takes them. Scripts of the form are never run.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "lx/control.h"
#include "pdf/form/field_values.h"
#include "pdf/form/form_fields.h"
#include "pdf/sign/stamp.h"  // PageGeometry

namespace Lx {
class CPdfView;
class CWindow;
}  // namespace Lx

class CFormLayer : public Lx::CControl {
 public:
  CFormLayer(Lx::CWindow& window, Lx::CPdfView& view);

  // Reads the form of `path` (`password` opens a protected one); no form when
  // it has none or cannot be read. Forgets the values given so far.
  void Load(const std::string& path, const std::string& password = {});
  // The controls of the view's current page (after a page change).
  void ShowPage(int32_t page);

  const Form& GetForm() const { return form_; }
  // Fields the user can fill: neither buttons nor signatures, nor read-only.
  size_t FillableCount() const;
  // A form to fill: a document whose only fields are signatures has none.
  bool HasForm() const { return FillableCount() > 0; }
  bool HasScripts() const;
  // The values the user changed, by field name.
  std::vector<FieldValue> Values() const;
  // Full names of the required fields that are still empty.
  std::vector<std::string> EmptyRequired() const;
  void MarkRequired(bool marked);

  // Gives `field` the value, as typing or clicking in its control does.
  void SetValue(size_t field, const std::string& value);

  // Lays the controls over their fields, then marks the empty required ones.
  void Paint(Lx::CCanvas& canvas) override;
  bool IsHitTestable() const override { return false; }
  bool AcceptsFocus() const override { return false; }

  // The controls that can take the focus now, in the form's order.
  std::vector<Lx::CControl*> FocusOrder() const;
  // The controls shown over the page, in the form's order.
  std::vector<Lx::CControl*> ShownControls() const;
  // The control over a field's widget on the shown page, null when none.
  Lx::CControl* ControlOf(const std::string& fieldName) const;

 private:
  struct Overlay {
    size_t field = 0;
    size_t widget = 0;
    Lx::CControl* control = nullptr;
    PageBox shown;  // the widget in points of the page as shown
  };

  void ClearOverlays();
  Lx::CControl* MakeControl(size_t field, size_t widget);
  std::string CurrentValue(size_t field) const;
  void RefreshButtons(size_t field);

  Lx::CWindow& window_;
  Lx::CPdfView& view_;
  std::string path_;
  std::string password_;
  Form form_;
  std::vector<PageGeometry> pages_;  // of the pages with fields, by index
  std::map<size_t, std::string> values_;
  std::vector<Overlay> overlays_;
  int32_t page_ = -1;
  bool marked_ = false;
};

// The rectangle of a widget (user space) on its page as shown: its visible
// box's lower-left corner at the origin, the page's /Rotate applied.
PageBox ShownWidgetRect(const PageGeometry& page, const PageBox& rect);
