#pragma once
// The Request every command that works from the pedal's state starts with. Each run of
// the program is a fresh process: the parameter addresses come from the header of the
// carried algorithm of the effect the pedal reports. Only the state request is sent:
// the values read are the pedal's own, so nothing is written back.
#include <optional>
#include <string>

#include "cli/catalogue.h"
#include "core/pedal_settings.h"
#include "core/state_readout.h"
#include "link/pedal_link.h"
#include "link/pedal_session.h"

namespace marrowen::cli {

struct Readout {
  PedalSettings settings;  // addressesKnown once the effect's algorithm is carried
  DeviceState state;
  std::optional<std::string> effect;  // the carried effect the pedal runs
};

struct ReadResult {
  std::optional<Readout> readout;
  CommandResult failure;  // why there is no readout
};

ReadResult readPedal(PedalSession& session, PedalLink& link, const Catalogue& catalogue);

// The text that refuses a command needing addresses the program does not have.
std::string unknownEffectText(const Readout& readout);

}  // namespace marrowen::cli
