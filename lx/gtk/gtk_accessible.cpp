// SPDX-License-Identifier: GPL-3.0-or-later
#include "lx/gtk/gtk_accessible.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>

#include "lx/gtk/texts.h"
#include "lx/utf8.h"
#include "lx/window.h"

namespace Lx {
namespace {

// What one AtkObject stands for: a control, an item of one, or the
// window's notification (no control).
struct Node {
  // Not owned, and it may outlive its target: an assistive client can hold a reference to the
  // object after the window is gone. It is therefore looked up with TreeAlive before it is
  // followed.
  CGtkAccessibleTree* tree = nullptr;
  const CControl* control = nullptr;
  // Values from 0 up are the index of an item inside the control, and -2 marks the notification,
  // which has no control at all. Much of the code below branches on these three cases.
  int32_t item = -1;  // -1: the control itself
  // The last description that was told to listeners. Update and RefreshItems compare the fresh one
  // with it to find what to signal, and it still answers name and description queries once the
  // control is gone.
  AccessibleInfo info;
  // The text as last announced, kept so that EmitText can tell a change and knows how many
  // characters to report as deleted.
  std::string text;
  std::string notice;             // the notification's message
  std::vector<AtkObject*> items;  // a list's items, referenced
  // Runs parallel to items, index for index. Both are cleared and filled together in RefreshItems.
  std::vector<bool> itemsSelected;
};

}  // namespace
}  // namespace Lx

// ---- GObject types ------------------------------------------------------------

struct LxAccessible {
  // The parent instance has to be the first member: GObject and the casts here treat a pointer to
  // the object as a pointer to its parent.
  AtkObject parent;
  Lx::Node* node;
};
struct LxAccessibleClass {
  AtkObjectClass parent_class;
};
struct LxTextAccessible {
  // Nesting LxAccessible first puts node at the same place as in the base type, which is what lets
  // NodeOf work on text and list objects too.
  LxAccessible parent;
};
struct LxTextAccessibleClass {
  LxAccessibleClass parent_class;
};
struct LxListAccessible {
  LxAccessible parent;
};
struct LxListAccessibleClass {
  LxAccessibleClass parent_class;
};
struct LxAreaAccessible {
  // Derives from GTK's own widget accessible and carries no Node, so NodeOf must not be used on
  // it. It finds its tree through the widget instead, in TreeOfAccessible.
  GtkWidgetAccessible parent;
};
struct LxAreaAccessibleClass {
  GtkWidgetAccessibleClass parent_class;
};
struct LxArea {
  GtkDrawingArea parent;
};
struct LxAreaClass {
  GtkDrawingAreaClass parent_class;
};

namespace Lx {
namespace {

// Names the data slot on the drawing area that holds a plain pointer to its tree. No destroy
// function goes with it, so the tree's destructor has to clear the slot itself.
constexpr const char* kTreeKey = "lx-accessible-tree";

// Takes an untyped pointer because callers hold AtkObject, AtkText, AtkAction and other interface
// pointers. In GObject these all have the address of the instance itself, so one cast serves them.
Node* NodeOf(gpointer object) { return reinterpret_cast<LxAccessible*>(object)->node; }

// The node's control if it still belongs to a live window.
bool TreeAlive(CGtkAccessibleTree* tree);

const CControl* ControlOf(Node* node) {
  // The order matters: the tree pointer is checked against the live ones before Contains is called
  // on it, and the control is only compared by address until it is found among the window's
  // children. The notification yields null here because its control is null.
  if (!node || !node->tree || !node->control || !TreeAlive(node->tree) ||
      !node->tree->Contains(node->control))
    return nullptr;
  return node->control;
}

AtkRole RoleOf(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::Window: return ATK_ROLE_FRAME;
    case AccessibleRole::Dialog: return ATK_ROLE_DIALOG;
    case AccessibleRole::PushButton: return ATK_ROLE_PUSH_BUTTON;
    case AccessibleRole::TextEntry: return ATK_ROLE_ENTRY;
    case AccessibleRole::PasswordEntry: return ATK_ROLE_PASSWORD_TEXT;
    case AccessibleRole::ComboBox: return ATK_ROLE_COMBO_BOX;
    case AccessibleRole::List: return ATK_ROLE_LIST;
    case AccessibleRole::ListItem: return ATK_ROLE_LIST_ITEM;
    case AccessibleRole::Label: return ATK_ROLE_LABEL;
    case AccessibleRole::StatusBar: return ATK_ROLE_STATUSBAR;
    case AccessibleRole::ScrollBar: return ATK_ROLE_SCROLL_BAR;
    case AccessibleRole::DocumentPage: return ATK_ROLE_DOCUMENT_TEXT;
    case AccessibleRole::Alert: return ATK_ROLE_ALERT;
    case AccessibleRole::Unknown: break;
  }
  return ATK_ROLE_UNKNOWN;
}

struct StateMap {
  // A bit mask, tested with & against the states of an AccessibleInfo.
  uint32_t ours;
  AtkStateType atk;
};
// Visible appears twice because ATK splits it in two: one bit on our side sets and signals both
// VISIBLE and SHOWING.
constexpr StateMap kStates[] = {
    {AccessibleState::Focusable, ATK_STATE_FOCUSABLE},  {AccessibleState::Focused, ATK_STATE_FOCUSED},
    {AccessibleState::Enabled, ATK_STATE_ENABLED},      {AccessibleState::Sensitive, ATK_STATE_SENSITIVE},
    {AccessibleState::Checked, ATK_STATE_CHECKED},      {AccessibleState::Expandable, ATK_STATE_EXPANDABLE},
    {AccessibleState::Expanded, ATK_STATE_EXPANDED},    {AccessibleState::Selectable, ATK_STATE_SELECTABLE},
    {AccessibleState::Selected, ATK_STATE_SELECTED},    {AccessibleState::Editable, ATK_STATE_EDITABLE},
    {AccessibleState::ReadOnly, ATK_STATE_READ_ONLY},   {AccessibleState::Default, ATK_STATE_DEFAULT},
    {AccessibleState::Visible, ATK_STATE_VISIBLE},      {AccessibleState::Visible, ATK_STATE_SHOWING},
    {AccessibleState::MultiLine, ATK_STATE_MULTI_LINE},
};

// Decides in NewAccessible which objects get the AtkText interfaces. Labels, status bars and
// alerts are included so that their content can be read as text, although they are not entries.
bool IsTextRole(AccessibleRole role) {
  return role == AccessibleRole::TextEntry || role == AccessibleRole::PasswordEntry ||
         role == AccessibleRole::DocumentPage || role == AccessibleRole::Label ||
         role == AccessibleRole::StatusBar || role == AccessibleRole::Alert;
}

bool IsListRole(AccessibleRole role) {
  // A combo box counts as a list, so its choices become child objects and can be selected through
  // AtkSelection.
  return role == AccessibleRole::List || role == AccessibleRole::ComboBox;
}

// The description now, with the window's naming; the last one when gone.
AccessibleInfo Current(Node* node) {
  const CControl* control = ControlOf(node);
  if (!control) return node->info;
  if (node->item >= 0) {
    AccessibleInfo item = control->DescribeItem(node->item);
    // The item's rectangle is moved by the window's scroll position to give its place in the
    // visible area: with an item at y 500 and the window scrolled by 120, y becomes 380.
    item.rect.x -= node->tree->Owner()->ScrollPosition().x;
    item.rect.y -= node->tree->Owner()->ScrollPosition().y;
    return item;
  }
  return node->tree->Owner()->DescribeChild(*control);
}

std::string CurrentText(Node* node) {
  const CControl* control = ControlOf(node);
  // Has to come before the control test, since the notification has no control and would otherwise
  // read as empty.
  if (node->item == -2) return node->notice;
  if (!control) return {};
  if (node->item >= 0) return control->DescribeItem(node->item).name;
  return control->AccessibleText();
}

}  // namespace
}  // namespace Lx

