// The analysis object of automatic chart detection: it white-balances a reduced 8-bit copy of the
// chart image, cuts every row into runs of similar colour, grows runs of adjoining rows into
// roughly square patch regions and, once those are grouped and linked into a lattice (see
// CalculateMask.h), derives the four corners of the patch field from them.
//
// Colour comparisons are CIE94-form differences of the colours taken as gamma-2.2 RGB; a
// difference above 15 separates two runs. Coordinates are pixel indices of the analysed image,
// x to the right and y down the image.
#pragma once

#include <cstddef>
#include <vector>

#include "ColorScience/ColorRecords.h"

// One run of similar colour in one image row. Colours are on 0..255, hue in degrees, lightness
// and saturation on 0..100 (HLS of the mean colour).
struct LineColor
{
    float meanL = 0.0f;
    float meanR = 0.0f;
    float meanG = 0.0f;
    float meanB = 0.0f;
    float sdR = 0.0f;
    float sdG = 0.0f;
    float sdB = 0.0f;
    float hue = 0.0f;
    float lightness = 0.0f;
    float saturation = 0.0f;
    int startX = 0;
    int endX = 0;   // last pixel of the run; a run's length is endX - startX throughout
};

// The value of a lattice direction that was never set: outside every range a direction can
// take, so that no test on it mistakes it for a real link.
constexpr float kNoLatticeAngle = -1000.0f;

// Runs of consecutive rows that join into one candidate patch.
struct LineRegion
{
    bool isSquare = false;
    int extent = 0;            // sum of the lengths of the runs added after the first
    float centreX = 0.0f;
    float centreY = 0.0f;
    float linkDx = -1.0f;      // vector to the neighbour linked last
    float linkDy = -1.0f;
    int rightIndex = -1;       // index of the right neighbour in the merged sequence
    float rightAngle = kNoLatticeAngle;
    int downIndex = -1;        // index of the lower neighbour
    float downAngle = kNoLatticeAngle;
    std::vector<int> rows;     // image row of each run, parallel to segments
    std::vector<LineColor> segments;
};

// A group of regions of similar size.
struct PatchSequence
{
    int count = 0;             // regions added after the first
    int refExtent = 0;
    int meanExtent = 0;
    std::vector<LineRegion> regions;
};

// The runs of one image row (or column).
struct LineSegments
{
    int index = 0;
    std::vector<LineColor> runs;
};

// A point in pixels of the analysed image.
struct DetectPoint
{
    double x = -1.0;
    double y = -1.0;
};

// Corner points of a region: of the run ends on the region's outline, the one nearest to the
// corresponding corner of its bounding box; the first run in order wins a tie. A region
// without runs gives (-1, -1).
DetectPoint regionTopLeft(const LineRegion& region);
DetectPoint regionTopRight(const LineRegion& region);
DetectPoint regionBottomLeft(const LineRegion& region);
DetectPoint regionBottomRight(const LineRegion& region);

// CIE94-form difference of two 8-bit RGB colours, both taken as gamma-2.2 RGB.
float detectionDeltaE(float r1, float g1, float b1, float r2, float g2, float b2);

// Direction of a lattice vector in degrees: 0 along +x, 90 straight down the image, -180..180.
float latticeDirection(float dx, float dy);

// Counts the patches along a region's chain to the right (or downwards) with the lattice
// spacing unit: a step of about two or three spacings counts the patches missing in between;
// a step above 3.5 spacings cuts the chain there (the link is removed). A chain that comes
// back to a region already on it ends there. Returns the count; *last gets the chain's last
// region.
int countLatticeChain(PatchSequence& sequence, int start, bool toRight, double unit, int* last);

class TargetRec
{
public:
    TargetRec();
    // pixels: width x height 0xAARRGGBB values, row after row; not owned; white-balanced in place.
    TargetRec(int width, int height, unsigned int* pixels);

    TargetRec(const TargetRec&) = delete;
    TargetRec& operator=(const TargetRec&) = delete;

    void mAutoWhite();
    void mAnalyzeRow(int y);
    bool mAnalyzeRegion(int y, int x, LineRegion* region, int lightnessThreshold);
    bool mIsSquare(const LineRegion* region) const;
    // Grows a region from every run of every row (each row's runs as they stood before its own
    // regions were grown), keeps the square ones in `regions` and marks their runs as used.
    void mFindSquareRegions(int lightnessThreshold);

