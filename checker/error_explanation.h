#pragma once
// The first error of a check in plain words, made from what the check knew when it stopped:
// which command and which parameter, what that parameter takes and what was written, a likely
// command for a name that is none, and the causes people meet most (a tab before a statement, a
// blank after the last one, a comment never closed, a name of another list). The window keeps it
// under the editors after the box is closed; kelvaro-cli check prints it as a note.

#include <string>
#include <string_view>
#include <vector>

#include "checker/check.h"
#include "language/identifier_tables.h"

// One line of text, "" when the check found no error. userStrings are those the check used.
std::string ExplainError(const TCheckOutcome& outcome, const TLines& memo1, const TLines& memo2,
                         const TUserStrings& userStrings);

// The position (0-based, a line break counting two) of the faulty text's first character: the
// selection's first character that is neither a blank nor part of a line break; the selection's
// start when it holds nothing else.
int FaultyTextStart(const TLines& lines, int selStart, int selLength);
// The same for the error of an outcome in the lines of its editor; for a comment never closed,
// the "{" that opens it.
int FaultyTextStart(const TCheckOutcome& outcome, const TLines& lines);

// The command whose name is nearest to a name that is none (letters compared without regard to
// case), or "" when no name is near enough to be meant.
std::string LikelyCommand(std::string_view name);
// The same among any names, in their order (the first of equally near ones).
std::string LikelyName(std::string_view name, const std::vector<std::string_view>& names);
