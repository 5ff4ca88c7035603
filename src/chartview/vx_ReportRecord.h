// Everything one QA report shows: the job's profile and camera texts, the chart image names, the
// shots' EXIF facts, the colour-difference formula, one row per measured patch, three delta E
// blocks and the Metamorfoze verdict. A plain value: the overlay rebuilds its record on every
// QA measurement, and a report works on its own copy (the containers are shared until written).
#pragma once

#include "ExifInfo.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>

// Delta E statistics of one group of patches. While a group is being collected, average holds
// the running sum and stdDev the running sum of squares; finalize turns them into the mean and
// the population standard deviation once, after the last patch.
struct vx_ReportDeltaE
{
    double average = 0.0;
    double peak = 0.0;
    double stdDev = 0.0;
    int count = 0;

    // The first patch sets the peak, later ones raise it.
    void accumulate(double deltaE);
    // sqrt(mean of squares - square of mean), 0 when that is not positive; all 0 without patches.
    void finalize();
};

struct vx_ReportPatch
{
    int index = 0;                          // running number in the measurement, from 1
    QString colorName;
    double deviceColor[3] = {0, 0, 0};      // camera values 0..1 (one channel repeated for grey)
    double measuredLab[3] = {0, 0, 0};
    double measuredDeviceColor[3] = {0, 0, 0};  // display RGB 0..1 of the measured Lab
    double referenceLab[3] = {0, 0, 0};
    double referenceDeviceColor[3] = {0, 0, 0}; // display RGB 0..1 of the reference Lab
    double deltaE = 0.0;
    QColor toleranceColor;                  // the patch's class colour (invalid when unset)
    double deltaL = 0.0;
    double deltaA = 0.0;                    // measured minus reference; 0 for a grey image
    double deltaB = 0.0;
    double deltaC = 0.0;
    double deltaH = 0.0;
    bool passed = false;                    // the patch met its Metamorfoze limits
    bool clipped = false;                   // the shot clipped the patch in a raw channel
};

class vx_ReportRecord
{
public:
    void clear();

    QString profileName;
    QString profileType;
    // 0 delta E 76, 1 delta E 94, 2 delta E 2000, 3 delta E 2000 with lightness weight 1.
    int colorToleranceModel = 2;
    QString cameraName;
    QStringList targetFileNames;
    // A job of several targets: the one whose statistics and patches the record holds (from 0),
    // its name and its shot's file name; targetCount 1 for a job of one.
    int shownTarget = 0;
    int targetCount = 1;
    QString shownTargetName;
    QString shownShotName;
    QVector<ExifInfo> exifInfos;
    QVector<vx_ReportPatch> patches;
    vx_ReportDeltaE deltaEAll;
    vx_ReportDeltaE deltaEBlack;   // patches marked "BK"
    vx_ReportDeltaE deltaEWhite;   // patches marked "LC"
    bool metamorfozePassed = false;
    bool metamorfozeActive = false;
    // The exposure, in EV from the shot's own, at which the figures hold: a camera profile that
    // leaves the tone to the raw converter is judged at the exposure that suits the chart best.
    double exposureEV = 0.0;
    // The chart's lightest patch is clipped in a channel of the shot: a camera profile's fit is
    // balanced on the lightest unclipped grey, and so are its figures where the raw file records
    // no neutral (vx_PatchEvaluator::shotWhite).
    bool whiteClipped = false;
    // A camera profile's figures are balanced on the as-shot neutral the raw file records, as a
    // converter balances the shot, not on a patch of the chart.
    bool fileNeutral = false;
    // The patches clipped in a channel of the shot, the white among them where it is
    // (whitePatchOf): a camera profile is made without them, and its figures judge them as a raw
    // converter renders them.
    int clippedPatches = 0;
    // The shot is clipped past measuring (whitePatchOf): the record holds no figures.
    bool overexposed = false;
    // The figures of the patches that are not clipped: what a profile could be fitted from, and
    // what says whether it is of use where the shot clipped others.
    vx_ReportDeltaE deltaEUnclipped;
    // The colour differences are of lightness alone: a grey profile renders no colour.
    bool lightnessOnly = false;
    // Where the figures are balanced on the raw file's neutral (fileNeutral): the same patches
    // balanced on the chart's grey, as the profile's fit is (all, and those not clipped), and how
    // far apart the chart's unclipped greys lie between the two balances (mean a*b* distance). A
    // neutral set for another light than the shot's tints every grey by it, whatever the profile.
    vx_ReportDeltaE deltaEGreyBalanced;
    vx_ReportDeltaE deltaEGreyBalancedUnclipped;
    double greysApartByWhiteBalance = 0.0;
    // The file's neutral lies far from the chart's greys: its white balance is another light's.
    bool whiteBalanceOfAnotherLight() const;
};

// How far apart, in mean a*b* over the chart's greys, the file's white balance puts them from
// where the chart's grey balances them, before the file's neutral counts as another light's.
// Balanced right, the two lie within a few tenths (the grey estimate differs from the camera's
// neutral only by the patch's noise); a grey tinted by 5 is plainly off-neutral, over twice the
// strictest tolerance for a grey (2, Metamorfoze's grey balance), while a camera's preset of a
// neighbouring light (daylight under D65, tungsten under A) tints less.
constexpr double kWhiteBalanceApartDeltaAB = 5.0;
