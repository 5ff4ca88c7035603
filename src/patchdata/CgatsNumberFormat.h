// Numbers of CGATS files as printf's "%<width>.<precision>f" writes them in the C locale.
// printf itself follows the process locale (Qt sets it from the environment), which would write
// "12,50" under a German locale, and no CGATS reader takes that.
#pragma once

#include <string>

// Appends v with precision decimals, padded on the left with blanks to width characters.
// Numbers beyond 1e300 are written as "%g" would, so the field stays readable.
void appendFixed(std::string& out, double v, int width, int precision);
