// SPDX-License-Identifier: GPL-3.0-or-later
// The open-file and save-file dialogs on GTK's native file chooser.
#include <gtk/gtk.h>

#include "lx/file_dialog.h"
#include "lx/gtk/platform.h"
#include "lx/gtk/texts.h"
#include "lx/texts.h"

namespace Lx {
namespace {

// An open chooser refuses gtk_file_chooser_set_current_name (it is for
// saving, and GTK logs a critical warning): the name is proposed by
// selecting the file in its folder, when it exists.
void SetInitialPath(GtkFileChooser* chooser, const std::string& path) {
  if (path.empty()) return;
  gchar* dir = g_path_get_dirname(path.c_str());
  gtk_file_chooser_set_current_folder(chooser, dir);
  if (g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR))
    gtk_file_chooser_select_filename(chooser, path.c_str());
  g_free(dir);
}

void AddFilters(GtkFileChooser* chooser, const std::string& filterText) {
  const std::vector<std::string> exts = FilterExtensions(filterText);
  if (!exts.empty()) {
    GtkFileFilter* f = gtk_file_filter_new();
    gtk_file_filter_set_name(f, FilterName(exts).c_str());
    // "*.pdf" also shows ESCANEO.PDF.
    for (const std::string& e : exts) gtk_file_filter_add_pattern(f, CaseInsensitivePattern(e).c_str());
    gtk_file_chooser_add_filter(chooser, f);  // the chooser takes the reference
  }
  GtkFileFilter* all = gtk_file_filter_new();
  gtk_file_filter_set_name(all, lx_text::kAllFiles);
  gtk_file_filter_add_pattern(all, "*");
  gtk_file_chooser_add_filter(chooser, all);
}

// Runs the chooser; its result is a local file path or nothing.
int32_t RunChooser(FileDialogRequest& request, bool save) {
  request.resultPath.clear();
  request.error.clear();
  const std::string title = !request.title.empty() ? request.title
                            : save                 ? lx_text::kSaveTitle
                                                   : lx_text::kOpenTitle;
  GtkFileChooserNative* native = gtk_file_chooser_native_new(
      title.c_str(), nullptr, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
      save ? lx_gtk_text::kSaveButton : lx_gtk_text::kOpenButton, lx_gtk_text::kCancelButton);
  if (!native) {
    request.error = lx_gtk_text::kNoChooser;
    return kFileNotChosen;
  }
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  if (save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!request.initialPath.empty()) {
      gchar* dir = g_path_get_dirname(request.initialPath.c_str());
      gchar* name = g_path_get_basename(request.initialPath.c_str());
      if (g_file_test(dir, G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, dir);
      gtk_file_chooser_set_current_name(chooser, name);
      g_free(name);
      g_free(dir);
    }
  } else {
    SetInitialPath(chooser, request.initialPath);
  }
  AddFilters(chooser, request.filter);
  int32_t result = kFileNotChosen;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(native)) == GTK_RESPONSE_ACCEPT) {
    gchar* path = gtk_file_chooser_get_filename(chooser);
    if (path) {
      request.resultPath = path;
      result = kFileChosen;
      g_free(path);
    } else {
      request.error = lx_gtk_text::kNoPath;
    }
  }
  g_object_unref(native);
  // The caller often goes on with long work before the loop runs again:
  // until the display has taken the chooser away, clicks meant for the
  // window below still land on the chooser and are lost.
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_sync(display);
  return result;
}

}  // namespace

int32_t Gtk::ShowOpenFileDialog(FileDialogRequest& request) { return RunChooser(request, false); }

int32_t Gtk::ShowSaveFileDialog(FileDialogRequest& request) { return RunChooser(request, true); }

}  // namespace Lx
