#include "window/form_edit_program.h"

// Placeholder bodies until this concern lands.

void TFormEditProgram::SaveAsrtffile1Click() {}
void TFormEditProgram::Print1Click() {}