// ---- the accessible of a control -------------------------------------------------

static void lx_accessible_component_init(AtkComponentIface* iface);
// These are declared ahead because the type macros below name them, while their bodies come later
// with the functions they install.
static void lx_accessible_action_init(AtkActionIface* iface);
static void lx_text_accessible_text_init(AtkTextIface* iface);
static void lx_text_accessible_editable_init(AtkEditableTextIface* iface);
static void lx_list_accessible_selection_init(AtkSelectionIface* iface);

// The base type brings position and actions to every control and item. The text and list types
// derive from it and add their own interfaces, and their macros call lx_accessible_get_type, which
// this one defines.
G_DEFINE_TYPE_WITH_CODE(LxAccessible, lx_accessible, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, lx_accessible_component_init)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, lx_accessible_action_init))
G_DEFINE_TYPE_WITH_CODE(LxTextAccessible, lx_text_accessible, lx_accessible_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, lx_text_accessible_text_init)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_EDITABLE_TEXT, lx_text_accessible_editable_init))
G_DEFINE_TYPE_WITH_CODE(LxListAccessible, lx_list_accessible, lx_accessible_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_SELECTION, lx_list_accessible_selection_init))

namespace Lx {
namespace {

// Makes the object for a control (item -1), one of its items (0 and up) or the notification (-2,
// with a null control). The caller owns the returned reference and has to release it.
AtkObject* NewAccessible(CGtkAccessibleTree* tree, const CControl* control, int32_t item, AtkObject* parent) {
  AccessibleInfo info;
  if (item == -2) {
    info.role = AccessibleRole::Unknown;
  } else if (item >= 0) {
    info = control->DescribeItem(item);
  } else {
    info = tree->Owner()->DescribeChild(*control);
  }
  // The type is chosen once, from the role at creation, because a GObject's interfaces come with
  // its type. Items stay with the base type whatever their role, since both role tests ask for
  // item -1.
  GType type = lx_accessible_get_type();
  if (item == -1 && IsTextRole(info.role)) type = lx_text_accessible_get_type();
  if (item == -1 && IsListRole(info.role)) type = lx_list_accessible_get_type();
  if (item == -2) type = lx_text_accessible_get_type();
  auto* object = static_cast<AtkObject*>(g_object_new(type, nullptr));
  // The node was already allocated by lx_accessible_init during g_object_new. Its tree, control
  // and item have to be set before CurrentText is called, which reads all three.
  Node* node = NodeOf(object);
  node->tree = tree;
  node->control = control;
  node->item = item;
  node->info = info;
  // Records the starting text so that the first Update doesn't report it as a change.
  if (item != -2) node->text = CurrentText(node);
  atk_object_set_role(object, item == -2 ? ATK_ROLE_NOTIFICATION : RoleOf(info.role));
  atk_object_set_parent(object, parent);
  return object;
}

// Cuts an object off from its control while clients may still hold it. The control is cleared
// before DEFUNCT is signalled, so a listener that asks back already gets the defunct state. Item
// references are released here, but the one on the object itself is left to the caller.
void Forget(AtkObject* object) {
  Node* node = NodeOf(object);
  for (AtkObject* item : node->items) {
    NodeOf(item)->control = nullptr;
    atk_object_notify_state_change(item, ATK_STATE_DEFUNCT, TRUE);
    g_object_unref(item);
  }
  // Emptied so that lx_accessible_finalize doesn't release the same items a second time.
  node->items.clear();
  node->control = nullptr;
  atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
}

// Tells only the states that differ between the two masks. If Expanded and Focused both come on,
// listeners hear EXPANDED first and FOCUSED after it.
void EmitStates(AtkObject* object, uint32_t before, uint32_t now) {
  for (const StateMap& s : kStates) {
    const bool was = (before & s.ours) != 0, is = (now & s.ours) != 0;
    // Focus last, once the other states say what the focused object is.
    if (was != is && s.atk != ATK_STATE_FOCUSED) atk_object_notify_state_change(object, s.atk, is);
  }
  const bool was = (before & AccessibleState::Focused) != 0, is = (now & AccessibleState::Focused) != 0;
  if (was != is) atk_object_notify_state_change(object, ATK_STATE_FOCUSED, is);
}

void EmitText(AtkObject* object, Node* node, const std::string& text) {
  if (text == node->text) return;
  // Lengths are in characters, as ATK counts them, and the old one has to be taken before
  // node->text is overwritten.
  const int32_t before = Utf8Length(node->text), after = Utf8Length(text);
  node->text = text;
  // A change is reported as the whole old text going and the whole new one arriving, with no
  // search for the common part: from "abc" to "abcd" gives a delete of 0, 3 and an insert of 0, 4.
  // An empty side sends no signal.
  if (before > 0) g_signal_emit_by_name(object, "text-changed::delete", 0, before);
  if (after > 0) g_signal_emit_by_name(object, "text-changed::insert", 0, after);
}

// Items of a list: made again when their number changes; each tells its
// selection as it changes.
void RefreshItems(AtkObject* object, Node* node) {
  const CControl* control = ControlOf(node);
  if (!control) return;
  const int32_t count = control->AccessibleItemCount();
  if (static_cast<size_t>(count) != node->items.size()) {
    // Runs from the last item down so that each index is still right for a listener that has
    // already dropped the earlier ones. The objects stay referenced until all the remove signals
    // are out.
    for (int32_t i = static_cast<int32_t>(node->items.size()) - 1; i >= 0; --i) {
      AtkObject* gone = node->items[static_cast<size_t>(i)];
      g_signal_emit_by_name(object, "children-changed::remove", i, gone);
    }
    for (AtkObject* item : node->items) {
      // A client may keep its own reference to the old item. Without a control that object reports
      // DEFUNCT instead of describing whatever now has its index.
      NodeOf(item)->control = nullptr;
      g_object_unref(item);
    }
    node->items.clear();
    node->itemsSelected.clear();
    for (int32_t i = 0; i < count; ++i) {
      // The item is stored before its add signal, so a listener that asks for child i in reply
      // finds it. Going from 3 items to 4 removes 2, 1, 0 and then adds 0 to 3.
      node->items.push_back(NewAccessible(node->tree, control, i, object));
      node->itemsSelected.push_back(NodeOf(node->items.back())->info.Has(AccessibleState::Selected));
      g_signal_emit_by_name(object, "children-changed::add", i, node->items.back());
    }
    // Fresh items were described a moment ago, so there is nothing to compare them with.
    return;
  }
  bool selectionChanged = false;
  for (int32_t i = 0; i < count; ++i) {
    AtkObject* item = node->items[static_cast<size_t>(i)];
    Node* itemNode = NodeOf(item);
    const AccessibleInfo info = control->DescribeItem(i);
    if (info.name != itemNode->info.name) {
      // Stored before the notification because lx_accessible_get_name answers from this copy, and
      // a listener will usually ask for the name at once.
      itemNode->info.name = info.name;
      g_object_notify(G_OBJECT(item), "accessible-name");
    }
    // Saved first, since the next line overwrites the states that EmitStates needs for its
    // comparison.
    const uint32_t before = itemNode->info.states;
    itemNode->info = info;
    EmitStates(item, before, info.states);
    const bool selected = info.Has(AccessibleState::Selected);
    if (selected != node->itemsSelected[static_cast<size_t>(i)]) selectionChanged = true;
    node->itemsSelected[static_cast<size_t>(i)] = selected;
  }
  // Sent once, after all items are up to date. When the selection moves from row 1 to row 4, two
  // items signal SELECTED and the list signals a single change.
  if (selectionChanged) g_signal_emit_by_name(object, "selection-changed");
}

void Update(AtkObject* object) {
  Node* node = NodeOf(object);
  // A control that has left its window keeps its last description, and nothing is signalled for it
  // here.
  if (!ControlOf(node)) return;
  const AccessibleInfo info = Current(node);
  // This has to be a copy: node->info is replaced on the next line, before the signals, so that
  // listeners who ask back get the new values.
  const AccessibleInfo before = node->info;
  node->info = info;
  if (info.name != before.name) g_object_notify(G_OBJECT(object), "accessible-name");
  if (info.description != before.description) g_object_notify(G_OBJECT(object), "accessible-description");
  if (ATK_IS_TEXT(object)) EmitText(object, node, CurrentText(node));
  if (IsListRole(info.role)) RefreshItems(object, node);
  // States come last, so a listener told about focus can already read the new name, text and
  // items.
  EmitStates(object, before.states, info.states);
}

const char* ActionName(AccessibleAction action) {
  switch (action) {
    case AccessibleAction::Press: return "click";
    case AccessibleAction::Activate: return "activate";
    case AccessibleAction::Open: return "press";
  }
  return "";
}

const char* ActionLocalizedName(AccessibleAction action) {
  switch (action) {
    case AccessibleAction::Press: return lx_gtk_text::kActionPress;
    case AccessibleAction::Activate: return lx_gtk_text::kActionActivate;
    case AccessibleAction::Open: return lx_gtk_text::kActionOpen;
  }
  return "";
}

// An action requested over the bus runs from the main loop, after the
// request has been answered: it may open a modal dialog.
struct PendingAction {
  // Neither pointer is owned, and both may be stale by the time the main loop gets here.
  // RunPendingAction checks them by address before it uses them.
  CGtkAccessibleTree* tree;
  const CControl* control;
  // From 0 up, the request selects this item and the action field is not read; with -1 the control
  // performs the action.
  int32_t item;
  AccessibleAction action;
};

// The trees of the windows that exist: a late action or query finds its
// window gone when its tree is not among them.
std::vector<CGtkAccessibleTree*>& LiveTrees() {
  static std::vector<CGtkAccessibleTree*> trees;
  return trees;
}

bool TreeAlive(CGtkAccessibleTree* tree) {
  const auto& trees = LiveTrees();
  // Compares addresses only and never follows the pointer, so it can be asked about a tree that
  // has been destroyed.
  return std::find(trees.begin(), trees.end(), tree) != trees.end();
}

gboolean RunPendingAction(gpointer data) {
  // Takes over the request allocated by whoever queued it, so it is freed on each way out,
  // including when the window has gone.
  std::unique_ptr<PendingAction> pending(static_cast<PendingAction*>(data));
  if (!TreeAlive(pending->tree) || !pending->tree->Contains(pending->control)) return G_SOURCE_REMOVE;
  auto* control = const_cast<CControl*>(pending->control);
  if (pending->item >= 0)
    control->SelectAccessibleItem(pending->item);
  else
    control->DoAccessibleAction(pending->action);
  // Removes the idle source, so each request runs once.
  return G_SOURCE_REMOVE;
}

}  // namespace
}  // namespace Lx

