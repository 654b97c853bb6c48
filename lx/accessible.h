// SPDX-License-Identifier: GPL-3.0-or-later
// How a control describes itself to assistive technology, in terms of no
// platform: a role, a name, a description, states, its rectangle and the
// actions it offers. Each control answers CControl::Describe with sensible
// defaults for its kind; the window fills in a name from the label that
// stands before the control in the layout, and the platform (lx/gtk) maps
// the description to its accessibility interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lx/geometry.h"

namespace Lx {

enum class AccessibleRole : uint8_t {
  Unknown = 0,
  Window,
  Dialog,
  PushButton,
  TextEntry,
  PasswordEntry,
  ComboBox,
  List,
  ListItem,
  Label,
  StatusBar,
  ScrollBar,
  DocumentPage,
  Alert,
};

// Bits of AccessibleInfo::states.
namespace AccessibleState {
constexpr uint32_t Focusable = 1u << 0;
constexpr uint32_t Focused = 1u << 1;
constexpr uint32_t Enabled = 1u << 2;
constexpr uint32_t Sensitive = 1u << 3;
constexpr uint32_t Checked = 1u << 4;
constexpr uint32_t Expandable = 1u << 5;
constexpr uint32_t Expanded = 1u << 6;
constexpr uint32_t Selectable = 1u << 7;
constexpr uint32_t Selected = 1u << 8;
constexpr uint32_t Editable = 1u << 9;
constexpr uint32_t ReadOnly = 1u << 10;
constexpr uint32_t Default = 1u << 11;  // the button Enter presses
constexpr uint32_t Visible = 1u << 12;
constexpr uint32_t MultiLine = 1u << 13;
}  // namespace AccessibleState

enum class AccessibleAction : uint8_t {
  Press = 0,     // a button's click
  Activate = 1,  // a list item chosen, an entry's Enter
  Open = 2,      // a combo box's list opened (or closed again)
};

struct AccessibleInfo {
  AccessibleRole role = AccessibleRole::Unknown;
  std::string name;
  std::string description;
  uint32_t states = 0;
  Rect rect;  // window coordinates
  std::vector<AccessibleAction> actions;

  bool Has(uint32_t state) const { return (states & state) != 0; }
  friend bool operator==(const AccessibleInfo&, const AccessibleInfo&) = default;
};

// The name of a label as the name of the control after it: its text
// without the trailing colon and blanks ("Contraseña:" names "Contraseña").
std::string NameFromLabel(const std::string& labelText);

}  // namespace Lx
