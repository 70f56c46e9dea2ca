#include "document/whole_files.h"
#include "window/application.h"
#include "window/program_options.h"
#include "window/termination_signals.h"

int main(int argc, char* argv[]) {
  CatchTerminationSignals();
  IgnoreFileSizeSignal();
  const TProgramOptions options = ReadProgramOptions(argc, argv);
  if (options.Finished) return options.ExitCode;
  TApplication app(argc, argv);
  return app.RunKelvaro(options.File);
}
