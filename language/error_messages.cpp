#include "language/error_messages.h"

#include <algorithm>

constexpr std::array<std::string_view, ErrorCodeCount> ErrorMessages = {
    "No Code",                          //  0
    "Command expected but ( found",     //  1
    "Parameter expected but ( found",   //  2
    "Unknown command",                  //  3
    ") expected",                       //  4
    "Command expected but ) found",     //  5
    "Parameter expected but ) found",   //  6
    "too many parameters",              //  7
    "not enough parameters",            //  8
    "too many open brakets",            //  9
    "Illegal parameter",                // 10
    "too many open or close brakets",   // 11
    "command expected but , found",     // 12
    "parameter expected but , found",   // 13
    "( expected",                       // 14
    "Illegal parameter",                // 15
    "too many code lines",              // 16
    "syntaxe error",                    // 17
    "NOP",                              // 18
    "unknown source identifier",        // 19
    "unknown number identifier",        // 20
    "wrong number identifier",          // 21
    "unknown motor/output identifier",  // 22
    "unknown variable identifier",      // 23
    "unknown logical operator",         // 24
    "illegal time parameter",           // 25
    "illegal frequency parameter",      // 26
    "unknown type identifier",          // 27
    "unknown mode identifier",          // 28
    "illegal slope parameter",          // 29
    "illegal \xB4" "from\xB4 parameter",  // 30
    "illegal size parameter",           // 31
    "illegal hours parameter",          // 32
    "illegal minutes parameter",        // 33
    "illegal imm./download parameter",  // 34
    "loop,while,or if-bloc wrong",      // 35
    "loop,while,or if-bloc wrong",      // 36
    "loop,while,or if-bloc wrong",      // 37
    "endofSub or endofTask expected",   // 38
    "endofSub or endofTask expected",   // 39
    "endOfSub expected",                // 40
    "beginOfTask missing",              // 41
    "endofTask expected",               // 42
    "beginOfSub missing",               // 43
    "must be a downloadable command",   // 44
    "must be an immediate command",     // 45
};

static_assert(std::size(ErrorMessages) == 46);
static_assert(std::all_of(ErrorMessages.begin(), ErrorMessages.end(),
                          [](std::string_view text) { return !text.empty() && text.size() <= 32; }),
              "every error text fits its 32-character field");

std::string ErrorText(int code) {
  if (code < 0 || code >= ErrorCodeCount) return {};
  return "Error " + std::to_string(code) + " " + std::string(ErrorMessages[code]);
}

void ReportMessage(TErrorReport& report, std::string_view message, int firstPosition, int endPosition) {
  if (report.ErrorShown) return;
  report.Message = std::string(message);
  report.SelStart = std::max(firstPosition - 1, 0);
  report.SelLength = std::max(endPosition - firstPosition, 0);
  report.ErrorShown = true;
}

void ReportError(TErrorReport& report, int code, int firstPosition, int endPosition) {
  if (report.ErrorShown) return;
  ReportMessage(report, ErrorText(code), firstPosition, endPosition);
  report.Code = code;
}
