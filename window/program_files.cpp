#include "window/form_edit_program.h"

// Placeholder bodies until this concern lands.

void TFormEditProgram::New1Click() {}
void TFormEditProgram::Open1Click() {}
void TFormEditProgram::Save1Click() {}
void TFormEditProgram::SaveAs1Click() {}
bool TFormEditProgram::AskToSave() { return true; }
