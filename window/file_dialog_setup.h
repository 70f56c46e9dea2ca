#pragma once
// The window's file dialogs: what each one offers and whether it opens or saves.

struct TFileDialogSetup {
  const char* Filter;         // one entry: its label, then its pattern in parentheses
  const char* DefaultSuffix;  // added to a name typed without extension
  bool Save;                  // save dialog (asks before overwriting) or open dialog (file must exist)
};

inline constexpr TFileDialogSetup OpenDialog1{"*.KLX (KLX-Analyzer Files) (*.KLX)", "KLX", false};
inline constexpr TFileDialogSetup SaveDialog1{"*.KLX (Quorvex files) (*.KLX)", "KLX", true};
inline constexpr TFileDialogSetup SaveDialog2{"*.rtf (rich text files) (*.rtf)", "rtf", true};
inline constexpr TFileDialogSetup ExampleDialog{"Example programs (*.klx *.KLX)", "klx", false};
