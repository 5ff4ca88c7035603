#include "AlignLabels.h"

#include <cctype>
#include <cstring>

#include "CollectData.h"

namespace {

// The integer behind the first character, as "%d" reads it.
bool numberBehindFirst(const char* name, long* value)
{
    if (!*name) return false;
    const char* s = name + 1;
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\f' || *s == '\v') ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
    long v = 0;
    // Saturates instead of overflowing; names are a letter and a few digits.
    for (; std::isdigit(static_cast<unsigned char>(*s)); ++s) v = v > 100000000L ? v : v * 10 + (*s - '0');
    *value = negative ? -v : v;
    return true;
}

} // namespace

bool PatchNamesAgree(const char* a, const char* b)
{
    long na = 0, nb = 0;
    const bool hasA = numberBehindFirst(a, &na);
    const bool hasB = numberBehindFirst(b, &nb);
    if (hasA && hasB) return a[0] == b[0] && na == nb;
    if (hasA || hasB) return false;
    // Names such as "White" or "Dmin": without a number only the whole name tells them apart.
    return std::strncmp(a, b, G_COLOR::cNameSize) == 0;
}

short AlignLabels(CollectData** device, CollectData** reference)
{
    if (!device || !reference || !*device || !*reference) return kPDCountsDifferErr;
    CollectData& dev = **device;
    const CollectData& ref = **reference;
    for (int32_t i = 0; i < ref.count; ++i) {
        while (i < dev.count && !PatchNamesAgree(dev.colors[i].name, ref.colors[i].name)) dev.mDeleteEntry(i);
        if (i >= dev.count) return kPDCountsDifferErr;
    }
    if (dev.count > ref.count) dev.count = ref.count;
    return dev.count == ref.count ? kPDNoErr : kPDCountsDifferErr;
}
