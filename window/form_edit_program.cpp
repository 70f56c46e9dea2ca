#include "window/form_edit_program.h"

#include <QApplication>
#include <QCloseEvent>

// Placeholder construction until the window lands.
TFormEditProgram* FormEditProgram = nullptr;

TFormEditProgram::TFormEditProgram(std::unique_ptr<TSpirit> spirit, QWidget* parent)
    : QMainWindow(parent), Beep([] { QApplication::beep(); }), Spirit1(std::move(spirit)) {}
TFormEditProgram::~TFormEditProgram() = default;
void TFormEditProgram::FormCreate() {}
void TFormEditProgram::Memo1Change() {}
void TFormEditProgram::Memo2Change() {}
void TFormEditProgram::Project1Click() {}
void TFormEditProgram::Exit1Click() {}
bool TFormEditProgram::SourceIsBlank() const { return true; }
void TFormEditProgram::SetBusyCursor(int) {}
void TFormEditProgram::ReportApplicationError(const QString&) {}
void TFormEditProgram::Guarded(const std::function<void()>& handler) { handler(); }
void TFormEditProgram::closeEvent(QCloseEvent* event) { event->accept(); }
void TFormEditProgram::BuildMainControls() {}
void TFormEditProgram::BuildMenus() {}
