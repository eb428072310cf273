// The higher of two modules.
#pragma once

int High();
