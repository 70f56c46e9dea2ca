#include "window/application.h"

#include "window/form_edit_program.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

int TApplication::RunKelvaro() {
  setApplicationName("Kelvarium");
  TFormEditProgram window;
  FormEditProgram = &window;
  window.show();
  return exec();
}
