// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Field values from a JSON object, as `--campos-desde` reads them:
// {"Nombre": "Ana Pérez", "Acepto": true, "Idiomas": ["es", "en"], "Edad": 42}.
// Strings are taken as they are, true and false as "sí" and "no", numbers as
// written, null as empty, arrays of strings as several choices. Outside
// data: never throws.
#include <string>
#include <string_view>
#include <vector>

#include "pdf/form/field_values.h"

bool ParseFieldValuesJson(std::string_view text, std::vector<FieldValue>& values, std::string& error);
// "NOMBRE=VALOR" (the first "=" divides; the value may be empty).
bool ParseFieldAssignment(std::string_view text, FieldValue& value);