using Lx::Node;
using Lx::NodeOf;

// GObject runs this for the derived types as well, before their own init, so each LxAccessible has
// a node from creation to finalize and NodeOf's result needs no null test.
static void lx_accessible_init(LxAccessible* self) { self->node = new Lx::Node(); }

static void lx_accessible_finalize(GObject* object) {
  Node* node = NodeOf(object);
  for (AtkObject* item : node->items) g_object_unref(item);
  delete node;
  // Chaining up comes last because the parent's finalize ends the life of the object that holds
  // the node pointer.
  G_OBJECT_CLASS(lx_accessible_parent_class)->finalize(object);
}

static const gchar* lx_accessible_get_name(AtkObject* object) {
  Node* node = NodeOf(object);
  // ATK doesn't free the returned string, so it must live on after the call. That is why the name
  // is taken from the node and not from a temporary description.
  if (node->item == -2) return node->notice.c_str();
  return node->info.name.c_str();
}

static const gchar* lx_accessible_get_description(AtkObject* object) {
  return NodeOf(object)->info.description.c_str();
}

static gint lx_accessible_get_n_children(AtkObject* object) {
  Node* node = NodeOf(object);
  if (node->item != -1 || !Lx::IsListRole(node->info.role)) return 0;
  // Fills the items on the first question if they haven't been made yet. A list that is really
  // empty goes through this each time and still answers 0.
  if (node->items.empty() && Lx::ControlOf(node)) Lx::RefreshItems(object, node);
  return static_cast<gint>(node->items.size());
}

