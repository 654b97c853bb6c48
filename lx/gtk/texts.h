// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the GTK backend tells the user, in one place.
namespace lx_gtk_text {

// Buttons of the native file chooser (the underscore marks the mnemonic).
inline constexpr const char* kOpenButton = "_Abrir";
inline constexpr const char* kSaveButton = "_Guardar";
inline constexpr const char* kCancelButton = "_Cancelar";
inline constexpr const char* kNoChooser = "No se pudo crear el diálogo de ficheros.";
inline constexpr const char* kNoPath = "No se pudo obtener la ruta del fichero.";

// The actions controls offer to assistive technology, as it names them.
inline constexpr const char* kActionPress = "pulsar";
inline constexpr const char* kActionActivate = "activar";
inline constexpr const char* kActionOpen = "abrir o cerrar la lista";

}  // namespace lx_gtk_text
