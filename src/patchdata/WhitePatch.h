// The patch of a chart's shot that names the shot's white: the camera's neutral under the shot's
// light and the exposure that the fit of a camera profile and the quality view of its figures
// balance the shot on. A sensor's clipped channel holds less than the light gave it, so a clipped
// patch names neither; one rule for the fit and the view, so that both balance on the same patch.
#pragma once

#include <vector>

// A patch's (mean) device value at or above this share of the raw full scale is clipped: a
// patch's pixels scatter around their mean, so a patch whose mean comes this close has most of
// them at the raw white level.
constexpr double kRawClippedShare = 0.97;

// Whether a patch with these three device values, on a raw full scale of fullScale, is clipped in
// any channel.
bool isRawClipped(double r, double g, double b, double fullScale);

// A patch that may name the white: its reference Lab (D50) and whether it is clipped.
struct WhiteCandidate
{
    double L, a, b;
    bool clipped;
};

// The index of the patch that names the white, -1 for none: the lightest by its reference, unless
// it is clipped; then the lightest unclipped grey (C*ab at most 5, as a chart's greys are) stands
// in for it, else the lightest unclipped patch. *lightestClipped (when given) tells whether the
// lightest patch was clipped.
int whitePatchIndex(const std::vector<WhiteCandidate>& patches, bool* lightestClipped = nullptr);
