// The only place that names the GTK classes.
#include "lx/backend.h"
#include "lx/gtk/gtk_app.h"
#include "lx/gtk/gtk_window_impl.h"

namespace Lx {

CAppBackend* CreateAppBackend() { return new CGtkApp(); }
CWindowImpl* CreateWindowImpl() { return new CGtkWindowImpl(); }

}  // namespace Lx
