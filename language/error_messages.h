#pragma once
// The checker's numbered error texts and its single error exit. The exit records the first error
// of a check and goes quiet; the window turns the record into the beep, the box and the selection.

#include <array>
#include <string>
#include <string_view>

constexpr int ErrorCodeCount = 46;  // codes 0 to 45

// Windows-1252 bytes, as the box shows them; several texts occur more than once.
extern const std::array<std::string_view, ErrorCodeCount> ErrorMessages;

// The first error of one check, in the editor's selection form (0-based, a line break counting two).
struct TErrorReport {
  bool ErrorShown = false;  // an error was reported during this check; later reports are silent
  int Code = -1;            // 0..45, or -1 for the user-string reader's own messages
  std::string Message;      // "Error 3 Unknown command"
  int SelStart = 0;         // offset of the selection
  int SelLength = 0;
};

// "Error ", the code, a blank and the code's text; an empty text for a code outside 0..45.
std::string ErrorText(int code);

// Records error `code` unless one is already shown, selecting the source positions from
// firstPosition up to the character before endPosition.
void ReportError(TErrorReport& report, int code, int firstPosition, int endPosition);

// The same exit for a message that carries no code (the user-string reader's).
void ReportMessage(TErrorReport& report, std::string_view message, int firstPosition, int endPosition);
