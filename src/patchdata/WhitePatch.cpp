#include "WhitePatch.h"

#include <cmath>

bool isRawClipped(double r, double g, double b, double fullScale)
{
    const double level = kRawClippedShare * fullScale;
    return r >= level || g >= level || b >= level;
}

int whitePatchIndex(const std::vector<WhiteCandidate>& patches, bool* lightestClipped)
{
    constexpr double kGreyChroma = 5.0;
    int lightest = -1, grey = -1, unclipped = -1;
    for (int i = 0; i < int(patches.size()); ++i) {
        const WhiteCandidate& p = patches[size_t(i)];
        if (lightest < 0 || p.L > patches[size_t(lightest)].L) lightest = i;
        if (p.clipped) continue;
        if (unclipped < 0 || p.L > patches[size_t(unclipped)].L) unclipped = i;
        if (std::hypot(p.a, p.b) <= kGreyChroma && (grey < 0 || p.L > patches[size_t(grey)].L)) grey = i;
    }
    const bool clipped = lightest >= 0 && patches[size_t(lightest)].clipped;
    if (lightestClipped) *lightestClipped = clipped;
    if (!clipped) return lightest;
    return grey >= 0 ? grey : unclipped;
}
