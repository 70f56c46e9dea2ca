#include "window/form_edit_program.h"

// Placeholder bodies until this concern lands.

void TFormEditProgram::Download1Click() {}
void TFormEditProgram::Spirit1DownloadDone(int16_t, int16_t) {}
