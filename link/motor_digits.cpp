#include "link/motor_digits.h"

#include <array>
#include <string_view>

namespace {

// Indexed by selector value; the order of a pair is the order in which its name lists the motors.
constexpr std::array<std::string_view, 15> SelectorDigits = {
    "0",   "1",   "2",                       //  0 A, 1 B, 2 C
    "01",  "02",  "12",                      //  3 A+B, 4 A+C, 5 B+C
    "10",  "20",  "21",                      //  6 B+A, 7 C+A, 8 C+B
    "012", "012", "012", "012", "012", "012",  //  9..14 all three, any order
};

}  // namespace

QString MotorDigits(int32_t selector) {
  if (selector < 0 || selector >= int32_t(SelectorDigits.size())) return {};
  const std::string_view digits = SelectorDigits[selector];
  return QString::fromLatin1(digits.data(), qsizetype(digits.size()));
}
