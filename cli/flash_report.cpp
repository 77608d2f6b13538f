/*
 * Writes the batch record of flash and verify as CSV. reportCsv turns one ReportLine into a line,
 * quoting the fields that need it. appendReport opens the file for appending and adds the header
 * only when the file is empty. It then writes all the lines at once, syncs and closes, and turns
 * any failure into a sentence for the user.
 */
#include "cli/flash_report.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/checked_io.h"

namespace marrowen::cli {

namespace {
// The quote is doubled inside a quoted field. For example, say "hi" becomes "say ""hi""" with
// outer quotes added.
std::string field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}
}  // namespace

std::string reportCsv(const ReportLine& line) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", line.seconds);
  return field(line.serial) + "," + field(line.time) + "," + field(line.before) + "," + field(line.after) + "," +
         std::to_string(line.bytes) + "," + seconds + "," + field(line.check) + "," + field(line.outcome) + "\n";
}

std::string appendReport(const QString& path, const std::vector<ReportLine>& lines) {
  const QByteArray name = path.toLocal8Bit();
  const std::string failed = "The report " + path.toStdString() + " could not be written: ";
  // O_APPEND: lines of runs that write at once never overwrite each other. No following a
  // link planted in the report's place.
  const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return failed + files::plainReason(errno).toStdString() + ".";
  struct stat info {};
  std::string text;
  // A directory, FIFO or device that opened is refused here.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return failed + "it is not a regular file.";
  }
  // The header depends on the size after opening, so both a file created now and one left empty
  // get it.
  if (info.st_size == 0) text = std::string(kReportHeader) + "\n";
  for (const ReportLine& line : lines) text += reportCsv(line);
  int code = files::writeAll(fd, text.data(), static_cast<qint64>(text.size()));
  if (code == 0) code = files::syncFile(fd);
  // A close error counts only when the write and the sync succeeded, so the first error is the one
  // reported.
  if (::close(fd) != 0 && code == 0) code = errno;
  if (code != 0) return failed + files::plainReason(code).toStdString() + ".";
  return {};
}

}  // namespace marrowen::cli
