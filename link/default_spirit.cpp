#include "link/default_spirit.h"

#include "link/tower_spirit.h"

std::unique_ptr<TSpirit> MakeDefaultSpirit() { return std::make_unique<TTowerSpirit>(); }