static AtkObject* lx_accessible_ref_child(AtkObject* object, gint index) {
  Node* node = NodeOf(object);
  if (index < 0 || static_cast<size_t>(index) >= node->items.size()) return nullptr;
  // The caller receives a reference of its own, as ref_child requires, and the list keeps the one
  // it holds.
  return ATK_OBJECT(g_object_ref(node->items[static_cast<size_t>(index)]));
}

static gint lx_accessible_get_index_in_parent(AtkObject* object) {
  Node* node = NodeOf(object);
  if (node->item >= 0) return node->item;
  // An item knows its own index, while controls and the notification are looked up in the tree.
  // The notification's tree is set to null when the tree is destroyed, which gives -1.
  return node->tree ? node->tree->IndexOf(object) : -1;
}

static AtkStateSet* lx_accessible_ref_state_set(AtkObject* object) {
  AtkStateSet* set = atk_state_set_new();
  Node* node = NodeOf(object);
  // Handled before the control test: the notification has no control and would otherwise always be
  // called defunct. It counts as showing once a message has been set.
  if (node->item == -2) {
    if (!node->notice.empty()) atk_state_set_add_state(set, ATK_STATE_SHOWING);
    atk_state_set_add_state(set, ATK_STATE_VISIBLE);
    return set;
  }
  if (!Lx::ControlOf(node)) {
    atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
    return set;
  }
  // Reads the states afresh from the control, not from node->info, so the answer is right even
  // between two refreshes.
  const Lx::AccessibleInfo info = Lx::Current(node);
  for (const Lx::StateMap& s : Lx::kStates) {
    if (info.Has(s.ours)) atk_state_set_add_state(set, s.atk);
  }
  if (info.role == Lx::AccessibleRole::TextEntry || info.role == Lx::AccessibleRole::PasswordEntry)
    atk_state_set_add_state(set, ATK_STATE_SINGLE_LINE);
  return set;
}

static AtkAttributeSet* lx_accessible_get_attributes(AtkObject* object) {
  Node* node = NodeOf(object);
  // Marks the objects whose changes a screen reader should speak without their having focus.
  // Others return null, which is an empty attribute set.
  const bool live = node->item == -2 || node->info.role == Lx::AccessibleRole::StatusBar ||
                    node->info.role == Lx::AccessibleRole::Alert;
  if (!live) return nullptr;
  // The caller frees the set with GLib's functions, so the struct, both strings and the list node
  // all come from GLib's allocator.
  auto* attribute = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
  attribute->name = g_strdup("container-live");
  // An alert may interrupt speech that is under way. A status bar and the notification, whose role
  // is Unknown, wait their turn.
  attribute->value = g_strdup(node->info.role == Lx::AccessibleRole::Alert ? "assertive" : "polite");
  return g_slist_append(nullptr, attribute);
}

static void lx_accessible_class_init(LxAccessibleClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = lx_accessible_finalize;
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->get_name = lx_accessible_get_name;
  atk->get_description = lx_accessible_get_description;
  atk->get_n_children = lx_accessible_get_n_children;
  atk->ref_child = lx_accessible_ref_child;
  atk->get_index_in_parent = lx_accessible_get_index_in_parent;
  atk->ref_state_set = lx_accessible_ref_state_set;
  atk->get_attributes = lx_accessible_get_attributes;
}

static void lx_text_accessible_init(LxTextAccessible*) {}
static void lx_text_accessible_class_init(LxTextAccessibleClass*) {}
static void lx_list_accessible_init(LxListAccessible*) {}
static void lx_list_accessible_class_init(LxListAccessibleClass*) {}

// -- AtkComponent

