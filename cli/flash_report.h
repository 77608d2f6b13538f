#pragma once
// The batch record of `flash` and `verify`: one CSV line per pedal, appended to a file a
// workshop keeps across runs.
#include <QString>
#include <string>
#include <vector>

namespace marrowen::cli {

struct ReportLine {
  std::string serial;
  std::string time;     // UTC, ISO 8601
  std::string before;   // the firmware number the record held, "none" or "unknown"
  std::string after;
  std::size_t bytes = 0;
  double seconds = 0;
  std::string check;    // "matches", "differs at 0x...", "not readable", "skipped", "failed"
  std::string outcome;  // "restarted", "matches", "not restarted", ...
};

inline constexpr const char* kReportHeader = "serial,time,firmware before,firmware after,bytes,seconds,check,outcome";

// The line as CSV: fields with a comma, a quote or a line break are quoted.
std::string reportCsv(const ReportLine& line);

// Appends the lines (and the header first when the file is new or empty), synced to disk.
// Empty on success, else why it failed, for the user.
std::string appendReport(const QString& path, const std::vector<ReportLine>& lines);

}  // namespace marrowen::cli
