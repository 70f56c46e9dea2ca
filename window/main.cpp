#include "document/whole_files.h"
#include "window/application.h"
#include "window/display_start.h"
#include "window/program_options.h"
#include "window/termination_signals.h"

int main(int argc, char* argv[]) {
  CatchTerminationSignals();
  IgnoreFileSizeSignal();
  const TProgramOptions options = ReadProgramOptions(argc, argv);
  if (options.Finished) return options.ExitCode;
  TDisplayStart start("kelvaro");
  TApplication app(argc, argv);
  start.Reached();
  return app.RunKelvaro(options.File);
}
