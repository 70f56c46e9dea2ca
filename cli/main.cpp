#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/cli_commands.h"
#include "document/whole_files.h"

namespace {

// Output cut off (a file-size limit, a full disk) is said, not passed over as a success.
int CheckedOutput(int exitCode) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return exitCode;
  std::fprintf(stderr, "kelvaro-cli: standard output could not be written in full (%s)\n", std::strerror(errno));
  return exitCode == ExitSuccess ? ExitUsage : exitCode;
}

}  // namespace

int main(int argc, char* argv[]) {
  NoteStandardInput();
  IgnoreFileSizeSignal();
  QCoreApplication app(argc, argv);
  return CheckedOutput(RunCommandLine(app.arguments()));
}
