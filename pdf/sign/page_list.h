// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's list of pages for the stamp, checked before anything is signed:
// a list that names no page, or a page the document lacks, is a mistake to
// show, never a reason to sign invisibly.
#include <cstddef>
#include <string>
#include <string_view>

// Empty when `text` is a list of 1-based pages and ranges ("1, 3, 5-8"), each
// page within 1..pageCount; otherwise the sentence that tells the user what is
// wrong: "La página 999 no existe: el documento tiene 300 páginas." for any
// page past the end (however long the number), "La página 0 no existe…",
// or "Escriba páginas como 1, 3, 5-8." for what is no list.
std::string PageListProblem(std::string_view text, size_t pageCount);
