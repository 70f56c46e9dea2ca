#include "window/form_edit_program.h"

// Placeholder bodies until this concern lands.

void TFormEditProgram::SpeedButtonPollClick() {}
void TFormEditProgram::Button2Click() {}
void TFormEditProgram::ComboBoxSourceChange() {}
void TFormEditProgram::ComboboxNumberChange() {}
bool TFormEditProgram::PollSelectionValid() { return false; }
void TFormEditProgram::ButtonPollOnceClick() {}
void TFormEditProgram::ButtonAutoPollClick() {}
void TFormEditProgram::Timer3Timer() {}
void TFormEditProgram::EditTimeExit() {}
void TFormEditProgram::EditEntryExit() {}
void TFormEditProgram::ButtonSetVarClick() {}
