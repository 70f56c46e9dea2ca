#pragma once
// The brick control the program uses when nobody hands the window another one.

#include <memory>

#include "link/spirit.h"

std::unique_ptr<TSpirit> MakeDefaultSpirit();
