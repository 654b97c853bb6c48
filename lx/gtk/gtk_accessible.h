// SPDX-License-Identifier: GPL-3.0-or-later
// The bridge from the toolkit's accessibility descriptions (lx/accessible.h)
// to ATK: the drawing area of each window gets an accessible whose children
// are one AtkObject per visible control, in reading order (and under a list
// or combo box, one per item), plus one notification that carries what the
// window announces. After every repaint the tree compares each control's
// description with the last one and emits what changed (focus, states,
// names, text, children), so assistive technology follows as it happens.
// Nothing is described until assistive technology first asks for the tree.
// Declared without GTK types.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct _GtkWidget;
struct _AtkObject;

namespace Lx {

class CWindow;
class CControl;

class CGtkAccessibleTree {
 public:
  CGtkAccessibleTree(CWindow* owner, _GtkWidget* area);
  ~CGtkAccessibleTree();
  CGtkAccessibleTree(const CGtkAccessibleTree&) = delete;
  CGtkAccessibleTree& operator=(const CGtkAccessibleTree&) = delete;

  // Compares the descriptions with the last ones and tells what changed.
  void Refresh();
  void Announce(const std::string& text);

  // --- for the accessible of the drawing area
  int32_t ChildCount();
  _AtkObject* RefChild(int32_t index);
  // --- for the accessibles of the controls (null once the control is gone)
  CWindow* Owner() const { return owner_; }
  _GtkWidget* Area() const { return area_; }
  bool Contains(const CControl* control) const;
  // The control's position in the tree, or -1.
  int32_t IndexOf(const _AtkObject* object) const;

 private:
  struct Entry {
    const CControl* control;
    _AtkObject* object;
  };
  void Activate();
  _AtkObject* AreaAccessible() const;

  CWindow* owner_;
  _GtkWidget* area_;
  bool active_ = false;
  bool refreshing_ = false;
  std::vector<Entry> entries_;
  _AtkObject* notification_ = nullptr;
};

// A drawing area whose accessible lists the controls of `tree` (which
// outlives the area's use of it, or is cleared with SetAccessibleTree).
_GtkWidget* NewAccessibleDrawingArea();
void SetAccessibleTree(_GtkWidget* area, CGtkAccessibleTree* tree);

}  // namespace Lx