static void lx_accessible_get_extents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                                      AtkCoordType coords) {
  Node* node = NodeOf(component);
  const Lx::Rect r = Lx::Current(node).rect;
  gint ox = 0, oy = 0;
  GtkWidget* area = node->tree && Lx::TreeAlive(node->tree) ? node->tree->Area() : nullptr;
  // Without a realized window there is no origin to add. In that case, and for other coordinate
  // types, the offset stays 0 and the rectangle is relative to the drawing area.
  if (area && gtk_widget_get_window(area)) {
    if (coords == ATK_XY_SCREEN) {
      gdk_window_get_origin(gtk_widget_get_window(area), &ox, &oy);
    } else if (coords == ATK_XY_WINDOW) {
      gtk_widget_translate_coordinates(area, gtk_widget_get_toplevel(area), 0, 0, &ox, &oy);
    }
  }
  *x = ox + r.x;
  *y = oy + r.y;
  *width = r.width;
  *height = r.height;
}

static gboolean lx_accessible_grab_focus(AtkComponent* component) {
  Node* node = NodeOf(component);
  const Lx::CControl* control = Lx::ControlOf(node);
  // Items can't take focus themselves; only a focusable control that is still in its window can.
  if (!control || node->item != -1 || !control->IsFocusable()) return FALSE;
  GtkWidget* area = node->tree->Area();
  gtk_widget_grab_focus(area);
  // gtk_widget_get_toplevel returns the topmost ancestor even when that isn't a window, hence the
  // type test before presenting it.
  if (GtkWidget* top = gtk_widget_get_toplevel(area); GTK_IS_WINDOW(top)) gtk_window_present(GTK_WINDOW(top));
  // GTK only knows the drawing area as a whole, so the focus inside it is set separately through
  // the owner.
  node->tree->Owner()->FocusControl(const_cast<Lx::CControl*>(control));
  return TRUE;
}

static void lx_accessible_component_init(AtkComponentIface* iface) {
  iface->get_extents = lx_accessible_get_extents;
  iface->grab_focus = lx_accessible_grab_focus;
}

// -- AtkAction

static gint lx_accessible_get_n_actions(AtkAction* action) {
  Node* node = NodeOf(action);
  if (!Lx::ControlOf(node)) return 0;
  return static_cast<gint>(Lx::Current(node).actions.size());
}

static gboolean lx_accessible_do_action(AtkAction* action, gint index) {
  Node* node = NodeOf(action);
  if (!Lx::ControlOf(node)) return FALSE;
  // Index and enabled state are checked against the control as it is now. TRUE means that the
  // action was queued; it runs later and is dropped if the control has gone by then.
  const Lx::AccessibleInfo info = Lx::Current(node);
  if (index < 0 || static_cast<size_t>(index) >= info.actions.size()) return FALSE;
  if (!info.Has(Lx::AccessibleState::Enabled)) return FALSE;
  g_idle_add(Lx::RunPendingAction, new Lx::PendingAction{node->tree, node->control, node->item,
                                                         info.actions[static_cast<size_t>(index)]});
  return TRUE;
}

static const gchar* lx_accessible_get_action_name(AtkAction* action, gint index) {
  Node* node = NodeOf(action);
  // Names come from the stored description, so they can still be read after the control has gone.
  // ActionName returns string literals, which need no freeing.
  if (index < 0 || static_cast<size_t>(index) >= node->info.actions.size()) return nullptr;
  return Lx::ActionName(node->info.actions[static_cast<size_t>(index)]);
}

static const gchar* lx_accessible_get_localized_name(AtkAction* action, gint index) {
  Node* node = NodeOf(action);
  if (index < 0 || static_cast<size_t>(index) >= node->info.actions.size()) return nullptr;
  return Lx::ActionLocalizedName(node->info.actions[static_cast<size_t>(index)]);
}

static const gchar* lx_accessible_get_action_description(AtkAction* action, gint index) {
  return lx_accessible_get_localized_name(action, index);
}

static void lx_accessible_action_init(AtkActionIface* iface) {
  iface->get_n_actions = lx_accessible_get_n_actions;
  iface->do_action = lx_accessible_do_action;
  iface->get_name = lx_accessible_get_action_name;
  iface->get_localized_name = lx_accessible_get_localized_name;
  iface->get_description = lx_accessible_get_action_description;
}

// -- AtkText (character offsets count UTF-8 characters)

static std::string TextOf(gpointer object) {
  Node* node = NodeOf(object);
  return node->item == -2 ? node->notice : Lx::CurrentText(node);
}

static gchar* lx_text_get_text(AtkText* text, gint start, gint end) {
  const std::string all = TextOf(text);
  const glong count = g_utf8_strlen(all.c_str(), static_cast<gssize>(all.size()));
  // A negative end stands for the end of the text, as ATK defines it. For "año" with start 1 and
  // end -1, count is 3 and the result is "ño".
  if (end < 0 || end > count) end = static_cast<gint>(count);
  if (start < 0) start = 0;
  // An empty or reversed range gives an allocated empty string, since the caller frees the result
  // in either case.
  if (start >= end) return g_strdup("");
  return g_utf8_substring(all.c_str(), start, end);
}

static gint lx_text_get_character_count(AtkText* text) {
  const std::string all = TextOf(text);
  return static_cast<gint>(g_utf8_strlen(all.c_str(), static_cast<gssize>(all.size())));
}

static gint lx_text_get_caret_offset(AtkText* text) {
  const Lx::CControl* control = Lx::ControlOf(NodeOf(text));
  // A negative caret from the control is reported as 0, and so is the caret of a control that has
  // gone.
  return control ? std::max(control->AccessibleCaret(), 0) : 0;
}

static gunichar lx_text_get_character_at_offset(AtkText* text, gint offset) {
  const std::string all = TextOf(text);
  const glong count = g_utf8_strlen(all.c_str(), static_cast<gssize>(all.size()));
  // An offset equal to the count lies after the last character and has none to return.
  if (offset < 0 || offset >= count) return 0;
  return g_utf8_get_char(g_utf8_offset_to_pointer(all.c_str(), offset));
}

