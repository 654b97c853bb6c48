// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small form written by hand: a text field under a parent ("datos.nombre"),
// a comb field (dni, 9 cells), a radio group (sexo: M, F), a checkbox
// (acepto), a read-only text (expediente), a list (provincia) whose third
// option exports "VLC" and shows "Valencia", and a multi-line text (notas).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "pdf/sign/stamp.h"  // PageBox

namespace handform {

// The form on one A4 page, classic cross-reference; `extraCatalog` goes into
// the catalog (e.g. a /Perms), `extraObjects` are further "N 0 obj" bodies,
// `extraFields` references that open the form's /Fields.
Bytes Make(const std::string& extraCatalog = "",
           const std::vector<std::pair<int64_t, std::string>>& extraObjects = {},
           const std::string& extraFields = "");

// Where each field's widget is, in user space.
inline constexpr PageBox kNombre{100, 700, 320, 720};
inline constexpr PageBox kDni{100, 660, 280, 680};
inline constexpr PageBox kSexoM{100, 620, 112, 632};
inline constexpr PageBox kSexoF{140, 620, 152, 632};
inline constexpr PageBox kAcepto{100, 580, 112, 592};
inline constexpr PageBox kProvincia{100, 480, 250, 540};
inline constexpr PageBox kNotas{300, 480, 500, 560};

}  // namespace handform
