#pragma once
// The command line's "watch" and "datalog" commands, over a brick control whose port is already
// open (the caller's link test found the tower). Both print CSV in the window's export format.
//
//   watch SOURCE:NUMBER... [--interval MS] [--duration S]
//     SOURCE is the brick's source number or its name (VAR, TIMER, MOTSTA, SENVAL, SENRAW, BOOL,
//     WATCH, PBMESS); NUMBER the brick's number (sensors 0 to 2). Samples go to `out` as they
//     arrive, until the duration is over (no duration: until the process is stopped).
//   datalog [--csv]
//     the whole datalog, as CSV or as one readable line per entry.

#include <QStringList>
#include <QTextStream>
#include <optional>

#include "link/spirit.h"
#include "features/watch_sampler.h"

constexpr int kWatchDone = 0, kWatchUsage = 2, kWatchNoBrick = 3;

// The value a "SOURCE:NUMBER" argument names, if it is one the watch offers.
std::optional<TWatchSource> ParseWatchSource(const QString& argument);

// Why the words after "watch" are no watch ("" when they are one), as RunWatchCommand says it.
QString WatchArgumentsError(const QStringList& args);

// `args` are the words after the command's name. Exit codes as kelvaro-cli's: 0 done, 2 the
// arguments are wrong (the reason and the usage go to `err`), 3 the brick gave nothing.
int RunWatchCommand(TSpirit& spirit, const QStringList& args, QTextStream& out, QTextStream& err);
int RunDatalogCommand(TSpirit& spirit, const QStringList& args, QTextStream& out, QTextStream& err);
