#include "window/form_edit_program.h"

// Placeholder bodies until this concern lands.

void TFormEditProgram::Check1Click() {}
