/*
 * Builds the status bar's lines for pedal commands: commandReport stamps the time, then gives the
 * success text, or the command name with a verb chosen by outcome and outcomeSummary's reason.
 */
#include "editor/command_report.h"

using marrowen::Outcome;

QString outcomeSummary(Outcome outcome, int replyLimitMs) {
  switch (outcome) {
    case Outcome::Ok: return QStringLiteral("done");
    case Outcome::Timeout:
      // The limit is shown in seconds with up to three significant digits: 2000 ms gives "2", 1500
      // ms gives "1.5".
      return QStringLiteral("no answer within %1 s").arg(QString::number(replyLimitMs / 1000.0, 'g', 3));
    case Outcome::LinkFailed: return QStringLiteral("the link to the pedal failed");
    case Outcome::BadReply: return QStringLiteral("the pedal's answer could not be used");
    case Outcome::Busy: return QStringLiteral("the pedal is busy with another command");
    case Outcome::Cancelled: return QStringLiteral("nothing was sent");
  }
  // Reached only for a value outside the listed outcomes.
  return QStringLiteral("failed");
}

QString commandReport(const CommandNames& names, const marrowen::CommandResult& result, int replyLimitMs,
                      const QTime& time) {
  const QString stamp = time.toString(QStringLiteral("HH:mm:ss "));
  switch (result.outcome) {
    case Outcome::Ok: return stamp + names.done;
    case Outcome::Cancelled:
      return stamp + names.command + QStringLiteral(" cancelled: ") + outcomeSummary(result.outcome, replyLimitMs);
    case Outcome::Busy:
      return stamp + names.command + QStringLiteral(" not sent: ") + outcomeSummary(result.outcome, replyLimitMs);
    // Timeout, LinkFailed, BadReply and any other outcome all read as failed.
    default:
      return stamp + names.command + QStringLiteral(" failed: ") + outcomeSummary(result.outcome, replyLimitMs);
  }
}

QString waitingReport(const CommandNames& names) {
  return names.command + QStringLiteral(": waiting for the pedal...");
}
