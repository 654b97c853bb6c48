// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The card's place in sellora-cli: "lectores", "certificados" and the
// "firmar --lector" signer.
#include "app/cli/cli.h"

extern const CliCommand kLectoresCommand;
extern const CliCommand kCertificadosCommand;
extern const CliSignerKind kCardSignerKind;
