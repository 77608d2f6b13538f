#include "cli/pedal_reading.h"

namespace marrowen::cli {

namespace {
// No value at all came back: an application always answers with values, a bootloader
// (after an upgrade that was stopped or did not finish) does not.
constexpr char kMayWaitInBootloader[] =
    " The pedal may be waiting in its bootloader, for example after a firmware upgrade that was stopped or did "
    "not finish: marrowen restart starts the firmware it holds, marrowen flash Firmware_6 writes it again. If "
    "not, check the USB cable and that the pedal is switched on.";
}  // namespace

ReadResult readPedal(PedalSession& session, PedalLink& link, const Catalogue& catalogue) {
  // Decoding the assignments needs addresses before the reply names the effect: those of
  // the first carried effect serve, and are not marked known, so nothing is written back.
  PedalSettings probe;
  if (!catalogue.effects().empty())
    if (const auto image = Catalogue::imageOf(catalogue.effects().front()))
      assignParameterAddresses(probe.parameters, *image);
  StateResult result = session.requestState(probe);
  if (result.unanswered) result.message += kMayWaitInBootloader;
  if (!result.state) return {std::nullopt, result};

  Readout readout;
  readout.effect = catalogue.effectOfNumber(versionNumber(result.state->versions.effectNumberText));
  if (readout.effect)
    if (const auto image = Catalogue::imageOf(*readout.effect)) takeAddresses(readout.settings, *image);
  // The same reply, decoded against the addresses of the effect the pedal runs.
  ReadoutResult decoded = decodeDeviceState(link.lastEntries(), readout.settings.parameters);
  if (!decoded.state) return {std::nullopt, {Outcome::BadReply, decoded.error}};
  readout.state = std::move(*decoded.state);
  applyReadout(readout.settings, readout.state);  // its writes would repeat the values read: not sent
  return {std::move(readout), {}};
}

std::string unknownEffectText(const Readout& readout) {
  return "The pedal runs effect " + readout.state.versions.effectNumberText +
         ", whose algorithm this program does not carry, so its parameter addresses are unknown; upload a "
         "carried effect first (marrowen upload).";
}

}  // namespace marrowen::cli
