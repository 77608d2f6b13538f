// The commands that talk to one pedal through its session, as the editor's windows do.
#include <QFile>
#include <QFileInfo>

#include "cli/argument_names.h"
#include "cli/command_run.h"
#include "cli/hex_dump.h"
#include "cli/pedal_reading.h"
#include "cli/preset_library_commands.h"
#include "cli/state_report.h"
#include "core/algorithm_catalogue.h"
#include "core/panel_rules.h"
#include "core/pedal_messages.h"
#include "core/preset_file.h"
#include "core/reply_decoder.h"
#include "files/read_regular_file.h"
#include "files/whole_file_writer.h"

namespace marrowen::cli {

namespace {

// The default time allowed for the pedal's answer to an algorithm upload, in milliseconds.
// --timeout replaces it.
constexpr int kUploadAnswerLimitMs = 20000;
constexpr std::string_view kAskUploadAlgorithm = "Upload the selected algorithm?";

// The question the console asks before an EEPROM erase, in its words.
std::string eraseEepromQuestion(std::uint16_t start, std::uint16_t end) {
  // For example, 0 and 511 give "Erase the pedal's EEPROM from address 0 to 511? ...".
  return "Erase the pedal's EEPROM from address " + std::to_string(start) + " to " + std::to_string(end) +
         "? What it holds there is lost.";
}

std::string text(const QString& s) { return s.toStdString(); }

// Presets are read as the editor reads them: a small regular file only, so a FIFO or a
// device can neither block nor feed the program without end.
std::string presetFileProblem(const QString& path, Prepared& prepared) {
  QString error;
  ReadFailure failure = ReadFailure::None;
  const std::optional<QByteArray> data = readRegularFile(path, kPresetFileCap, &error, &failure);
  // A file that cannot be read is a usage error carrying the reader's reason. Anything else read
  // that is not a preset sets fileRefused, so the command exits 1 instead.
  if (!data && failure == ReadFailure::Unreadable) return "Error loading file \"" + text(path) + "\": " + text(error);
  if (!data || !isPresetFile(std::string_view(data->constData(), std::size_t(data->size())))) {
    prepared.fileRefused = true;
    return "Error loading file \"" + text(path) + "\": not a preset file; nothing was sent to the pedal.";
  }
  // The bytes are kept for runPreset, which does not read the file again.
  prepared.fileBytes = data->toStdString();
  return {};
}

// A save target that exists must be a regular file (also behind a link); checked before
// the pedal is asked, and again by the writer.
std::string presetTargetProblem(const QString& path, Prepared& prepared) {
  const QFileInfo info(path);
  if (info.isDir()) return "\"" + text(path) + "\" is a folder; name a file to save to";
  // isSymLink also catches a link whose target is missing. A link to a regular file passes through
  // isFile.
  if ((info.exists() || info.isSymLink()) && !info.isFile()) {
    prepared.fileRefused = true;
    return "Could not save the preset: \"" + text(path) + "\" is not a regular file. Nothing was written.";
  }
  return {};
}

std::optional<std::pair<std::uint16_t, std::uint16_t>> eepromRange(const Invocation& inv, std::string* refusal) {
  // Without --start or --end the whole EEPROM is meant, from 0 to kEepromLastAddress.
  // eepromRangeOf checks both, and its refusal is handed back only when asked for.
  const QString start = inv.start.isEmpty() ? QStringLiteral("0") : inv.start;
  const QString end = inv.end.isEmpty() ? QString::number(kEepromLastAddress) : inv.end;
  const EepromRange range = eepromRangeOf(text(start), text(end));
  if (refusal) *refusal = range.refusal;
  return range.range;
}

std::string effectArgument(const Invocation& inv, const Catalogue& catalogue) {
  // With no argument this is the first carried effect. An unknown name gives an empty string,
  // which checkUpload refuses.
  if (inv.arguments.isEmpty()) return catalogue.effects().empty() ? std::string() : catalogue.effects().front();
  const std::optional<int> index = indexOfName(text(inv.arguments[0]), catalogue.effects());
  return index ? catalogue.effects()[static_cast<std::size_t>(*index)] : std::string();
}

std::string effectNames(const Catalogue& catalogue) {
  std::string names;
  // For example, effects A and B give "\"A\", \"B\"".
  for (const std::string& e : catalogue.effects()) names += (names.empty() ? "\"" : ", \"") + e + "\"";
  return names;
}

// The Request a command starts from; prints why there is none.
std::optional<Readout> request(CommandRun& run, bool needAddresses) {
  // Reads the pedal's whole state. A failed read is printed through finish as "Request failed:
  // ..." and gives no readout.
  ReadResult read = readPedal(run.session(), run.rig->link(), run.catalogue);
  if (!read.readout) {
    finish(run, read.failure, "Request");
    return std::nullopt;
  }
  // Commands that write parameters need the addresses of the loaded effect. Without them the
  // command stops before anything is sent.
  if (needAddresses && !read.readout->settings.addressesKnown) {
    run.terminal.error(unknownEffectText(*read.readout));
    return std::nullopt;
  }
  return std::move(read.readout);
}

}  // namespace

std::string checkSet(const Invocation& inv, const Catalogue&, Prepared&) {
  const auto arg = [&](int i) { return text(inv.arguments.value(i)); };
  bool known = false;
  // `known` is set when the name is one the panel shows but this command cannot set, which picks
  // the message below.
  const std::optional<SettableParameter> p = settableParameter(arg(0), &known);
  if (!p)
    return known ? "\"" + arg(0) + "\" is shown on the panel but set on the pedal itself; set takes " +
                       settableParameterNames()
                 : "There is no parameter \"" + arg(0) + "\"; set takes " + settableParameterNames();
  if (p->kind == SetKind::Level && !levelOf(arg(1))) return "A level is a whole number from 0 to 1023, not \"" + arg(1) + "\"";
  if (p->kind == SetKind::PitchStep && !pitchStepOf(arg(1)))
    return "A pitch step is a whole number from -12 to +12, not \"" + arg(1) + "\"";
  if (p->kind == SetKind::NoteCut && !switchOf(arg(1))) return "A note cut is on or off, not \"" + arg(1) + "\"";
  return {};
}

std::string checkAssign(const Invocation& inv, const Catalogue&, Prepared&) {
  const auto arg = [&](int i) { return text(inv.arguments.value(i)); };
  // An odd count is refused first, so the loop always reads a full pair.
  if (inv.arguments.size() % 2 != 0) return "assign takes pairs of SLOT and ITEM, for example: marrowen assign 1 input-level";
  for (int i = 0; i + 1 < inv.arguments.size(); i += 2) {
    const std::optional<ControlSlot> slot = slotOf(arg(i));
    if (!slot) return "There is no control slot \"" + arg(i) + "\"; slots are 1, 2, 3, 4 and remote";
    if (!slotItemOf(*slot, arg(i + 1)))
      return std::string(slotName(*slot)) + " takes none or " + slotItemNames(*slot) + ", not \"" + arg(i + 1) + "\"";
  }
  return {};
}

std::string checkFootswitch(const Invocation& inv, const Catalogue&, Prepared&) {
  if (inv.shortPress.isEmpty() && inv.longPress.isEmpty())
    return "Name at least one press: --short ACTION or --long ACTION (bypass or change-preset)";
  // Both presses go through the same parser, and a press left empty is not checked.
  for (const QString& action : {inv.shortPress, inv.longPress})
    if (!action.isEmpty() && !changePresetOf(text(action)))
      return "A footswitch press does bypass or change-preset, not \"" + text(action) + "\"";
  return {};
}

std::string checkTuning(const Invocation& inv, const Catalogue&, Prepared&) {
  const std::string tuning = text(inv.arguments.value(0));
  if (!tuningOf(tuning)) return "There is no tuning \"" + tuning + "\"; tunings are " + tuningNames();
  if (!inv.pitch.isEmpty() && !pitchVariationOf(text(inv.pitch)))
    return "The pitch variation is a whole number from -5 to +3, not \"" + text(inv.pitch) + "\"";
  return {};
}

std::string checkMidi(const Invocation& inv, const Catalogue&, Prepared&) {
  const std::string channel = text(inv.arguments.value(0));
  if (!midiItemOf(channel)) return "The MIDI channel is omni or 1 to 16, not \"" + channel + "\"";
  return {};
}

std::string checkUpload(const Invocation& inv, const Catalogue& catalogue, Prepared&) {
  if (effectArgument(inv, catalogue).empty())
    return "There is no carried effect \"" + text(inv.arguments.value(0)) + "\"; effects are " + effectNames(catalogue);
  return {};
}

std::string checkPreset(const Invocation& inv, const Catalogue&, Prepared& prepared) {
  const std::string action = text(inv.arguments.value(0));
  // list and diff go to the preset library's checks, which may also fill `prepared`.
  if (action == "list" || action == "diff") return checkLibraryArguments(inv, prepared);
  if (action != "save" && action != "load") return "preset takes save, load, list or diff, not \"" + action + "\"";
  // save and load take exactly one file, so runPreset can read arguments[1].
  if (inv.arguments.size() != 2) return "preset " + action + " takes one FILE";
  if (action == "save") return presetTargetProblem(inv.arguments[1], prepared);
  return presetFileProblem(inv.arguments[1], prepared);
}

std::string checkEeprom(const Invocation& inv, const Catalogue&, Prepared&) {
  const std::string action = text(inv.arguments.value(0));
  if (action != "read" && action != "erase") return "eeprom takes read or erase, not \"" + action + "\"";
  std::string refusal;
  if (!eepromRange(inv, &refusal)) return refusal;
  // Only the strings "50" and "51" pass. Left empty, runEeprom uses 50.
  if (!inv.i2c.isEmpty() && inv.i2c != QStringLiteral("50") && inv.i2c != QStringLiteral("51"))
    return "The EEPROM's I2C address is 50 or 51, not \"" + text(inv.i2c) + "\"";
  return {};
}

std::string checkRaw(const Invocation& inv, const Catalogue&, Prepared&) {
  // The same rule as the message builder's, told field by field.
  const std::string address = text(inv.arguments.value(0)), data = text(inv.arguments.value(1));
  // The arguments are accepted exactly when the message builds. If it does not, the field-by-field
  // problem is given, or the general refusal when no field is named.
  if (buildRawSendMessage(address, data)) return {};
  const std::string problem = rawSendProblem(address, data);
  return problem.empty() ? std::string(kRawSendRefusal) : problem;
}

// Maps a CommandResult to an exit code. Success gives 0. Cancelled with a question left unanswered
// gives a usage error (exit 2) with --yes advice. Cancelled by a No, or any other failure, gives 1
// with its text.
int finish(CommandRun& run, const CommandResult& result, std::string_view what) {
  if (result.ok()) return kExitOk;
  if (result.outcome == Outcome::Cancelled) {
    if (!run.unanswered.empty()) {
      run.terminal.error(std::string(what) + " was not sent: \"" + run.unanswered +
                         "\" needs an answer and standard input is no terminal to ask on; add --yes to answer Yes.");
      return kExitUsage;
    }
    run.terminal.error(std::string(what) + " was not sent: the answer was No.");
    return kExitFailed;
  }
  run.terminal.error(std::string(what) + " failed: " + result.message);
  return kExitFailed;
}

int runState(CommandRun& run) {
  const std::optional<Readout> r = request(run, false);
  if (!r) return kExitFailed;
  // The upgrade message goes to the error stream, so it never mixes into JSON printed on standard
  // output.
  run.terminal.print(run.invocation.json ? stateJson(*r) : stateTable(*r));
  if (r->state.versions.upgradeMessage) run.terminal.error(*r->state.versions.upgradeMessage);
  return kExitOk;
}

int runSet(CommandRun& run) {
  const std::string name = text(run.invocation.arguments[0]);
  const std::string value = text(run.invocation.arguments[1]);
  // checkSet has already accepted the name and the value, so these lookups and the ones below are
  // not tested again.
  const SettableParameter p = *settableParameter(name);
  std::optional<Readout> r = request(run, true);
  if (!r) return kExitFailed;
  EditOutcome outcome;
  // Each kind edits the readout's settings. The outcome may carry a write, a refusal, or a message
  // about a value that went out changed.
  switch (p.kind) {
    case SetKind::Level: outcome = turnDial(r->settings, p.parameter, *levelOf(value)); break;
    case SetKind::PitchStep: outcome = choosePitchStep(r->settings, *pitchStepOf(value)); break;
    case SetKind::NoteCut: outcome = setNoteCut(r->settings, p.parameter, *switchOf(value)); break;
  }
  const std::string parameter(kParameterBlockOrder[static_cast<std::size_t>(p.parameter)]);
  // A refused edit sends nothing: the parameter is held by a control slot.
  if (outcome.refused) {
    run.terminal.error(outcome.message + ": " + parameter +
                       " is held by a control of the pedal; free it first (marrowen assign SLOT none).");
    return kExitFailed;
  }
  // The write is sent only when the edit produced one. The value printed is then read from the
  // edited settings.
  if (outcome.write)
    if (const CommandResult w = run.session().writeParameter(*outcome.write); !w) return finish(run, w, "The change");
  const std::string shown = shownValue(p.parameter, r->settings.value(p.parameter));
  // The write has gone out, but the message means the value sent differs from the one asked for,
  // so the command still fails.
  if (!outcome.message.empty()) {
    // A note cut without a tuning goes out as off.
    run.terminal.error(outcome.message + ": " + parameter + " was set to " + shown +
                       "; choose a tuning first (marrowen tuning TUNING).");
    return kExitFailed;
  }
  run.terminal.print(parameter + ": " + shown);
  return kExitOk;
}

int runAssign(CommandRun& run) {
  std::optional<Readout> r = request(run, true);
  if (!r) return kExitFailed;
  const QStringList& args = run.invocation.arguments;
  for (int i = 0; i + 1 < args.size(); i += 2) {
    const ControlSlot slot = *slotOf(text(args[i]));
    const EditOutcome outcome = chooseSlotItem(r->settings, slot, *slotItemOf(slot, text(args[i + 1])));
    // A message on any pair stops the command before the single assign message is sent.
    if (!outcome.message.empty()) {
      run.terminal.error(outcome.message + " (" + std::string(slotName(slot)) +
                         "); the assignments were not sent. Choose one first: marrowen tuning TUNING.");
      return kExitFailed;
    }
  }
  // All pairs go to the pedal in one message. run.confirm may ask first, and a No or an unanswered
  // question ends in finish.
  const int code = finish(run, run.session().assign(r->settings, run.confirm), "The assign message");
  if (code != kExitOk) return code;
  // Every slot is printed after success, including the slots left unchanged.
  for (int slot = 0; slot < kControlCount; ++slot) {
    const auto s = static_cast<ControlSlot>(slot);
    run.terminal.print(std::string(slotName(s)) + ": " +
                       std::string(slotItemName(s, r->settings.slotItems[static_cast<std::size_t>(slot)])));
  }
  return kExitOk;
}

int runFootswitch(CommandRun& run) {
  const Invocation& inv = run.invocation;
  // When both presses are named the pedal is not read and these default settings are sent.
  // Otherwise the readout fills them first.
  PedalSettings settings;
  // A press that is not named keeps what the pedal reports.
  if (inv.shortPress.isEmpty() || inv.longPress.isEmpty()) {
    std::optional<Readout> r = request(run, false);
    if (!r) return kExitFailed;
    settings = std::move(r->settings);
  }
  if (!inv.shortPress.isEmpty()) settings.footswitch.shortPressChangePreset = *changePresetOf(text(inv.shortPress));
  // The long press stores the opposite sense: bypass sets longPressBypass, and change-preset
  // clears it.
  if (!inv.longPress.isEmpty()) settings.footswitch.longPressBypass = !*changePresetOf(text(inv.longPress));
  const int code = finish(run, run.session().setFootswitch(settings), "The footswitch message");
  if (code == kExitOk)
    run.terminal.print(std::string("Footswitch: short press ") +
                       (settings.footswitch.shortPressChangePreset ? "Change Preset" : "Bypass") +
                       ", long press " + (settings.footswitch.longPressBypass ? "Bypass" : "Change Preset"));
  return code;
}

int runTuning(CommandRun& run) {
  PedalSettings settings;
  chooseTuning(settings, *tuningOf(text(run.invocation.arguments[0])));
  // An empty --pitch means a variation of "0".
  const std::string variation = run.invocation.pitch.isEmpty() ? "0" : *pitchVariationOf(text(run.invocation.pitch));
  // choosePitchVariation may return a line, and that line goes to the log.
  if (const auto line = choosePitchVariation(settings, variation)) run.rig->host().log(*line, true);
  const int code = finish(run, run.session().setTuning(settings, run.confirm), "The tuning message");
  if (code == kExitOk)
    run.terminal.print("Tuning: " + std::string(kTuningItems[settings.tuning]) + ", pitch variation " + variation);
  return code;
}

int runMidi(CommandRun& run) {
  const std::string item = *midiItemOf(text(run.invocation.arguments[0]));
  const int code = finish(run, run.session().setMidiChannel(item), "The MIDI channel message");
  if (code == kExitOk) run.terminal.print("MIDI channel: " + item);
  return code;
}

int runStore(CommandRun& run) {
  std::optional<Readout> r = request(run, false);
  if (!r) return kExitFailed;
  const int code = finish(run, run.session().storeSettings(r->settings, run.confirm), "The store settings message");
  if (code == kExitOk) run.terminal.print("Settings stored on the pedal");
  return code;
}

int runUpload(CommandRun& run) {
  const std::string effect = effectArgument(run.invocation, run.catalogue);
  // Starts as Cancelled, so a No to the question reaches finish as "the answer was No", or as the
  // unanswered-question error.
  CommandResult result{Outcome::Cancelled, {}};
  if (run.confirm(kAskUploadAlgorithm)) {
    const std::string name = algorithmResourceName(effect);
    run.rig->host().log("resource name: " + name, true);
    const std::optional<std::string> image = Catalogue::imageOf(effect);
    if (!image) {
      run.terminal.error("Resource " + name + " not found; this program carries no algorithm for \"" + effect + "\".");
      return kExitFailed;
    }
    // --timeout replaces the 20-second default for the pedal's answer.
    const int limit = run.invocation.timeoutMs.value_or(kUploadAnswerLimitMs);
    result = run.session().uploadAlgorithm(name, *image, limit);
  }
  const int code = finish(run, result, "The algorithm");
  if (code != kExitOk) return code;
  // The pedal's answer as it sent it, without its line end.
  std::string answer = result.message;
  while (!answer.empty() && (answer.back() == '\r' || answer.back() == '\n')) answer.pop_back();
  run.terminal.print(answer);
  return kExitOk;
}

int runUploadTuningData(CommandRun& run) {
  const int code = finish(run, run.session().uploadTuningData(run.confirm), "The tuning data");
  if (code == kExitOk) run.terminal.print("Tuning data uploaded");
  return code;
}

int runPreset(CommandRun& run) {
  // diff is handled by the library code. save and load both have arguments[1], as checkPreset
  // required.
  if (run.invocation.arguments[0] == QStringLiteral("diff")) return runPresetDiff(run);
  const QString path = run.invocation.arguments[1];
  if (run.invocation.arguments[0] == QStringLiteral("save")) {
    const std::optional<Readout> r = request(run, false);
    if (!r) return kExitFailed;
    // Save writes the pedal's current values, read just now, as preset bytes to the whole file.
    const std::string bytes = buildPresetFileBytes(r->settings.values());
    const WriteOutcome written = writeWholeFile(path, QByteArray(bytes.data(), qsizetype(bytes.size())));
    if (!written) {
      run.terminal.error(text(saveFailureText(QStringLiteral("the preset"), written)));
      return kExitFailed;
    }
    run.terminal.print("File saved successfully: " + text(path));
    return kExitOk;
  }

  // The preset text comes from the bytes checkPreset kept, so the file is not read again.
  const std::string loaded = presetTextFromFileBytes(run.prepared.fileBytes);
  std::optional<Readout> r = request(run, true);
  if (!r) return kExitFailed;
  run.rig->host().log(loaded, true);
  // The preset text is applied onto the pedal's current values, and applyPreset then works out the
  // writes and the messages.
  ParameterValues values = r->settings.values();
  applyPresetText(loaded, values);
  const PanelEffects effects = applyPreset(r->settings, values);
  // The writes go first. Values that could not be sent are reported afterwards, and they make the
  // command fail even though the rest went out.
  if (const CommandResult w = run.session().writeParameters(effects.writes); !w)
    return finish(run, w, "The preset's values");
  for (const std::string& message : effects.messages) run.terminal.error(message + " (the preset's value was not sent)");
  if (!effects.messages.empty()) return kExitFailed;
  run.terminal.print("File loaded successfully: " + text(path));
  return kExitOk;
}

int runEeprom(CommandRun& run) {
  // checkEeprom has already accepted the range, so it is not tested again.
  const auto [start, end] = *eepromRange(run.invocation, nullptr);
  if (run.invocation.arguments[0] == QStringLiteral("erase")) {
    // An erase cannot be undone: it is sent only on a Yes to the editor's own question.
    CommandResult result{Outcome::Cancelled, {}};
    if (run.confirm(eraseEepromQuestion(start, end))) result = run.session().eraseEeprom(start, end);
    const int code = finish(run, result, "The EEPROM erase");
    if (code == kExitOk) run.terminal.print("EEPROM erase sent for " + std::to_string(start) + " to " + std::to_string(end));
    return code;
  }
  // Without --i2c the address string "50" is used.
  const std::uint8_t i2c = *i2cAddressOf(run.invocation.i2c.isEmpty() ? "50" : text(run.invocation.i2c));
  const int code = finish(run, run.session().readEeprom(i2c, start, end), "The EEPROM read");
  if (code != kExitOk) return code;
  // The bytes of the read are taken from the link's last reply, not from the CommandResult.
  const std::vector<std::uint8_t>& entries = run.rig->link().lastEntries();
  // Worked in size_t from the start. For example, 16 to 31 gives 16 addresses.
  const std::size_t asked = static_cast<std::size_t>(end) - start + 1;
  // A reply of another length cannot be laid on the addresses: no byte of it is shown.
  if (entries.size() != asked) {
    run.terminal.error("The EEPROM read failed: the pedal sent " + std::to_string(entries.size()) + " bytes for the " +
                       std::to_string(asked) + " addresses " + std::to_string(start) + " to " + std::to_string(end) +
                       ", so none is shown. Check the cable and try again.");
    return kExitFailed;
  }
  run.terminal.print(hexDump(start, entries));
  return kExitOk;
}

int runRaw(CommandRun& run) {
  // checkRaw has already accepted both fields, and finish turns the result into the exit code.
  return finish(run, run.session().rawSend(text(run.invocation.arguments[0]), text(run.invocation.arguments[1])),
                "The raw message");
}

}  // namespace marrowen::cli
