// The terminal program's command line: the input is its arguments, separated by NUL bytes.
// The parse says what to run or why not, the same way every time; the whole program, run
// with no pedal attached, ends with one of its exit codes and never reports success for a
// command that needs a pedal.
#include <QCoreApplication>
#include <QStringList>
#include <sstream>

#include "cli/cli_app.h"
#include "cli/command_line.h"
#include "cli/command_table.h"
#include "cli/pedal_access.h"
#include "fuzz_input.h"
#include "link/emulated_driver.h"

using namespace marrowen;
using namespace marrowen::cli;
using marrowen::fuzz::Expect;

namespace {

QStringList argumentsOf(const std::uint8_t* data, std::size_t size) {
  QStringList arguments;
  if (size == 0) return arguments;  // no arguments at all
  std::size_t start = 0;
  for (std::size_t i = 0; i <= size; ++i) {
    if (i < size && data[i] != 0) continue;
    arguments << QString::fromUtf8(reinterpret_cast<const char*>(data + start), static_cast<qsizetype>(i - start));
    start = i + 1;
  }
  return arguments;
}

// The serial back end and the carried resources want an application object.
void ensureApplication() {
  static int argc = 1;
  static char name[] = "fuzz_cli_arguments";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
  (void)app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ensureApplication();
  const QStringList arguments = argumentsOf(data, size);

  const ParsedCommandLine first = parseCommandLine(arguments);
  const ParsedCommandLine again = parseCommandLine(arguments);
  Expect(first.exitCode == again.exitCode && first.text == again.text && first.isError == again.isError &&
             first.invocation.has_value() == again.invocation.has_value(),
         "two parses of the same arguments differ");
  if (first.invocation) {
    Expect(first.invocation->command == again.invocation->command, "two parses name different commands");
    Expect(first.invocation->command != nullptr && *first.invocation->command->name != '\0', "a command without a name");
    Expect(first.exitCode == kExitOk && !first.isError, "an invocation with an error");
  } else {
    Expect(!first.text.empty(), "neither an invocation nor a text");
    Expect(first.isError == (first.exitCode == kExitUsage), "a usage error without exit 2, or exit 2 without one");
    Expect(first.isError || first.exitCode == kExitOk, "help that does not exit 0");
  }

  // A preset command names a file to read or write: the parse alone is fuzzed for it.
  if (first.invocation && std::string_view(first.invocation->command->name) == "preset") return 0;
  auto driver = std::make_shared<EmulatedFtDriver>();  // no bridge attached
  DriverAccess access{driver, "emulated"};
  std::ostringstream out, err;
  CliContext context{out, err};
  context.access = &access;
  const int code = runCli(arguments, context);
  Expect(code == kExitOk || code == kExitFailed || code == kExitUsage, "an exit code the program does not have");
  if (first.invocation && first.invocation->command->reach != Reach::None && first.invocation->command->reach != Reach::Bridges)
    Expect(code != kExitOk, "a pedal command succeeded without a pedal");
  if (code != kExitOk) Expect(!err.str().empty(), "a failure without a word on standard error");
  return 0;
}
