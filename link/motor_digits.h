#pragma once
// The motor digits the brick control takes for an output selector: motor A is "0", B "1", C "2".

#include <QString>
#include <cstdint>

// The digits in the order the selector names the motors; every three-motor selector gives "012",
// any value that names no motors gives "".
QString MotorDigits(int32_t selector);
