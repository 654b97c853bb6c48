// The open-file dialog on GTK's native file chooser.
#include <gtk/gtk.h>

#include "lx/file_dialog.h"

namespace Lx {
namespace {

constexpr const char* kDefaultTitle = "Abrir archivo";
constexpr const char* kNoChooser = "No se pudo crear el dialogo de archivos (GTK).";
constexpr const char* kNoPath = "No se pudo obtener la ruta del archivo.";

void SetInitialPath(GtkFileChooser* chooser, const std::string& path) {
    if (path.empty()) return;
    gchar* dir = g_path_get_dirname(path.c_str());
    gchar* base = g_path_get_basename(path.c_str());
    gtk_file_chooser_set_current_folder(chooser, dir);
    gtk_file_chooser_set_current_name(chooser, base);
    g_free(dir);
    g_free(base);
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