// The piece of text around `offset`: a character, a word (letters between
// blanks), or a line.
static gchar* lx_text_get_string_at_offset(AtkText* text, gint offset, AtkTextGranularity granularity,
                                           gint* startOffset, gint* endOffset) {
  const std::string all = TextOf(text);
  std::vector<gunichar> chars;
  // Decoded into an array so that the searches below can step backwards and forwards by character
  // instead of by byte.
  for (const char* p = all.c_str(); *p; p = g_utf8_next_char(p)) chars.push_back(g_utf8_get_char(p));
  const gint count = static_cast<gint>(chars.size());
  // The offset may equal count, the position after the last character. The loops below therefore
  // test their bounds before they index chars.
  gint at = std::clamp(offset, 0, count);
  gint start = at, end = at;
  if (granularity == ATK_TEXT_GRANULARITY_CHAR) {
    end = std::min(at + 1, count);
  } else if (granularity == ATK_TEXT_GRANULARITY_WORD) {
    // A word takes the blanks after it along, so successive words join without gaps. In "uno dos",
    // offset 1 gives 0 to 4, "uno ", and offset 4 gives "dos". An offset on the blank itself
    // belongs to the word before it.
    auto blank = [&](gint i) { return g_unichar_isspace(chars[static_cast<size_t>(i)]); };
    while (start > 0 && !blank(start - 1)) --start;
    while (end < count && !blank(end)) ++end;
    while (end < count && blank(end)) ++end;
  } else {
    while (start > 0 && chars[static_cast<size_t>(start - 1)] != '\n') --start;
    while (end < count && chars[static_cast<size_t>(end)] != '\n') ++end;
    // The newline belongs to the line it ends: in "ab\ncd", offset 1 gives 0 to 3 and offset 3
    // gives 3 to 5. The end of one line is thus the start of the next.
    if (end < count) ++end;
  }
  *startOffset = start;
  *endOffset = end;
  return lx_text_get_text(text, start, end);
}

static gchar* lx_text_get_text_at_offset(AtkText* text, gint offset, AtkTextBoundary boundary, gint* start,
                                         gint* end) {
  // Maps the older boundary types onto granularities. Both word boundaries give the same word, and
  // whatever is neither character nor word, sentences included, is answered with the line.
  AtkTextGranularity g = ATK_TEXT_GRANULARITY_LINE;
  if (boundary == ATK_TEXT_BOUNDARY_CHAR) g = ATK_TEXT_GRANULARITY_CHAR;
  if (boundary == ATK_TEXT_BOUNDARY_WORD_START || boundary == ATK_TEXT_BOUNDARY_WORD_END)
    g = ATK_TEXT_GRANULARITY_WORD;
  return lx_text_get_string_at_offset(text, offset, g, start, end);
}

// The caret and the selection can't be driven from outside: this refuses, and the next two report
// that there is no selection.
static gboolean lx_text_set_caret_offset(AtkText*, gint) { return FALSE; }
static gint lx_text_get_n_selections(AtkText*) { return 0; }
static gchar* lx_text_get_selection(AtkText*, gint, gint* start, gint* end) {
  *start = *end = 0;
  return nullptr;
}

static void lx_text_get_character_extents(AtkText* text, gint, gint* x, gint* y, gint* width, gint* height,
                                          AtkCoordType coords) {
  // The offset is ignored: each character is given the rectangle of the whole control.
  lx_accessible_get_extents(ATK_COMPONENT(text), x, y, width, height, coords);
}

static void lx_text_accessible_text_init(AtkTextIface* iface) {
  iface->get_text = lx_text_get_text;
  iface->get_character_count = lx_text_get_character_count;
  iface->get_caret_offset = lx_text_get_caret_offset;
  iface->get_character_at_offset = lx_text_get_character_at_offset;
  iface->get_string_at_offset = lx_text_get_string_at_offset;
  iface->get_text_at_offset = lx_text_get_text_at_offset;
  iface->set_caret_offset = lx_text_set_caret_offset;
  iface->get_n_selections = lx_text_get_n_selections;
  iface->get_selection = lx_text_get_selection;
  iface->get_character_extents = lx_text_get_character_extents;
}

// -- AtkEditableText: a password entry takes text but never shows it back.

static void lx_editable_set_text_contents(AtkEditableText* text, const gchar* contents) {
  const Lx::CControl* control = Lx::ControlOf(NodeOf(text));
  if (control && contents) const_cast<Lx::CControl*>(control)->SetAccessibleText(contents);
}

static void lx_editable_insert_text(AtkEditableText* text, const gchar* string, gint length, gint* position) {
  Node* node = NodeOf(text);
  const Lx::CControl* control = Lx::ControlOf(node);
  // Inserting means reading the present text and writing it back changed, which is not done for a
  // password. A password can only be replaced as a whole, through lx_editable_set_text_contents.
  if (!control || !string || node->info.role == Lx::AccessibleRole::PasswordEntry) return;
  const std::string all = control->AccessibleText();
  const std::string piece =
      length < 0 ? std::string(string) : std::string(string, static_cast<size_t>(length));
  const glong count = g_utf8_strlen(all.c_str(), static_cast<gssize>(all.size()));
  const glong at = std::clamp<glong>(*position, 0, count);
  // Turns the character position into a byte offset for substr. In "año", position 2 is byte 3,
  // because ñ takes two bytes; inserting "x" there gives "añxo" and moves position to 3.
  const size_t byte = static_cast<size_t>(g_utf8_offset_to_pointer(all.c_str(), at) - all.c_str());
  // The caller's position moves past the inserted piece only if the control accepted the new text.
  if (const_cast<Lx::CControl*>(control)->SetAccessibleText(all.substr(0, byte) + piece + all.substr(byte)))
    *position = static_cast<gint>(at + g_utf8_strlen(piece.c_str(), static_cast<gssize>(piece.size())));
}

