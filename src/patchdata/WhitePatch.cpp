#include "WhitePatch.h"

#include <cmath>

WhiteChoice whitePatchOf(const std::vector<WhiteCandidate>& patches)
{
    WhiteChoice choice;
    int lightest = -1, grey = -1, unclipped = 0;
    for (int i = 0; i < int(patches.size()); ++i) {
        const WhiteCandidate& p = patches[size_t(i)];
        if (lightest < 0 || p.L > patches[size_t(lightest)].L) lightest = i;
        if (p.clipped) continue;
        ++unclipped;
        if (std::hypot(p.a, p.b) <= kGreyChroma && (grey < 0 || p.L > patches[size_t(grey)].L)) grey = i;
    }
    if (lightest < 0) return choice;
    choice.lightestClipped = patches[size_t(lightest)].clipped;
    if (!choice.lightestClipped) {
        choice.index = lightest;
        return choice;
    }
    if (grey < 0 || double(unclipped) < kMeasurableShare * double(patches.size())) {
        choice.overexposed = true;
        return choice;
    }
    choice.index = grey;
    return choice;
}
