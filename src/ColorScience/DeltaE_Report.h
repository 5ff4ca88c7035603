// The fit statistics of one profile computation, which the set statistics of the colour
// differences (DeltaE.h) also return. Colour differences in the formula the run chose.
#pragma once

struct DeltaE_Report
{
    float mean;     // mean colour difference
    float max;      // largest colour difference
    float std_dev;  // standard deviation
    float gb_mean;  // mean over the grey-balance patches
    float gb_max;   // maximum over the grey-balance patches
    float lc_mean;  // mean over the lightness-control patches, -1 without
    float bk_mean;  // mean over the black patches, -1 without
    // The exposure, in EV from the shot's own as a raw converter shows it, at which the figures
    // hold: a camera profile that leaves the tone to the converter is judged at the exposure that
    // suits the chart best, and this is what its user sets on top of the baseline exposure offset
    // the profile holds (the converter adds that itself). 0 for figures of the shot as exposed.
    float exposure_ev;
    // The same for the second shot (of a dual-light camera profile the one under Standard
    // Illuminant A, of a job of several shots of one light its second target's), judged at the
    // exposure that suits that shot: each shot is set on its own in the converter, and a shot
    // taken brighter or darker than the other needs an exposure of its own. exposure_ev is then
    // the first shot's, and the figures above are each shot's at its own exposure. Equal to
    // exposure_ev for a profile of one shot.
    float second_exposure_ev = 0.0f;
    // A camera profile whose own tone curve fixes the exposure, written with a baseline exposure
    // offset: the mean as a converter renders the shot without that offset, so that a rendering
    // the offset spoils can be told from a poor fit. -1 for any other profile.
    float mean_without_offset = -1.0f;
    // A camera profile's shot clipped past measuring (whitePatchOf): too many of the chart's
    // patches reached the raw white level, or its white did and no unclipped grey was left to
    // balance the shot on. The fit then writes no profile. overexposed is the first shot's (the
    // only one, or the one under D65 of a dual-light profile), second_overexposed the one under
    // Standard Illuminant A.
    bool overexposed = false;
    bool second_overexposed = false;
    // The run was to make a dual-light camera profile from two shots.
    bool dual_light = false;
    // A job of several shots of one light (one target each): the first shot clipped past
    // measuring (0 the first), -1 for none or for a job of one shot.
    int overexposed_shot = -1;
    // The exposure told for each shot of a camera profile (exposure_ev as above), in the order of
    // the job's targets: every shot is set on its own in the converter. Entries past the last shot
    // repeat the last one's.
    static constexpr int cMaxShots = 64;
    float shot_exposure_ev[cMaxShots] = {};
    // A job of several shots of one light refused for a profile that keeps the exposure of its
    // shots (exposures_differ), or a dual-light camera profile whose own tone curve holds one
    // exposure for both lights (written, not refused): how much more light, in EV, each shot was
    // given than the first (0 for the first and past the last shot).
    bool exposures_differ = false;
    float shot_exposure_apart_ev[cMaxShots] = {};
    // What the run read of each shot's light besides its exposure, in the order of the job's
    // targets (0 past the last shot), for the words of its result: veiling flare laid evenly over
    // the chart, as a share of the chart's white; glare, light over a few neighbouring patches
    // beyond what the light across the chart explains, its peak as a share of the white (0 for
    // none); the light at the chart's least lit corner against its middle, less 1 (0 for even
    // light, -0.25 for a quarter less). shot_light_unread: the shot's light is too uneven (glare,
    // fall-off past what can be fitted) for its exposure to be read, which is then not told.
    float shot_flare[cMaxShots] = {};
    float shot_glare[cMaxShots] = {};
    float shot_falloff[cMaxShots] = {};
    bool shot_light_unread[cMaxShots] = {};
};
