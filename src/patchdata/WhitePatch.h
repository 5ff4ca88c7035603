// The patch of a chart's shot that names the shot's white: the camera's neutral under the shot's
// light and the exposure that the fit of a camera profile and the quality view of its figures
// balance the shot on. A sensor's clipped channel holds less than the light gave it, so a clipped
// patch names neither; one rule for the fit and the view, so that both balance on the same patch.
#pragma once

#include <vector>

// The top of the 16-bit scale a shot's samples are measured on. A raw shot's white level lies at or
// below it, where the decoder put it, per channel (RawImageIF::whiteLevel); an image that is no
// raw shot has its white at the top.
constexpr double kRawWhiteLevel16 = 65535.0;
// How far below the white level, in steps of the 16-bit scale, a pixel still counts as at it: half
// a step, so that a pixel one step below the level is not clipped.
constexpr double kAtRawWhiteLevelOffset = 0.5;

// The factor that takes a sample of an image of this sample type (RawImageIF::type: 1 8-bit,
// 2 16-bit, 3 float 0 .. 1) to the 16-bit scale a shot's samples and white levels are measured on.
constexpr double toSixteenBitScale(int sampleType)
{
    return sampleType == 1 ? 257.0 : sampleType == 3 ? kRawWhiteLevel16 : 1.0;
}

// A channel of a patch is clipped where at least this share of the patch's sampled pixels reach
// the raw white level in it: a converter renders those pixels at the white level, whatever the
// light gave them. A patch whose mean only comes near the level, none of its pixels at it, is not
// clipped; a stray hot pixel or two do not clip a patch either.
constexpr double kRawClippedPixelShare = 0.01;

// Whether a patch with this share (0 .. 1) of its pixels at the raw white level in a channel is
// clipped there.
inline bool isRawClippedShare(double share)
{
    return share >= kRawClippedPixelShare;
}

// The share as the measurement file holds it, to four decimals: rounded down, and never across
// the line of isRawClippedShare, so that the fit, which reads the file, and the quality view,
// which holds the share itself, call the same patches clipped (2 of 201 pixels, 0.00995, would
// round up to the line).
double rawClippedShareToFourDecimals(double share);

// A patch that may name the white: its reference Lab (D50) and whether it is clipped.
struct WhiteCandidate
{
    double L, a, b;
    bool clipped;
};

// What the rule found among a shot's patches.
struct WhiteChoice
{
    int index = -1;               // the patch the figures are balanced on, -1 for none
    bool lightestClipped = false; // the chart's lightest patch (its white) is clipped
    bool overexposed = false;     // the chart cannot be measured: too many patches clipped, or no
                                  // unclipped grey to balance on in place of the white
    int clipped = 0;              // the patches clipped, the white among them where it is
};

// The largest C*ab of a chart's grey.
constexpr double kGreyChroma = 5.0;
// The share of a chart's patches that must stay unclipped for its shot to be measured: below it
// the figures and the fit would stand on the darkest few patches alone.
constexpr double kMeasurableShare = 2.0 / 3.0;

// The patch that names the white: the lightest by its reference, unless it is clipped; then the
// lightest unclipped grey patch (chroma within kGreyChroma) takes its place. A coloured patch is
// never used: its camera values tell the neutral only through a model of the camera. Where fewer
// than kMeasurableShare of the patches are unclipped, whichever they are, or the white is clipped
// and no grey is left unclipped, the shot is overexposed and no patch names its white. The first
// of equally light patches names it.
WhiteChoice whitePatchOf(const std::vector<WhiteCandidate>& patches);
