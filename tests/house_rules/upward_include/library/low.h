// The lower of two modules.
#pragma once

int Low();
