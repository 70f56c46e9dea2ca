#pragma once
// The time of one byte on the tower's line, start, parity and stop bits included: 11 bit times at
// 2400 baud (the USB tower's IR side runs at that speed too). The tower driver's deadlines and the
// simulated brick's wire both count in it. No Qt here.

#include <chrono>

constexpr std::chrono::microseconds kLineByteTime{4583};