static void lx_editable_delete_text(AtkEditableText* text, gint start, gint end) {
  Node* node = NodeOf(text);
  const Lx::CControl* control = Lx::ControlOf(node);
  if (!control || node->info.role == Lx::AccessibleRole::PasswordEntry) return;
  const std::string all = control->AccessibleText();
  const glong count = g_utf8_strlen(all.c_str(), static_cast<gssize>(all.size()));
  if (end < 0 || end > count) end = static_cast<gint>(count);
  // Clamped against the corrected end, so a reversed range becomes an empty one and removes
  // nothing.
  start = std::clamp<gint>(start, 0, end);
  const char* base = all.c_str();
  // Both ends are converted from characters to bytes. Deleting 1 to 2 from "año" gives bytes 1 to
  // 3 and leaves "ao".
  const size_t a = static_cast<size_t>(g_utf8_offset_to_pointer(base, start) - base);
  const size_t b = static_cast<size_t>(g_utf8_offset_to_pointer(base, end) - base);
  const_cast<Lx::CControl*>(control)->SetAccessibleText(all.substr(0, a) + all.substr(b));
}

static void lx_text_accessible_editable_init(AtkEditableTextIface* iface) {
  iface->set_text_contents = lx_editable_set_text_contents;
  iface->insert_text = lx_editable_insert_text;
  iface->delete_text = lx_editable_delete_text;
}

// -- AtkSelection of lists and combo boxes

static gboolean lx_selection_add(AtkSelection* selection, gint index) {
  Node* node = NodeOf(selection);
  const Lx::CControl* control = Lx::ControlOf(node);
  if (!control || index < 0 || index >= control->AccessibleItemCount()) return FALSE;
  // Goes through the same idle queue as actions, because selecting may also start long work or
  // open a dialog. With an index set, RunPendingAction selects the item and doesn't look at
  // Activate.
  g_idle_add(Lx::RunPendingAction,
             new Lx::PendingAction{node->tree, node->control, index, Lx::AccessibleAction::Activate});
  return TRUE;
}

static gint lx_selection_count(AtkSelection* selection) {
  const Lx::CControl* control = Lx::ControlOf(NodeOf(selection));
  if (!control) return 0;
  gint n = 0;
  // Counted from the control itself, so it is right even before the item objects have been made.
  for (int32_t i = 0; i < control->AccessibleItemCount(); ++i)
    n += control->DescribeItem(i).Has(Lx::AccessibleState::Selected) ? 1 : 0;
  return n;
}

static gboolean lx_selection_is_child_selected(AtkSelection* selection, gint index) {
  const Lx::CControl* control = Lx::ControlOf(NodeOf(selection));
  return control && control->DescribeItem(index).Has(Lx::AccessibleState::Selected);
}

static AtkObject* lx_selection_ref(AtkSelection* selection, gint which) {
  Node* node = NodeOf(selection);
  const Lx::CControl* control = Lx::ControlOf(node);
  if (!control) return nullptr;
  // Called for its side effect: it makes the item objects if there are none yet. Its result isn't
  // needed.
  lx_accessible_get_n_children(ATK_OBJECT(selection));
  for (int32_t i = 0; i < control->AccessibleItemCount() && static_cast<size_t>(i) < node->items.size();
       ++i) {
    // Here which counts selected items, not rows, and goes down only on a selected one. With rows
    // 2 and 5 selected, which = 1 passes over row 2 and returns row 5.
    if (control->DescribeItem(i).Has(Lx::AccessibleState::Selected) && which-- == 0)
      return ATK_OBJECT(g_object_ref(node->items[static_cast<size_t>(i)]));
  }
  return nullptr;
}

static void lx_list_accessible_selection_init(AtkSelectionIface* iface) {
  iface->add_selection = lx_selection_add;
  iface->get_selection_count = lx_selection_count;
  iface->is_child_selected = lx_selection_is_child_selected;
  iface->ref_selection = lx_selection_ref;
}

// ---- the drawing area and its accessible ----------------------------------------------

G_DEFINE_TYPE(LxAreaAccessible, lx_area_accessible, GTK_TYPE_WIDGET_ACCESSIBLE)
G_DEFINE_TYPE(LxArea, lx_area, GTK_TYPE_DRAWING_AREA)

static Lx::CGtkAccessibleTree* TreeOfAccessible(AtkObject* object) {
  // GTK clears the widget when it is destroyed, and the tree clears its slot when it goes. Either
  // way this gives null, and the area then reports no children.
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
  return widget ? static_cast<Lx::CGtkAccessibleTree*>(g_object_get_data(G_OBJECT(widget), Lx::kTreeKey))
                : nullptr;
}

static gint lx_area_accessible_get_n_children(AtkObject* object) {
  Lx::CGtkAccessibleTree* tree = TreeOfAccessible(object);
  // The first such question activates the tree, so windows that nobody inspects never build these
  // objects.
  return tree ? tree->ChildCount() : 0;
}

static AtkObject* lx_area_accessible_ref_child(AtkObject* object, gint index) {
  Lx::CGtkAccessibleTree* tree = TreeOfAccessible(object);
  return tree ? tree->RefChild(index) : nullptr;
}

static void lx_area_accessible_initialize(AtkObject* object, gpointer data) {
  // The parent's initialize ties the object to its widget and runs first, so that the role set
  // afterwards stands.
  ATK_OBJECT_CLASS(lx_area_accessible_parent_class)->initialize(object, data);
  atk_object_set_role(object, ATK_ROLE_PANEL);
}

static void lx_area_accessible_init(LxAreaAccessible*) {}

static void lx_area_accessible_class_init(LxAreaAccessibleClass* klass) {
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->get_n_children = lx_area_accessible_get_n_children;
  atk->ref_child = lx_area_accessible_ref_child;
  atk->initialize = lx_area_accessible_initialize;
}

static void lx_area_init(LxArea*) {}

static void lx_area_class_init(LxAreaClass* klass) {
  // Makes GTK create an LxAreaAccessible when gtk_widget_get_accessible is called on such an area,
  // which is how queries reach the tree.
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), lx_area_accessible_get_type());
}

