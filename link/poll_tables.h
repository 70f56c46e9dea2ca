#pragma once
// The poll panel's lists: the sources the RCX can be asked for, the numbers each source offers,
// and the whole-text integer reading of its time and entry fields.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <string_view>

// The source list; an item's index is the source number sent to the RCX.
constexpr std::array<std::string_view, 17> PollSourceNames = {
    "0-Variable",    "1-Timer",        "2-NOP",          "3-Motor status", "4-NOP",
    "5-NOP",         "6-NOP",          "7-NOP",          "8-Program number", "9-Sensor Value",
    "10-Sensor Type", "11-Sensor Mode", "12-Sensor Raw", "13-Sensor Boolean", "14-Watch",
    "15-PBMessage",  "16-NOP",
};

// The highest number offered for sources 0 to 15; source 16 has no entry.
constexpr std::array<int, 16> PollNumberCounts = {31, 3, 0, 2, 0, 0, 0, 0, 0, 2, 2, 2, 2, 2, 0, 0};

QStringList PollSourceItems();

// The number list for a source; an item's index is the number sent. Empty for a source that
// offers none (the NOP sources, anything outside 0 to 15).
QStringList PollNumberItems(int source);

// The index of the item the text equals, letters compared without regard to case; -1 for none.
int ItemIndex(const QStringList& items, const QString& text);

// A text is an integer when it is whole an optional sign and decimal digits within the signed
// 32-bit range, or an optional sign, "$" and hexadecimal digits that fit in 32 bits.
bool TextToInteger(const QString& text, int32_t& value);
