// Reaches down into the lower module, as the module order allows.
#include "library/high.h"

#include "library/low.h"

int High() { return 2; }
