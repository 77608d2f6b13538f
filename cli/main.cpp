// marrowen: every command of the Marrowen MK3 editor from a terminal.
#include <QCoreApplication>
#include <iostream>
#include <unistd.h>

#include "cli/cli_app.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("marrowen"));
  marrowen::cli::CliContext context{std::cout, std::cerr};
  context.outIsTerminal = ::isatty(STDOUT_FILENO) == 1;
  context.in = &std::cin;
  context.inIsTerminal = ::isatty(STDIN_FILENO) == 1;
  return marrowen::cli::runCli(QCoreApplication::arguments().mid(1), context);
}