    std::vector<LineColor> mGetSegments(int y) const;
    std::vector<LineColor> mGetVertSegments(int x) const;
    int mNumPixels(const LineRegion* region) const;
    bool mPercent25(float a, float b) const;
    void mSetRatio(float ratio) { maxRatio = ratio; }
    void mSetSegments(const LineRegion& region);
    void mAnalyzeArea(int y, int x, float maxDeltaE) const;

    // Corner rules; x and y are the four corners in pixels (top-left, top-right, bottom-left,
    // bottom-right), written only on success.
    bool mFindHuesBoundary(std::vector<PatchSequence>& sequences, double* x, double* y) const;
    void mFindBoundary(PatchSequence* sequence, int start, int* columnsFound, int* rowsFound,
                       double* x, double* y) const;
    bool mFindMaxRegions(PatchSequence* sequence, int n, int* columnsFound, int* columnStart,
                         int* rowsFound, int* rowStart, int columns, int rows,
                         double* x, double* y) const;
    float mComputeGap(const PatchSequence* sequence, int region) const;

    bool mFindRegion(const std::vector<PatchSequence>& sequences, int row, int x, int* sequence,
                     int* region, int* run) const;
    bool mFindRegion(const PatchSequence* sequence, int row, int x, int* region, int* run) const;
    bool mFindHueInRegion(const std::vector<PatchSequence>& sequences, float hue, int* sequence,
                          int* region, int* run) const;
    bool mFindHueInPatchSequence(const PatchSequence& sequence, float hue, int* region,
                                 int* run) const;
    int mFindHuesInRegion(const std::vector<PatchSequence>& sequences) const;
    void mSatInPatchSequence(const PatchSequence& sequence, float* mean, float* maximum) const;
    void mFindDistances(const PatchSequence* sequence, int region, float* dx, float* dy) const;
    void mMergeRegions(PatchSequence* a, const PatchSequence* b) const;

    unsigned int* pixels = nullptr;
    int width = -1;
    int height = -1;
    std::vector<LineSegments> rowSegments;
    std::vector<LineSegments> columnSegments;
    std::vector<LineRegion> regions;
    float maxRatio = 1.25f;

private:
    const LineSegments* rowRecord(int y) const;

    // Lab values of recently seen pixel colours (direct-mapped): flat patches repeat a few
    // colours many times, and each conversion costs six powers.
    struct LabCacheEntry
    {
        unsigned int rgb = 0xffffffffu;   // no colour: real keys have a zero top byte
        float L = 0.0f, a = 0.0f, b = 0.0f;
    };
    std::vector<LabCacheEntry> labCache_;

    // Lab of the mean colour of run k of row y. Region growth compares every run below a
    // region with the region's last run, and regions that fail the square test are grown again
    // from each of their runs: the same runs are compared over and over. Each entry remembers
    // the colour it was made from, so a run whose colour changed (marked as used) is converted
    // anew.
    LABCol runLab(int y, size_t k) const;
    struct RunLabEntry
    {
        float r = -1.0f, g = -1.0f, b = -1.0f;   // no colour: means are never negative
        LABCol lab{0.0f, 0.0f, 0.0f};
    };
    mutable std::vector<std::vector<RunLabEntry>> runLab_;   // per row, parallel to its runs

    // Steps of region growth remembered while all regions of an image are grown: regions that
    // fail the square test (the chart's frame, the background) are grown again from each of
    // their runs, through the same rows, so the whole search would take time quadratic in the
    // image height. A step is the run taken in row y + 1 below the reference run k of row y;
    // marking a region's runs as used starts a new generation and forgets the steps into and
    // out of the rows it marked.
    struct GrowthMemo
    {
        struct Step
        {
            unsigned generation = 0;   // when worked out; 0: never
            int taken = -1;            // index of the run taken, -1: the growth ends
        };
        unsigned generation = 1;
        std::vector<char> ordered;             // per row: runs in order, not overlapping
        std::vector<unsigned> marked;          // per row: generation of the last marking there
        std::vector<std::vector<Step>> next;   // per row, parallel to its runs
    };
    bool growRegion(int y, int x, LineRegion* region, int lightnessThreshold, GrowthMemo* memo);
};
