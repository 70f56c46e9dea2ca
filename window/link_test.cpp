#include "window/form_edit_program.h"

// Placeholder bodies until this concern lands.

bool TFormEditProgram::TestLink() { return false; }
void TFormEditProgram::SpeedButtonInitClick() {}
void TFormEditProgram::Button1Click() {}
void TFormEditProgram::Timer1Timer() {}
void TFormEditProgram::Timer2Timer() {}
void TFormEditProgram::RadioButtonLongRangeClick() {}
void TFormEditProgram::RadioButtonShortRangeClick() {}
