// Numbers as printf's "%.*f" prints them, the short way: a price, a ratio or a percentage of a
// few decimals is its rounded whole number's digits, written and read back without the general
// formatter (a busy watch writes and compares many of them).
#pragma once

#include <cstddef>

// The text of value with decimals (1 to 8) as "%.*f" prints it into out (room for 48 characters)
// and its length, with what atof reads of it in *shown; 0, and nothing written, for zero, a value
// near a tie of its last decimal or one of more than 40 bits of digits, which the general
// formatter prints.
size_t ShortFixedText(double value, int decimals, char* out, double* shown);
