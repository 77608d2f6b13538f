/*
 * Serialises all output through one mutex: each public call locks, ends any open progress line
 * with a line break, then writes and flushes. Only progress() leaves a line open, which
 * progressWidth_ tracks.
 */
#include "cli/terminal.h"

namespace marrowen::cli {

namespace {
// Collapses every run of spaces, tabs and line breaks into one space and drops such runs at both
// ends, so "  a\n\nb \n" gives "a b".
std::string oneLine(std::string_view text) {
  std::string line;
  bool space = false;
  for (char c : text) {
    if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
      space = !line.empty();
      continue;
    }
    if (space) line += ' ';
    space = false;
    line += c;
  }
  return line;
}
}  // namespace

void Terminal::closeProgressLocked() {
  if (progressWidth_ == 0) return;
  out_ << '\n';
  out_.flush();
  progressWidth_ = 0;
}

void Terminal::print(std::string_view text) {
  std::lock_guard lock(mutex_);
  closeProgressLocked();
  out_ << text;
  // Empty text prints a bare line break.
  if (text.empty() || text.back() != '\n') out_ << '\n';
  out_.flush();
}

void Terminal::error(std::string_view text) {
  std::lock_guard lock(mutex_);
  closeProgressLocked();
  err_ << "marrowen: " << oneLine(text) << '\n';
  err_.flush();
}

void Terminal::log(std::string_view line) {
  std::lock_guard lock(mutex_);
  closeProgressLocked();
  err_ << line << '\n';
  err_.flush();
}

void Terminal::progress(std::string_view text) {
  std::lock_guard lock(mutex_);
  std::string line(text);
  // Blanks wipe what a longer line before left on the terminal.
  if (line.size() < progressWidth_) line.append(progressWidth_ - line.size(), ' ');
  out_ << '\r' << line;
  out_.flush();
  // At least 1, so an empty progress text still counts as an open line that the next call ends.
  progressWidth_ = std::max<std::size_t>(line.size(), 1);
}

void Terminal::endProgress() {
  std::lock_guard lock(mutex_);
  closeProgressLocked();
}

void Terminal::ask(std::string_view question) {
  std::lock_guard lock(mutex_);
  closeProgressLocked();
  err_ << question;
  err_.flush();
}

}  // namespace marrowen::cli
