#pragma once
// The names the command line takes for the brick's values, the same for poll and watch, and the
// readable form of a value where its number alone says little.

#include <QString>
#include <cstdint>

// The source a text names: its number, the poll panel's item ("3-Motor status") or the item's
// name ("motor status"), or the brick's name of it ("MOTSTA"); letters in any case. -1 for none.
int SourceNamed(const QString& text);
// The number a text names for that source: its number or the panel's item ("timer_2"); -1 for none.
int NumberNamed(int source, const QString& text);
// A watch's "SOURCE:NUMBER" in any of these names, as numbers ("3:0"); the text as it is when it
// names no value, for the watch to judge.
QString WatchArgument(const QString& text);
// An output's state byte (source 3): "on, forward, power 7".
QString MotorStatusText(int16_t status);
