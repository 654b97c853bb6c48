// SPDX-License-Identifier: GPL-3.0-or-later
#include "card/dnie_identify.h"

#include <algorithm>

#include "card/apdu.h"

namespace {

// Settles the generation from the ATR where a row allows it, and otherwise by probing with SELECT.
// A contactless match, or a contact match whose row needs no probe, sends no command at all. An
// empty ATR matches no row and goes straight to the probes. RunSelectStep then walks the paths of
// the row that was found, one step per call.
bool AtrMatches(const Bytes& atr, const Bytes& known, bool isPrefix) {
  if (known.empty()) return false;
  if (!isPrefix) return atr == known;
  return atr.size() >= known.size() && std::equal(known.begin(), known.end(), atr.begin());
}

bool Probe(CardChannel& channel, const ProbeStep& probe) {
  return SelectByName(channel, probe.aid, probe.p2s);
}

}  // namespace

DnieGeneration IdentifyDnie(CardChannel& channel, ReaderKind kind, const Bytes& atr) {
  const bool contactless = kind == ReaderKind::Contactless;
  for (const DnieProfile& profile : DnieProfiles()) {
    if (contactless && AtrMatches(atr, profile.contactlessAtr, profile.contactlessAtrIsPrefix)) {
      return profile.generation;
    }
    if (!contactless && AtrMatches(atr, profile.contactAtr, false) &&
        (!profile.contactAtrNeedsProbe || Probe(channel, profile.contactProbe))) {
      return profile.generation;
    }
  }
  for (DnieGeneration generation : DnieProbeOrder(kind)) {
    const DnieProfile* profile = FindDnieProfile(generation);
    if (profile != nullptr &&
        Probe(channel, contactless ? profile->contactlessProbe : profile->contactProbe)) {
      return generation;
    }
  }
  return DnieGeneration::Unidentified;
}

bool RunSelectStep(CardChannel& channel, const SelectStep& step) {
  // A refused first SELECT is not final: the same name is tried again over the whole P2 list. An
  // empty list skips the early try, because front() needs an element.
  if (step.form == SelectStep::Form::OnceThenList && !step.p2s.empty() &&
      SelectOnce(channel, step.p1, step.p2s.front(), step.id, true)) {
    return true;
  }
  return SelectWithP1(channel, step.p1, step.id, step.p2s);
}
