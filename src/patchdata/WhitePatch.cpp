#include "WhitePatch.h"

#include <cmath>

double rawClippedShareToFourDecimals(double share)
{
    if (!(share > 0.0)) return 0.0;
    double written = std::floor(share * 1e4) / 1e4;
    // The product may land a hair either side of the line that share itself lies on.
    if (isRawClippedShare(share) && !isRawClippedShare(written)) written = kRawClippedPixelShare;
    if (!isRawClippedShare(share) && isRawClippedShare(written)) written = kRawClippedPixelShare - 1e-4;
    return written;
}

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
    choice.clipped = int(patches.size()) - unclipped;
    choice.lightestClipped = patches[size_t(lightest)].clipped;
    // Too few patches left unclipped tell nothing of the chart, wherever the clipped ones lie.
    if (double(unclipped) < kMeasurableShare * double(patches.size())
        || (choice.lightestClipped && grey < 0)) {
        choice.overexposed = true;
        return choice;
    }
    choice.index = choice.lightestClipped ? grey : lightest;
    return choice;
}
