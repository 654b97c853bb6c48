// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What must not outlive the process when it is stopped by SIGINT, SIGTERM or
// SIGHUP: the private temporary folder (it may hold a password file) and any
// partly written output. The handler only unlinks what was recorded here,
// with async-signal-safe calls, then lets the signal end the process with its
// usual status.
#include <string>

// Installs the handlers once, for each of the three signals whose action is
// still the default (an ignored SIGHUP under nohup stays ignored).
void InstallSignalCleanup();

// The folder whose entries and itself are removed on a signal; empty to forget it.
void SetSignalCleanupFolder(const std::string& folder);

// A file removed on a signal while it is registered. False when the path is
// too long or every slot is taken (the caller then has no protection, as before).
bool RegisterSignalCleanupPath(const std::string& path);
void UnregisterSignalCleanupPath(const std::string& path);

// Runs the cleanup now, as the handler would (for tests).
void RunSignalCleanupForTest();
