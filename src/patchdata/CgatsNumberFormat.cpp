/*
 * Formats a double through std::to_chars, which ignores the locale, falling back to snprintf's
 * "%g" when the fixed form does not fit the 400-character buffer.
 */
#include "CgatsNumberFormat.h"

#include <charconv>
#include <cstdio>

void appendFixed(std::string& out, double v, int width, int precision)
{
    char buffer[400];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, precision);
    if (r.ec != std::errc()) r.ptr = buffer + std::snprintf(buffer, sizeof buffer, "%g", v);
    const int length = int(r.ptr - buffer);
    if (length < width) out.append(size_t(width - length), ' ');
    out.append(buffer, size_t(length));
}
