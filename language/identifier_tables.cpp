#include "language/identifier_tables.h"
