#pragma once
// The status bar's words for a pedal command: what it did, or why it did not, in one
// short line that starts with the time ("14:02:11 Assignments sent").
#include <QString>
#include <QTime>

#include "link/pedal_session.h"

// A command as the player names it, and what its success means.
struct CommandNames {
  QString command;  // "Request", "Assign"
  QString done;     // "Settings read from the pedal", "Assignments sent"
};

// Why a command did not succeed, in a few plain words ("no answer within 2 s").
QString outcomeSummary(marrowen::Outcome outcome, int replyLimitMs);

// The whole status line for a command's result at `time`.
QString commandReport(const CommandNames& names, const marrowen::CommandResult& result, int replyLimitMs,
                      const QTime& time);

// What the status bar says while a command waits for the pedal.
QString waitingReport(const CommandNames& names);

// What the status bar says while no pedal is connected in Upgrade Mode.
inline constexpr char kNoBootloaderHint[] =
    "Upgrade Mode: no bootloader connected. Put the pedal in upgrade mode, then choose Connection > Connect";

// What the status bar says while no pedal is connected.
inline constexpr char kNoPedalHint[] =
    "No pedal connected: choose Connection > Connect, or Connection > Scan to look for one";
