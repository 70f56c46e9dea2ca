#include "tower/system_roots.h"

namespace {

TSystemRoots& Roots() {
  static TSystemRoots roots;
  return roots;
}

}  // namespace

const TSystemRoots& SystemRoots() { return Roots(); }

void SetSystemRoots(const TSystemRoots& roots) { Roots() = roots; }