namespace Lx {

// The new widget has a floating reference, as GTK widgets do, which the container it is added to
// takes over.
GtkWidget* NewAccessibleDrawingArea() { return GTK_WIDGET(g_object_new(lx_area_get_type(), nullptr)); }

void SetAccessibleTree(GtkWidget* area, CGtkAccessibleTree* tree) {
  if (area) g_object_set_data(G_OBJECT(area), kTreeKey, tree);
}

CGtkAccessibleTree::CGtkAccessibleTree(CWindow* owner, GtkWidget* area) : owner_(owner), area_(area) {
  // Registered before the area can lead anyone here, since a tree missing from this list is
  // treated as destroyed.
  LiveTrees().push_back(this);
  SetAccessibleTree(area, this);
}

CGtkAccessibleTree::~CGtkAccessibleTree() {
  // Taken off the list first: from here on ControlOf returns null for all of this tree's nodes, so
  // listeners woken by the DEFUNCT signals below can't reach the window through it.
  std::erase(LiveTrees(), this);
  SetAccessibleTree(area_, nullptr);
  for (Entry& e : entries_) {
    Forget(e.object);
    g_object_unref(e.object);
  }
  entries_.clear();
  if (notification_) {
    // A client may still hold the notification, so its way back to this tree is cut before our
    // reference is released.
    NodeOf(notification_)->tree = nullptr;
    g_object_unref(notification_);
  }
}

AtkObject* CGtkAccessibleTree::AreaAccessible() const { return gtk_widget_get_accessible(area_); }

bool CGtkAccessibleTree::Contains(const CControl* control) const {
  if (!TreeAlive(const_cast<CGtkAccessibleTree*>(this)) || !owner_ || !control) return false;
  // Only compares addresses, so a control that has already been deleted can be asked about.
  const auto& children = owner_->Children();
  return std::find(children.begin(), children.end(), control) != children.end();
}

int32_t CGtkAccessibleTree::IndexOf(const AtkObject* object) const {
  if (!TreeAlive(const_cast<CGtkAccessibleTree*>(this))) return -1;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].object == object) return static_cast<int32_t>(i);
  }
  // The notification sits after all controls, which matches ChildCount and RefChild.
  if (object == notification_) return static_cast<int32_t>(entries_.size());
  return -1;
}

void CGtkAccessibleTree::Activate() {
  if (active_) return;
  // Set before anything is built: Refresh does nothing while it is false, and a listener that asks
  // for children in the meantime must not start a second activation.
  active_ = true;
  notification_ = NewAccessible(this, nullptr, -2, AreaAccessible());
  Refresh();
}

int32_t CGtkAccessibleTree::ChildCount() {
  Activate();
  // The extra one is the notification, which is a child even while it has no message.
  return static_cast<int32_t>(entries_.size()) + 1;
}

AtkObject* CGtkAccessibleTree::RefChild(int32_t index) {
  Activate();
  if (index >= 0 && static_cast<size_t>(index) < entries_.size())
    return ATK_OBJECT(g_object_ref(entries_[static_cast<size_t>(index)].object));
  // A negative index becomes a very large number in this cast, so it doesn't match and falls
  // through to null.
  if (static_cast<size_t>(index) == entries_.size() && notification_)
    return ATK_OBJECT(g_object_ref(notification_));
  return nullptr;
}

void CGtkAccessibleTree::Refresh() {
  if (!active_ || refreshing_ || !owner_) return;
  // Signals sent below can lead back into Refresh. A nested call returns at once, so entries_
  // isn't changed under the loops that are walking it.
  refreshing_ = true;
  AtkObject* area = AreaAccessible();
  const std::vector<CControl*> order = owner_->ReadingOrder();
  std::vector<Entry> next;
  for (const CControl* c : order) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [c](const Entry& e) { return e.control == c; });
    // Keeps the existing object for a control that stays, so clients' references remain valid. The
    // copies in next follow the reading order.
    if (it != entries_.end()) next.push_back(*it);
  }
  // Gone (removed or hidden) first, then the new ones at their places.
  for (int32_t i = static_cast<int32_t>(entries_.size()) - 1; i >= 0; --i) {
    const Entry& e = entries_[static_cast<size_t>(i)];
    if (std::find_if(next.begin(), next.end(), [&](const Entry& n) { return n.object == e.object; }) !=
        next.end())
      continue;
    // Signalled while the object is still alive. Going from the end down keeps the remaining
    // indexes correct for the listener.
    g_signal_emit_by_name(area, "children-changed::remove", i, e.object);
    Forget(e.object);
    g_object_unref(e.object);
  }
  entries_ = next;
  for (size_t i = 0; i < order.size(); ++i) {
    // At step i the entries before it already match the order. With A, B, C becoming A, D, C, B is
    // removed, A is passed over, D is inserted at 1 and C is then found at 2.
    if (i < entries_.size() && entries_[i].control == order[i]) continue;
    AtkObject* object = NewAccessible(this, order[i], -1, area);
    // Inserted before the signal, so that a listener asking for child i gets the new object. The
    // entry keeps the reference that NewAccessible returned.
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(i), Entry{order[i], object});
    g_signal_emit_by_name(area, "children-changed::add", static_cast<gint>(i), object);
  }
  // Runs once the list is complete, so changes of name, text or focus are told when all objects
  // are in place.
  for (Entry& e : entries_) Update(e.object);
  refreshing_ = false;
}

// Only heard once assistive technology has asked for the tree.
void CGtkAccessibleTree::Announce(const std::string& text) {
  if (!active_ || !notification_ || text.empty()) return;
  Node* node = NodeOf(notification_);
  // Turned off and on again around the change, so that the same message announced twice still
  // produces a fresh SHOWING event.
  atk_object_notify_state_change(notification_, ATK_STATE_SHOWING, FALSE);
  // Stored before the signals because both the name and the text of the notification are read from
  // here.
  node->notice = text;
  g_object_notify(G_OBJECT(notification_), "accessible-name");
  g_signal_emit_by_name(notification_, "text-changed::insert", 0,
                        static_cast<gint>(g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size()))));
  atk_object_notify_state_change(notification_, ATK_STATE_SHOWING, TRUE);
}

}  // namespace Lx
