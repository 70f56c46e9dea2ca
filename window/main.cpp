#include "document/whole_files.h"
#include "window/application.h"

int main(int argc, char* argv[]) {
  IgnoreFileSizeSignal();
  TApplication app(argc, argv);
  return app.RunKelvaro();
}
