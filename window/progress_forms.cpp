#include "window/progress_forms.h"

// Placeholder windows until printing and export land.
TFormPrinting* FormPrinting = nullptr;
TFormSaving* FormSaving = nullptr;

TFormPrinting::TFormPrinting(QWidget* parent) : QWidget(parent) {}
TFormSaving::TFormSaving(QWidget* parent) : QWidget(parent) {}
