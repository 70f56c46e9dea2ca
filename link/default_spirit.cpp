#include "link/default_spirit.h"

#include "link/no_tower_spirit.h"

std::unique_ptr<TSpirit> MakeDefaultSpirit() { return std::make_unique<TNoTowerSpirit>(); }
