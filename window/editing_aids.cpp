#include "window/form_edit_program.h"

// Placeholder bodies until this concern lands.

void TFormEditProgram::ButtonCommandClick() {}
void TFormEditProgram::ButtonParamClick() {}
void TFormEditProgram::InsertAtCaret(const QString&) {}
void TFormEditProgram::Edit1Click() {}
void TFormEditProgram::Cut1Click() {}
void TFormEditProgram::Copy1Click() {}
void TFormEditProgram::Paste1Click() {}
void TFormEditProgram::Font1Click() {}
void TFormEditProgram::Commentcolor1Click() {}
void TFormEditProgram::About1Click() {}
