#pragma once
// The program's text: results on standard output, errors and the debug log on standard
// error, and a progress line that rewrites itself on a terminal. Workers of several
// pedals write through one Terminal, one whole line at a time.
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

namespace marrowen::cli {

class Terminal {
 public:
  Terminal(std::ostream& out, std::ostream& err, bool outIsTerminal)
      : out_(out), err_(err), outIsTerminal_(outIsTerminal) {}

  bool outIsTerminal() const { return outIsTerminal_; }

  // A line (or several) of results.
  void print(std::string_view text);
  // One line on standard error: "marrowen: " and the text, its line breaks made spaces.
  void error(std::string_view text);
  // A debug log line on standard error.
  void log(std::string_view line);
  // Replaces the progress line (terminal only: no line end until endProgress()).
  void progress(std::string_view text);
  void endProgress();
  // A question on standard error, without a line end.
  void ask(std::string_view question);

 private:
  void closeProgressLocked();

  std::mutex mutex_;
  std::ostream& out_;
  std::ostream& err_;
  bool outIsTerminal_;
  std::size_t progressWidth_ = 0;  // characters of the open progress line; 0 when none
};

}  // namespace marrowen::cli
