// The open-file dialog on GTK's native file chooser.
#include <gtk/gtk.h>

#include "lx/file_dialog.h"

namespace Lx {
namespace {

constexpr const char* kDefaultTitle = "Abrir archivo";
constexpr const char* kNoChooser = "No se pudo crear el dialogo de archivos (GTK).";
constexpr const char* kNoPath = "No se pudo obtener la ruta del archivo.";

// An open chooser refuses gtk_file_chooser_set_current_name (it is for
// saving, and GTK logs a critical warning): the name is proposed by
// selecting the file in its folder, when it exists.
void SetInitialPath(GtkFileChooser* chooser, const std::string& path) {
    if (path.empty()) return;
    gchar* dir = g_path_get_dirname(path.c_str());
    gtk_file_chooser_set_current_folder(chooser, dir);
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) gtk_file_chooser_select_filename(chooser, path.c_str());
    g_free(dir);
}

void AddFilters(GtkFileChooser* chooser, const std::string& filterText) {
    const std::vector<std::string> exts = FilterExtensions(filterText);
    if (!exts.empty()) {
        GtkFileFilter* f = gtk_file_filter_new();
        gtk_file_filter_set_name(f, FilterName(exts).c_str());
        for (const std::string& e : exts) gtk_file_filter_add_pattern(f, ("*." + e).c_str());
        gtk_file_chooser_add_filter(chooser, f);  // the chooser takes the reference
    }
    GtkFileFilter* all = gtk_file_filter_new();
    gtk_file_filter_set_name(all, "Todos los archivos");
    gtk_file_filter_add_pattern(all, "*");
    gtk_file_chooser_add_filter(chooser, all);
}

}  // namespace

int32_t ShowOpenFileDialog(FileDialogRequest& request) {
    request.resultPath.clear();
    request.error.clear();
    const std::string title = request.title.empty() ? kDefaultTitle : request.title;
    GtkFileChooserNative* native = gtk_file_chooser_native_new(
        title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Abrir", "_Cancelar");
    if (!native) {
        request.error = kNoChooser;
        return kFileNotChosen;
    }
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    SetInitialPath(chooser, request.initialPath);
    AddFilters(chooser, request.filter);
    int32_t result = kFileNotChosen;
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(native)) == GTK_RESPONSE_ACCEPT) {
        gchar* path = gtk_file_chooser_get_filename(chooser);
        if (path) {
            request.resultPath = path;
            result = kFileChosen;
            g_free(path);
        } else {
            request.error = kNoPath;
        }
    }
    g_object_unref(native);
    return result;
}

}  // namespace Lx
