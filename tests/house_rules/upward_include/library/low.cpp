// Reaches up into the higher module: the include the module order forbids.
#include "library/low.h"

#include "library/high.h"

int Low() { return High() - 1; }
