// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the start-up guide "Sellora.pdf" lies: installed, in share/sellora
// beside the program's bin/ folder; in the build tree, beside the program; or
// in the current directory. $SELLORA_DATADIR, when set, is the only folder
// looked in, so that tests choose the guide (or none) themselves.
#include <functional>
#include <string>

inline constexpr const char* kSampleName = "Sellora.pdf";
inline constexpr const char* kDataDirVariable = "SELLORA_DATADIR";

// The first candidate that `exists`, empty when none does. `overrideDir` is
// the value of $SELLORA_DATADIR (null when unset); `dataFromBin` the data
// folder relative to the program's folder ("../share/sellora").
std::string FindSampleDocument(const std::string& programDir, const char* overrideDir,
                               const std::string& dataFromBin,
                               const std::function<bool(const std::string&)>& exists);

// The guide for this process, empty when there is none.
std::string SampleDocumentPath();
