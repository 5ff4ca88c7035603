/*
 * Locates the patches of a colour chart in an RGB image and derives the chart's four corner
 * points. The constructor first rescales the pixels to white; mAnalyzeRow then cuts a row into
 * runs of similar colour, and mFindSquareRegions grows those runs downwards into patch regions, so
 * the rows must be analysed before it is called. The later searches work on a PatchSequence, whose
 * regions point to their right and lower neighbours by index. mFindBoundary, mFindMaxRegions and
 * mFindHuesBoundary turn such sequences into corners, written in the order top-left, top-right,
 * bottom-left, bottom-right. The row runs are shared state: accepting a region blanks the runs it
 * used.
 */
#include "TargetRec.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "ColorScience/ColorConversions.h"
#include "ColorScience/ColorRecords.h"
#include "ColorScience/DeltaE.h"
#include "ColorScience/DeviceRGB.h"

namespace {

// The run threshold: a colour difference above this separates two runs and keeps a run out of
// a region.
constexpr float kRunDeltaE = 15.0f;

// Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; whatever the top byte holds is
// ignored.
inline unsigned int channelR(unsigned int p) { return (p >> 16) & 0xffu; }
inline unsigned int channelG(unsigned int p) { return (p >> 8) & 0xffu; }
inline unsigned int channelB(unsigned int p) { return p & 0xffu; }

// Largest change of the Lab value (Euclidean) that a change of one unit in each of the three
// 8-bit channels can cause, anywhere in the colour cube: at most 5.66 (near (31, 49, 200)),
// measured by quarter-unit steps from every whole-unit point of the cube; taken with a margin.
constexpr float kLabPerRgbUnit = 8.0f;

// True when a pixel is certainly no more than the run threshold away from the run's mean colour,
// knowing only the Lab of an earlier mean (anchorLab) and how far (largest channel difference)
// the mean has moved since. The colour difference used never exceeds the Euclidean Lab
// distance, which the move changes by at most kLabPerRgbUnit per unit; the margin of 0.5 covers
// rounding. Deciding otherwise needs the exact Lab of the mean.
bool surelyWithinRun(const LABCol& anchorLab, const LABCol& pixelLab, float drift)
{
    const float dL = anchorLab.L - pixelLab.L;
    const float da = anchorLab.a - pixelLab.a;
    const float db = anchorLab.b - pixelLab.b;
    // With a Lab distance of 6 and a drift of 1 the bound is 6 + 8 = 14, below 14.5, so the pixel
    // belongs to the run. With a drift of 1.1 it is 14.8, and false then means only "undecided",
    // not "apart".
    return std::sqrt(dL * dL + da * da + db * db) + kLabPerRgbUnit * drift < kRunDeltaE - 0.5f;
}

// Takes channels from 0 to 255, fractions included, because the run means are passed through here
// as well as whole pixel values.
LABCol labOf(float r, float g, float b)
{
    // 8-bit values enter the colour code on the 16-bit scale.
    XYZCol xyz{0.0f, 0.0f, 0.0f};
    // The factor 257 maps 255 exactly onto 65535, the top of the 16-bit range, and leaves 0 at 0.
    RGB162XYZGamma(r * 257.0f, g * 257.0f, b * 257.0f, &xyz.X, &xyz.Y, &xyz.Z, 2.2f, true);
    LABCol lab{0.0f, 0.0f, 0.0f};
    XYZ2Lab(&xyz, &lab);
    return lab;
}

// Spread of one channel over n samples with the sums s and s2. The factor n + 1 (not n) is that
// of the run statistics this detection has always used; zero samples have no spread.
float spread(int n, double s, double s2)
{
    if (n <= 0)
        return 0.0f;
    // Two samples of 10 and 14 give s = 24 and s2 = 296, so v = (3 * 296 - 576) / 6 = 52 and the
    // spread is about 7.2. The product n * (n + 1) is taken in double, as it would overflow an int
    // for long runs.
    const double v = ((n + 1) * s2 - s * s) / (double(n) * double(n + 1));
    return v > 0.0 ? float(std::sqrt(v)) : 0.0f;
}

inline double pointDistance(int x1, int y1, double x2, double y2)
{
    const double dx = double(x1) - x2;
    const double dy = double(y1) - y2;
    return std::sqrt(dx * dx + dy * dy);
}

// The corner point of a region: of the points (startX or endX, row) of its runs, the one nearest
// to (refX, first or last row).
DetectPoint regionCorner(const LineRegion& region, bool right, bool bottom)
{
    DetectPoint best;
    // Rows and segments are parallel lists, entry k of one belonging to entry k of the other. If
    // they are empty or differ in length, no corner can be formed and the default point is
    // returned.
    if (region.segments.empty() || region.rows.size() != region.segments.size())
        return best;
    // The reference x is the outermost border over all runs, not that of the first or last row, so
    // a tilted patch still yields the point closest to the corner of its bounding box.
    int xmin = 99999;
    int xmax = 0;
    for (const LineColor& s : region.segments) {
        xmin = std::min(xmin, s.startX);
        xmax = std::max(xmax, s.endX);
    }
    const double refX = right ? xmax : xmin;
    const double refY = bottom ? region.rows.back() : region.rows.front();
    double bestDist = DBL_MAX;
    for (size_t k = 0; k < region.segments.size(); ++k) {
        const int px = right ? region.segments[k].endX : region.segments[k].startX;
        const int py = region.rows[k];
        const double d = pointDistance(px, py, refX, refY);
        // The strict comparison keeps the earliest run when two points are equally near.
        if (d < bestDist) {
            bestDist = d;
            best.x = px;
            best.y = py;
        }
    }
    return best;
}

bool finitePoint(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

} // namespace

DetectPoint regionTopLeft(const LineRegion& region) { return regionCorner(region, false, false); }
DetectPoint regionTopRight(const LineRegion& region) { return regionCorner(region, true, false); }
DetectPoint regionBottomLeft(const LineRegion& region) { return regionCorner(region, false, true); }
DetectPoint regionBottomRight(const LineRegion& region) { return regionCorner(region, true, true); }

// Converts both colours on every call. Code that compares many pixels with one mean keeps the Lab
// values itself and calls DeltaE96 directly, as mAnalyzeRow does.
float detectionDeltaE(float r1, float g1, float b1, float r2, float g2, float b2)
{
    return DeltaE96(labOf(r1, g1, b1), labOf(r2, g2, b2), nullptr);
}

// Treats the step (dx, dy) as an a/b pair, so that its hue angle is the direction of the step.
// Angles from 180 upwards are folded to negative ones: 350 becomes -10, which keeps directions
// just either side of zero numerically close.
float latticeDirection(float dx, float dy)
{
    float chroma = 0.0f;
    float hue = 0.0f;
    ab2ch_360(dx, dy, &chroma, &hue);
    if (hue >= 180.0f)
        hue -= 360.0f;
    return hue;
}

// Follows the right or down links from a start region and returns how many lattice places the
// chain spans, including places skipped because their patch was not found. The last region reached
// goes to last. The sequence may change: a link that is too long is removed. An invalid start
// gives 0 and hands start back in last.
int countLatticeChain(PatchSequence& sequence, int start, bool toRight, double unit, int* last)
{
    const int n = int(sequence.regions.size());
    int count = 1;
    int p = start;
    if (p < 0 || p >= n) {
        if (last)
            *last = start;
        return 0;
    }
    // Links normally advance along the lattice; a chain that returns to a region it has passed
    // (nearly opposite lattice directions, odd layouts) ends there instead of running forever.
    std::vector<char> seen(size_t(n), 0);
    // The start counts as passed, so a link leading back to it ends the chain.
    seen[size_t(p)] = 1;
    for (;;) {
        LineRegion& rp = sequence.regions[size_t(p)];
        const int q = toRight ? rp.rightIndex : rp.downIndex;
        if (q < 0 || q >= n || seen[size_t(q)])
            break;
        const LineRegion& rq = sequence.regions[size_t(q)];
        const float step = toRight ? rq.centreX - rp.centreX : rq.centreY - rp.centreY;
        const double s = step;
        // A step beyond 3.5 units is taken to lead out of the lattice. The link is cut in the
        // sequence itself, so later walks over the same regions stop here too.
        if (s > 3.5 * unit) {
            if (toRight)
                rp.rightIndex = -1;
            else
                rp.downIndex = -1;
            break;
        }
        // The step is rounded to whole places. With a unit of 20, centres at 100, 120 and 160
        // count 1 for the start, 1 for the step of 20 and 2 for the step of 40, making 4; a step
        // of 80 exceeds 70 and would be cut.
        if (s > 2.5 * unit)
            count += 3;
        else if (s > 1.5 * unit)
            count += 2;
        else
            count += 1;
        seen[size_t(q)] = 1;
        p = q;
    }
    if (last)
        *last = p;
    return count;
}

TargetRec::TargetRec() = default;

// Keeps the caller's pixel pointer without copying, so the buffer must stay alive as long as the
// object reads it, and it must be writable, because the white scaling happens in place.
TargetRec::TargetRec(int width_, int height_, unsigned int* pixels_)
    : pixels(pixels_), width(width_), height(height_)
{
    // Scaling comes first because all later colour tests compare against fixed thresholds and
    // should see the balanced values.
    mAutoWhite();
    if (height > 0) {
        rowSegments.resize(size_t(height));
        for (int y = 0; y < height; ++y)
            rowSegments[size_t(y)].index = y;
    }
    if (width > 0) {
        columnSegments.resize(size_t(width));
        for (int x = 0; x < width; ++x)
            columnSegments[size_t(x)].index = x;
    }
}

// Takes the brightest pixel, by the mean of its channels, as white and scales each channel so that
// this pixel comes out at 255. If it is (250, 240, 200), a pixel of (125, 120, 100) becomes (127,
// 127, 127). The top byte of every pixel is cleared on the way.
void TargetRec::mAutoWhite()
{
    if (!pixels || width <= 0 || height <= 0)
        return;
    // Multiplying as size_t keeps a large image from overflowing int.
    const size_t count = size_t(width) * size_t(height);
    float best = 0.0f;
    unsigned int rw = 0, gw = 0, bw = 0;
    for (size_t i = 0; i < count; ++i) {
        const unsigned int p = pixels[i];
        const float l = float(channelR(p) + channelG(p) + channelB(p)) / 3.0f;
        // Among equally bright pixels the first one wins. In an entirely black image nothing beats
        // zero, all factors become 0 and the image stays black.
        if (l > best) {
            best = l;
            rw = channelR(p);
            gw = channelG(p);
            bw = channelB(p);
        }
    }
    // A white channel of zero would make its factor infinite (and 0 x infinity not a number):
    // that channel simply becomes zero everywhere.
    const float fR = rw ? 255.0f / float(rw) : 0.0f;
    const float fG = gw ? 255.0f / float(gw) : 0.0f;
    const float fB = bw ? 255.0f / float(bw) : 0.0f;
    // The limits are checked before the cast because a pixel can exceed the white one in a single
    // channel. With white at (250, 240, 200), a blue of 230 scales to about 293 and is held at
    // 255.
    auto scale = [](unsigned int c, float f) -> unsigned int {
        const float v = float(c) * f;
        if (!(v > 0.0f))
            return 0u;
        if (v >= 256.0f)
            return 255u;
        return std::min(255u, static_cast<unsigned int>(v));
    };
    for (size_t i = 0; i < count; ++i) {
        const unsigned int p = pixels[i];
        pixels[i] = (scale(channelR(p), fR) << 16) | (scale(channelG(p), fG) << 8) | scale(channelB(p), fB);
    }
}

// Every row lookup with an uncertain index goes through this bounds check; null stands for a row
// without a record.
const LineSegments* TargetRec::rowRecord(int y) const
{
    if (y < 0 || size_t(y) >= rowSegments.size())
        return nullptr;
    return &rowSegments[size_t(y)];
}

// Splits one row into runs in a single pass from left to right. Each pixel is compared with the
// running mean of the current run, and a colour difference above kRunDeltaE closes that run and
// opens the next at this pixel. Runs are appended to the row's list, which is not emptied here, so
// a row should be analysed once.
void TargetRec::mAnalyzeRow(int y)
{
    if (!pixels || y < 0 || y >= height || width <= 0 || size_t(y) >= rowSegments.size())
        return;
    // The image is stored row by row, width values each, with no padding between rows.
    const unsigned int* row = pixels + size_t(y) * size_t(width);
    std::vector<LineColor>& out = rowSegments[size_t(y)].runs;

    double rowSum = 0.0;
    for (int x = 0; x < width; ++x)
        rowSum += double(channelR(row[x]) + channelG(row[x]) + channelB(row[x])) / 3.0;
    const float rowMean = float(rowSum / width);

    int n = 0;
    int start = -1;
    double sR = 0, sG = 0, sB = 0, sR2 = 0, sG2 = 0, sB2 = 0, sL = 0;
    // The row mean is just a seed; it can reach a run only when the row is a single pixel wide.
    // Otherwise the mean of the counted pixels has replaced it before a run is written.
    float meanL = rowMean;
    // Seeding the mean with the first pixel makes that pixel compare equal to itself, so no border
    // can appear at x = 0.
    float mR = float(channelR(row[0]));
    float mG = float(channelG(row[0]));
    float mB = float(channelB(row[0]));

    // The cache holds one entry per slot and survives from row to row. Its size must stay a power
    // of two, since the slot is picked by masking with size - 1.
    constexpr size_t kCacheSize = 1u << 16;
    if (labCache_.size() != kCacheSize)
        labCache_.assign(kCacheSize, LabCacheEntry());
    LABCol pixelLab{0.0f, 0.0f, 0.0f};
    // The mean colour changes with nearly every pixel, but not inside a noise-free flat area.
    float lastMR = -1.0f, lastMG = -1.0f, lastMB = -1.0f;
    LABCol meanLab{0.0f, 0.0f, 0.0f};
    // The last mean colour converted exactly. Inside a patch the mean drifts by a fraction of a
    // unit per pixel, and a pixel close to it in Lab cannot be 15 away from the true mean.
    bool anchored = false;
    // aR, aG and aB are the mean colour that meanLab was computed from. They must change together
    // with it, or the drift would be measured from the wrong colour.
    float aR = 0.0f, aG = 0.0f, aB = 0.0f;

    for (int x = 0; x < width; ++x) {
        const unsigned int p = row[x] & 0xffffffu;
        const float R = float(channelR(p));
        const float G = float(channelG(p));
        const float B = float(channelB(p));
        const float L = (R + G + B) / 3.0f;
        // The multiplication scatters neighbouring colours over the slots. Two colours can still
        // share one, so the stored rgb is compared, and a mismatch simply replaces the entry.
        LabCacheEntry& e = labCache_[((p * 2654435761u) >> 16) & (kCacheSize - 1)];
        if (e.rgb != p) {
            const LABCol lab = labOf(R, G, B);
            e = {p, lab.L, lab.a, lab.b};
        }
        pixelLab = {e.L, e.a, e.b};
        bool apart = false;
        const float drift = std::max({std::fabs(mR - aR), std::fabs(mG - aG), std::fabs(mB - aB)});
        // The exact comparison is needed only when the cheap bound cannot rule a border out. The
        // anchor is not reset at a border: the bound concerns colours, not runs, and a strongly
        // different new mean produces a large drift that forces the exact path.
        if (!anchored || !surelyWithinRun(meanLab, pixelLab, drift)) {
            if (mR != lastMR || mG != lastMG || mB != lastMB) {
                meanLab = labOf(mR, mG, mB);
                lastMR = mR;
                lastMG = mG;
                lastMB = mB;
            }
            anchored = true;
            aR = mR;
            aG = mG;
            aB = mB;
            apart = DeltaE96(meanLab, pixelLab, nullptr) > kRunDeltaE;
        }
        // The second condition covers a row in which no border was found: at its last pixel one
        // run from 0 to width - 2 is recorded. Since it starts at 0, growRegion will not start a
        // region from it.
        if (apart || (start == -1 && x == width - 1)) {
            LineColor c;
            c.meanL = meanL;
            c.meanR = mR;
            c.meanG = mG;
            c.meanB = mB;
            c.sdR = spread(n, sR, sR2);
            c.sdG = spread(n, sG, sG2);
            c.sdB = spread(n, sB, sB2);
            RGBCol mean{mR, mG, mB};
            RGB2HLS(&mean, &c.hue, &c.lightness, &c.saturation);
            c.startX = start < 0 ? 0 : start;
            // endX is the last pixel inside the run. A run over pixels 10 to 19 is closed at x =
            // 20 and stored as 10 and 19, so endX - startX is 9, one less than its pixel count;
            // the width limits elsewhere use this difference.
            c.endX = x - 1;
            out.push_back(c);
            n = 0;
            sR = sG = sB = sR2 = sG2 = sB2 = sL = 0.0;
            // The pixel that closed the run belongs to the new one: the sums are zero here, and
            // the lines below add it as the first sample.
            start = x;
        }
        ++n;
        sR += R;
        sG += G;
        sB += B;
        // The squares are summed in double, because in float a long bright run would lose the low
        // digits that spread depends on.
        sR2 += double(R) * R;
        sG2 += double(G) * G;
        sB2 += double(B) * B;
        sL += L;
        mR = float(sR / n);
        mG = float(sG / n);
        mB = float(sB / n);
        meanL = float(sL / n);
    }
    // The run reaching the row's end stays open and is dropped: its right border is unknown.
}

// Grows a single region without the step memo, which pays off only when many starts are tried.
bool TargetRec::mAnalyzeRegion(int y, int x, LineRegion* region, int t)
{
    return growRegion(y, x, region, t, nullptr);
}

// Region growth with an optional memo of its steps (see GrowthMemo).
bool TargetRec::growRegion(int y, int x, LineRegion* region, int t, GrowthMemo* memo)
{
    const LineSegments* rec = rowRecord(y);
    if (!region || !rec)
        return false;
    const LineColor* s = nullptr;
    size_t sIndex = 0;
    for (const LineColor& c : rec->runs) {
        if (c.startX <= x && x < c.endX) {
            s = &c;
            break;
        }
        ++sIndex;
    }
    // A run touching the left border may be cut by the image edge.
    if (!s || s->startX == 0)
        return false;
    // The start is stored before the tests below, so the caller has to clear the region before
    // using it again.
    region->rows.push_back(y);
    region->segments.push_back(*s);
    if (s->endX - s->startX < 5)
        return false;
    // A dark start is accepted if it is strongly coloured, so that deep blue or red patches are
    // not mistaken for the chart's frame.
    if (s->lightness < float(t) && s->saturation < 50.0f)
        return false;
    if (y >= height - 1)
        return false;

    // The reference is replaced by each run taken, so colour and position are compared with the
    // row just above and not with the start. A patch may therefore shade gradually, or lean
    // sideways, without being cut off.
    LineColor ref = *s;
    size_t refIndex = sIndex;
    bool labKnown = false;
    LABCol refLab{0.0f, 0.0f, 0.0f};
    for (int yy = y + 1; yy < height; ++yy) {
        const LineSegments* next = rowRecord(yy);
        if (!next)
            break;
        const std::vector<LineColor>& runs = next->runs;
        // In a row whose runs lie in order without overlapping, nothing after a taken run (the
        // new reference) can overlap it: at most one run is taken, and which one depends only
        // on the reference run. The memo keeps that step for every reference met.
        const bool ordered = memo && memo->ordered[size_t(yy)];
        int* step = nullptr;
        if (ordered) {
            // Step yy - 1 to yy is filed under the upper row and the index of the reference run in
            // it. A step stored at generation 3 becomes stale once a region accepted as generation
            // 4 has marked either row, because 3 < 4; steps between untouched rows stay usable.
            GrowthMemo::Step& e = memo->next[size_t(yy - 1)][refIndex];
            // A step stays valid while neither of its two rows had runs marked as used.
            if (e.generation != 0 && e.generation >= memo->marked[size_t(yy - 1)]
                && e.generation >= memo->marked[size_t(yy)]) {
                if (e.taken < 0)
                    break;
                const LineColor& c = runs[size_t(e.taken)];
                region->rows.push_back(yy);
                region->segments.push_back(c);
                region->extent += c.endX - c.startX;
                ref = c;
                refIndex = size_t(e.taken);
                // The replayed step skips the colour conversion, so refLab no longer matches ref
                // and must be fetched again if a later row has to be searched.
                labKnown = false;
                continue;
            }
            e.generation = memo->generation;
            // Entered as "no run fits" beforehand, so the entry is already right if the search
            // below takes nothing.
            e.taken = -1;
            step = &e.taken;
        }
        if (!labKnown) {
            // The reference always lies in row yy - 1: each pass either takes a run of its own row
            // or ends the loop.
            refLab = runLab(yy - 1, refIndex);
            labKnown = true;
        }
        // In an ordered row the ends ascend, so a binary search skips all runs that end left of
        // the reference. Without that order the search has to look at every run.
        auto first = runs.begin();
        if (ordered)
            first = std::partition_point(runs.begin(), runs.end(),
                                         [&ref](const LineColor& c) { return c.endX < ref.startX; });
        bool taken = false;
        for (auto it = first; it != runs.end(); ++it) {
            const LineColor& c = *it;
            if (ordered && c.startX > ref.endX)
                break;
            // Runs must share at least one column with the reference; both borders are inclusive,
            // so touching in a single column is enough.
            if (c.startX > ref.endX || c.endX < ref.startX)
                continue;
            if (c.endX - c.startX < 4)
                continue;
            // The floor of 10 matters even for saturated runs: mSetSegments sets the lightness of
            // used runs to 0 but leaves their saturation, and without the floor such a run could
            // still pass this test.
            if (!(c.lightness >= float(t) || (c.lightness >= 10.0f && c.saturation >= 50.0f)))
                continue;
            const size_t k = size_t(it - runs.begin());
            const LABCol cLab = runLab(yy, k);
            if (DeltaE96(cLab, refLab, nullptr) > kRunDeltaE)
                continue;
            region->rows.push_back(yy);
            region->segments.push_back(c);
            region->extent += c.endX - c.startX;
            ref = c;
            refIndex = k;
            refLab = cLab;
            taken = true;
            // With an ordered row the first fit is final and is recorded. In an unordered row the
            // search goes on with the new reference, so the same row can contribute more than one
            // run.
            if (step) {
                *step = int(k);
                break;
            }
        }
        if (!taken)
            break;
    }

    region->isSquare = mIsSquare(region);
    // The centre is taken from the middle run instead of being averaged. For a run from 10 to 21
    // the integer division gives 11 / 2 + 10 = 15.
    const size_t m = region->segments.size() / 2;
    const LineColor& sm = region->segments[m];
    region->centreX = float((sm.endX - sm.startX) / 2 + sm.startX);
    region->centreY = float(region->rows[m]);
    region->linkDx = -1.0f;
    region->linkDy = -1.0f;
    // An index of -1 means "no neighbour" and ends every chain walk; the links are left for a
    // later step to fill in.
    region->rightIndex = -1;
    region->downIndex = -1;
    return true;
}

// Tries each run of each row, from the top down, as the start of a region and appends the square
// ones to regions. A run whose growth does not end in a square stays available, so a lower row of
// the same shape gets its own try. The memo keeps this affordable: a strip 200 rows tall would
// otherwise be searched anew from each of its rows.
void TargetRec::mFindSquareRegions(int t)
{
    GrowthMemo memo;
    memo.ordered.assign(rowSegments.size(), 0);
    memo.marked.assign(rowSegments.size(), 0);
    memo.next.resize(rowSegments.size());
    for (size_t y = 0; y < rowSegments.size(); ++y) {
        const std::vector<LineColor>& runs = rowSegments[y].runs;
        bool ordered = true;
        // Both conditions are strict enough that no column belongs to two runs. mSetSegments
        // leaves borders alone, so this flag stays valid for the whole search.
        for (size_t k = 0; k + 1 < runs.size() && ordered; ++k)
            ordered = runs[k].startX <= runs[k].endX && runs[k].endX < runs[k + 1].startX;
        memo.ordered[y] = ordered;
        // One step slot per run; the number of runs in a row must therefore not change while the
        // memo is in use.
        memo.next[y].assign(runs.size(), GrowthMemo::Step());
    }

    LineRegion work;
    std::vector<LineColor> runs;
    for (int row = 0; row < height && size_t(row) < rowSegments.size(); ++row) {
        runs = rowSegments[size_t(row)].runs;
        // Only the start column is read from the copy. growRegion looks at the live runs, so it
        // sees at once what an earlier region in this row has used.
        for (const LineColor& s : runs) {
            // Emptied, not replaced: its lists keep their room for the next region.
            work.rows.clear();
            work.segments.clear();
            work.isSquare = false;
            work.extent = 0;
            if (growRegion(row, s.startX, &work, t, &memo) && work.isSquare) {
                regions.push_back(work);
                // Marking must follow acceptance immediately; otherwise the next row of this same
                // patch would start a second, slightly shorter region.
                mSetSegments(work);
                // Used runs can no longer be taken: the steps into and out of their rows may
                // have changed.
                ++memo.generation;
                for (int y : work.rows)
                    if (y >= 0 && size_t(y) < memo.marked.size())
                        memo.marked[size_t(y)] = memo.generation;
            }
        }
    }
}

// Returns the Lab value of run k in row y, converting it only when the stored mean colour differs
// from the current one. Blanking a run in mSetSegments changes its mean, so its old value is not
// reused. Neither index is checked, and although the method is const it writes to runLab_.
LABCol TargetRec::runLab(int y, size_t k) const
{
    const std::vector<LineColor>& runs = rowSegments[size_t(y)].runs;
    if (runLab_.size() != rowSegments.size())
        runLab_.resize(rowSegments.size());
    std::vector<RunLabEntry>& memo = runLab_[size_t(y)];
    if (memo.size() != runs.size())
        memo.assign(runs.size(), RunLabEntry());
    const LineColor& c = runs[k];
    RunLabEntry& e = memo[k];
    if (e.r != c.meanR || e.g != c.meanG || e.b != c.meanB) {
        e.r = c.meanR;
        e.g = c.meanG;
        e.b = c.meanB;
        e.lab = labOf(c.meanR, c.meanG, c.meanB);
    }
    return e.lab;
}

// Accepts a region that fills more than half of its bounding box and whose sides differ by no more
// than maxRatio. Twenty equal runs of width 20 in rows 5 to 24 give area 400, w = 20 and h = 19: a
// fill of about 1.05 and a side ratio of about 1.05. The fill can exceed 1 because h is one less
// than the number of rows.
bool TargetRec::mIsSquare(const LineRegion* region) const
{
    if (!region || region->segments.empty() || region->rows.empty())
        return false;
    long long area = 0;
    int xmin = 99999;
    int xmax = 0;
    for (const LineColor& s : region->segments) {
        area += s.endX - s.startX;
        xmin = std::min(xmin, s.startX);
        xmax = std::max(xmax, s.endX);
    }
    const int w = xmax - xmin;
    const int h = region->rows.back() - region->rows.front();
    // A region of a single row has h = 0 and is refused here, which also keeps the divisions below
    // from dividing by zero.
    if (w <= 0 || h <= 0)
        return false;
    if (float(area) / (float(w) * float(h)) <= 0.5f)
        return false;
    return float(std::max(w, h)) / float(std::min(w, h)) <= maxRatio;
}

// Returns a copy, so later blanking of runs does not show in it; a row outside the image gives an
// empty list.
std::vector<LineColor> TargetRec::mGetSegments(int y) const
{
    const LineSegments* rec = rowRecord(y);
    return rec ? rec->runs : std::vector<LineColor>();
}

std::vector<LineColor> TargetRec::mGetVertSegments(int x) const
{
    if (x < 0 || size_t(x) >= columnSegments.size())
        return {};
    return columnSegments[size_t(x)].runs;
}

// Adds up endX - startX, the same width measure as mIsSquare, over the runs of the region; a null
// region counts 0.
int TargetRec::mNumPixels(const LineRegion* region) const
{
    int sum = 0;
    if (region)
        for (const LineColor& s : region->segments)
            sum += s.endX - s.startX;
    return sum;
}

// The tolerance is maxRatio, not a fixed percentage: with a ratio of 1.5, for instance, 20 and 30
// would match but 20 and 31 would not. If the smaller value is zero or negative, only equal values
// match, which avoids the division.
bool TargetRec::mPercent25(float a, float b) const
{
    const float lo = std::min(a, b);
    const float hi = std::max(a, b);
    if (!(lo > 0.0f))
        return hi == lo;
    return hi / lo <= maxRatio;
}

// Marks the region's runs as used by blanking their colour and lightness in the row records.
// Borders stay, so mComputeGap can still measure distances to a used neighbour.
void TargetRec::mSetSegments(const LineRegion& region)
{
    const size_t k = std::min(region.rows.size(), region.segments.size());
    for (size_t i = 0; i < k; ++i) {
        const int y = region.rows[i];
        if (y < 0 || size_t(y) >= rowSegments.size())
            continue;
        for (LineColor& c : rowSegments[size_t(y)].runs) {
            // The start column identifies a run within its row, since runs there do not share one.
            if (c.startX == region.segments[i].startX) {
                c.meanR = c.meanG = c.meanB = 0.0f;
                c.lightness = 0.0f;
            }
        }
    }
}

void TargetRec::mAnalyzeArea(int y, int x, float maxDeltaE) const
{
    if (!pixels || y < 0 || y >= height || x < 0 || x >= width)
        return;
    const unsigned int* row = pixels + size_t(y) * size_t(width);
    double sR = 0, sG = 0, sB = 0;
    int n = 0;
    for (int i = x; i < width; ++i) {
        const float R = float(channelR(row[i]));
        const float G = float(channelG(row[i]));
        const float B = float(channelB(row[i]));
        if (n > 0 && detectionDeltaE(float(sR / n), float(sG / n), float(sB / n), R, G, B) > maxDeltaE)
            break;
        sR += R;
        sG += G;
        sB += B;
        ++n;
    }
}

// Returns half the space between a region and its right neighbour, measured on the region's middle
// row, or 0 if it cannot be told. The corner searches use it to move from the patch outline to the
// cell border.
float TargetRec::mComputeGap(const PatchSequence* sequence, int region) const
{
    if (!sequence || region < 0 || size_t(region) >= sequence->regions.size())
        return 0.0f;
    const LineRegion& r = sequence->regions[size_t(region)];
    if (r.segments.empty() || r.rows.size() != r.segments.size())
        return 0.0f;
    const size_t m = r.segments.size() / 2;
    const LineColor& sm = r.segments[m];
    const int w = sm.endX - sm.startX;
    const LineSegments* rec = rowRecord(r.rows[m]);
    if (!rec)
        return 0.0f;
    for (const LineColor& c : rec->runs) {
        // Everything up to and including the region itself is skipped, leaving the runs to its
        // right.
        if (c.startX - sm.endX <= 0)
            continue;
        const int len = c.endX - c.startX;
        const int lo = std::min(w, len);
        const int hi = std::max(w, len);
        // A thin separator between patches fails this width test. For a patch at 100 to 139, a
        // separator at 140 to 149 and a patch at 150 to 189, the widths 39 and 9 do not match
        // unless maxRatio is above 4.3, so the next patch is used and the gap is (150 - 139) / 2 =
        // 5.5.
        if (lo <= 0 || float(hi) / float(lo) > maxRatio)
            continue;
        const float g = float(c.startX - sm.endX) * 0.5f;
        // Half a space as wide as the neighbour itself suggests that a patch in between was
        // missed, so no gap is reported.
        return g < float(len) ? g : 0.0f;
    }
    return 0.0f;
}

// Places the whole chart from two coloured patches alone, without needing lattice links. Corners
// are written only if both patches are found and every result is finite, so on false the caller's
// values stay; x and y need room for four entries.
bool TargetRec::mFindHuesBoundary(std::vector<PatchSequence>& sequences, double* x, double* y) const
{
    if (!x || !y)
        return false;
    auto findHue = [&](float hue, const LineRegion** owner) {
        float best = 0.0f;
        *owner = nullptr;
        for (const PatchSequence& seq : sequences)
            for (const LineRegion& r : seq.regions)
                for (const LineColor& s : r.segments)
                    if (std::fabs(s.hue - hue) < 20.0f && s.saturation > best) {
                        best = s.saturation;
                        *owner = &r;
                    }
        return *owner != nullptr;
    };
    // The chart carries a cyan-blue and a blue reference patch on one row, seven patches apart:
    // the bottom-left corner of the first and the bottom-right corner of the second fix the
    // whole field.
    const LineRegion* first = nullptr;
    const LineRegion* second = nullptr;
    if (!findHue(210.0f, &first) || !findHue(240.0f, &second))
        return false;
    const DetectPoint F = regionBottomLeft(*first);
    const DetectPoint O = regionBottomRight(*second);
    if (F.x >= O.x)
        return false;
    // (tx, ty) is the step of one patch along the row, and (qx, qy) the same step turned a quarter
    // so that it points up the image. Both follow the tilt of the chart.
    const float tx = float(O.x - F.x) / 7.0f;
    const float ty = float(O.y - F.y) / 7.0f;
    const float qx = ty;
    const float qy = -tx;
    // For F = (500, 600) and O = (710, 600) the step is 30. The left side lies at 500 - 390 = 110,
    // the right at 710 + 120 = 830, the top at 600 - 390 = 210 and the bottom at 600 + 90 = 690.
    const double cx[4] = {F.x - 13 * tx + 13 * qx, O.x + 4 * tx + 13 * qx, F.x - 13 * tx - 3 * qx, O.x + 4 * tx - 3 * qx};
    const double cy[4] = {F.y - 13 * ty + 13 * qy, O.y + 4 * ty + 13 * qy, F.y - 13 * ty - 3 * qy, O.y + 4 * ty - 3 * qy};
    for (int i = 0; i < 4; ++i)
        if (!finitePoint(cx[i], cy[i]))
            return false;
    for (int i = 0; i < 4; ++i) {
        x[i] = cx[i];
        y[i] = cy[i];
    }
    return true;
}

// Finds the corners of a strip from the chains leaving its start region, which must be the
// top-left patch. Counts are reported even where no corners can be written. The object stays
// unchanged, but the sequence may lose links, because countLatticeChain cuts those that are too
// long.
void TargetRec::mFindBoundary(PatchSequence* sequence, int start, int* columnsFound, int* rowsFound,
                              double* x, double* y) const
{
    if (!sequence || !x || !y)
        return;
    const int n = int(sequence->regions.size());
    if (start < 0 || start >= n)
        return;
    const auto& regs = sequence->regions;

    // Smallest steps along the start region's chains (a walk that meets a region again stops).
    float dx = 9999.0f;
    bool dxFound = false;
    float dyMin = 9999.0f;
    {
        std::vector<char> seen(size_t(n), 0);
        for (int p = start; p >= 0 && p < n && !seen[size_t(p)]; p = regs[size_t(p)].rightIndex) {
            seen[size_t(p)] = 1;
            const int q = regs[size_t(p)].rightIndex;
            if (q < 0 || q >= n)
                break;
            const float step = regs[size_t(q)].centreX - regs[size_t(p)].centreX;
            if (step < dx) {
                dx = step;
                dxFound = true;
            }
        }
        std::fill(seen.begin(), seen.end(), 0);
        for (int p = start; p >= 0 && p < n && !seen[size_t(p)]; p = regs[size_t(p)].downIndex) {
            seen[size_t(p)] = 1;
            const int q = regs[size_t(p)].downIndex;
            if (q < 0 || q >= n)
                break;
            dyMin = std::min(dyMin, regs[size_t(q)].centreY - regs[size_t(p)].centreY);
        }
    }
    // A down step above one and a half units is counted as two rows. Without any step the value is
    // never needed, as the row walk below ends at once.
    const float dyh = dyMin < 9999.0f ? 1.5f * dyMin : -1.5f;

    const float g = mComputeGap(sequence, start);
    DetectPoint TL = regionTopLeft(regs[size_t(start)]);

    int last = start;
    const int cols = countLatticeChain(*sequence, start, true, dxFound ? double(dx) : -1.0, &last);
    DetectPoint TR = regionTopRight(regs[size_t(last)]);
    DetectPoint BR = regionBottomRight(regs[size_t(last)]);

    int rws = 1;
    int a = start;
    {
        std::vector<char> seen(size_t(n), 0);
        seen[size_t(a)] = 1;
        for (;;) {
            const int q = regs[size_t(a)].downIndex;
            if (q < 0 || q >= n || seen[size_t(q)])
                break;
            rws += 1;
            if (regs[size_t(q)].centreY - regs[size_t(a)].centreY > dyh)
                rws += 1;
            seen[size_t(q)] = 1;
            a = q;
        }
    }
    DetectPoint BL = regionBottomLeft(regs[size_t(a)]);

    if (g > 0.0f) {
        // The outline moves outwards by the gap. Left and top are held at 0, the image edge; right
        // and bottom are not limited.
        TL = {std::max(0.0, TL.x - g), std::max(0.0, TL.y - g)};
        TR = {TR.x + g, std::max(0.0, TR.y - g)};
        BL = {std::max(0.0, BL.x - g), BL.y + g};
        BR = {BR.x + g, BR.y + g};
    }
    if (columnsFound)
        *columnsFound = cols;
    if (rowsFound)
        *rowsFound = rws;
    if (cols <= 0)
        return;
    // The whole strip was found: its corners are the strip's own. Widening it (by one patch
    // and a negative rest) would move every cell onto its right neighbour.
    if (cols >= 21) {
        const DetectPoint found[4] = {TL, TR, BL, BR};
        for (const DetectPoint& p : found)
            if (!finitePoint(p.x, p.y))
                return;
        for (int i = 0; i < 4; ++i) {
            x[i] = found[i].x;
            y[i] = found[i].y;
        }
        return;
    }

    // Widen the strip found to all 21 patches: the patches not found are taken to be one at
    // the right end (a last step as dark as the frame) and the rest at the left.
    const float c = float(cols);
    const float fx = float(TR.x - TL.x);
    const float fy = float(TR.y - TL.y);
    // With 16 patches found between 100 and 260, k = 4 / 16 = 0.25. The left end moves by 160 *
    // 0.25 to 60 and the right end by one patch of 10 to 270, giving 21 patches of 10.
    const double k = (20.0 - c) / c;
    const float gx = float(BR.x - BL.x);
    const float gy = float(BR.y - BL.y);
    const double cx[4] = {TL.x - double(fx) * k, TR.x + double(fx / c), BL.x - double(gx) * k, BR.x + double(gx / c)};
    const double cy[4] = {TL.y - double(fy) * k, TR.y + double(fy / c), BL.y - double(gy) * k, BR.y + double(gy / c)};
    for (int i = 0; i < 4; ++i)
        if (!finitePoint(cx[i], cy[i]))
            return;
    for (int i = 0; i < 4; ++i) {
        x[i] = cx[i];
        y[i] = cy[i];
    }
}

// Looks for a lattice of exactly columns by rows patches and computes its corners. The longest
// chains found are reported through the count and start outputs even when the result is false,
// while x and y are written only on success. Links in the sequence may be removed during the
// search.
bool TargetRec::mFindMaxRegions(PatchSequence* sequence, int n, int* columnsFound, int* columnStart,
                                int* rowsFound, int* rowStart, int columns, int rows,
                                double* x, double* y) const
{
    if (!sequence || !x || !y)
        return false;
    n = std::min(n, int(sequence->regions.size()));
    auto& regs = sequence->regions;

    // Units are the smallest steps over all links, so one pair of directly adjacent patches is
    // enough to set each of them.
    float dx = 9999.0f;
    float dy = 9999.0f;
    for (int i = 0; i < n; ++i) {
        const LineRegion& r = regs[size_t(i)];
        if (r.rightIndex >= 0 && r.rightIndex < n)
            dx = std::min(dx, regs[size_t(r.rightIndex)].centreX - r.centreX);
        if (r.downIndex >= 0 && r.downIndex < n)
            dy = std::min(dy, regs[size_t(r.downIndex)].centreY - r.centreY);
    }

    // Removes both links of every region of a chain but its last.
    auto dropChain = [&](int from, bool toRight) {
        std::vector<char> seen(size_t(n), 0);
        int p = from;
        while (p >= 0 && p < n && !seen[size_t(p)]) {
            seen[size_t(p)] = 1;
            LineRegion& r = regs[size_t(p)];
            const int q = toRight ? r.rightIndex : r.downIndex;
            if (q < 0 || q >= n || seen[size_t(q)])
                break;
            r.rightIndex = -1;
            r.downIndex = -1;
            p = q;
        }
    };

    int bestCols = 0;
    int bestRows = 0;
    int colStart = -1;
    int rowStartIdx = -1;
    DetectPoint L, R, T, B;
    for (int i = 0; i < n; ++i) {
        int e = i;
        const int cols = countLatticeChain(*sequence, i, true, dx, &e);
        if (cols > columns) {
            dropChain(i, true);
            continue;
        }
        if (cols > bestCols) {
            L = {regs[size_t(i)].centreX, regs[size_t(i)].centreY};
            R = {regs[size_t(e)].centreX, regs[size_t(e)].centreY};
            bestCols = cols;
            colStart = i;
        }
        int f = i;
        const int rws = countLatticeChain(*sequence, i, false, dy, &f);
        // A region starting both a full row and a full column is the top-left patch, so the search
        // can end. Otherwise the best row and the best column may come from different starts, and
        // their crossing is worked out below.
        if (cols == columns && rws == rows) {
            T = {regs[size_t(i)].centreX, regs[size_t(i)].centreY};
            B = {regs[size_t(f)].centreX, regs[size_t(f)].centreY};
            bestRows = rows;
            bestCols = columns;
            colStart = rowStartIdx = i;
            break;
        }
        if (rws > rows) {
            dropChain(i, false);
        } else if (rws > bestRows) {
            T = {regs[size_t(i)].centreX, regs[size_t(i)].centreY};
            B = {regs[size_t(f)].centreX, regs[size_t(f)].centreY};
            bestRows = rws;
            rowStartIdx = i;
        }
    }
    if (columnsFound)
        *columnsFound = bestCols;
    if (columnStart)
        *columnStart = colStart;
    if (rowsFound)
        *rowsFound = bestRows;
    if (rowStart)
        *rowStart = rowStartIdx;
    if (bestCols != columns || bestRows != rows)
        return false;

    // L..R run along one patch row and T..B down one patch column; where they cross lies the
    // centre of the patch both share, and the four corner patches follow by parallelogram.
    if (R.x == L.x)
        L.x += 0.001;
    if (T.x == B.x)
        B.x += 0.001;
    const float mRow = float((R.y - L.y) / (R.x - L.x));
    const float mCol = float((T.y - B.y) / (T.x - B.x));
    const double bRow = L.y - L.x * mRow;
    const double bCol = B.y - B.x * mCol;
    // Parallel lines have no crossing: the caller's corners stay.
    if (!(mRow != mCol) || !std::isfinite(mRow) || !std::isfinite(mCol))
        return false;
    // Solves mRow * x + bRow = mCol * x + bCol for x.
    const double Ix = (bCol - bRow) / (double(mRow) - double(mCol));
    const double Iy = mRow * Ix + bRow;
    if (!finitePoint(Ix, Iy))
        return false;

    // Each corner is an end of the column shifted by the offset of a row end from the crossing.
    // With L = (100, 80), R = (300, 80), T = (180, 40) and B = (180, 160) they cross at (180, 80),
    // so the top-left centre is (100, 40) and the bottom-right one (300, 160).
    double cx[4] = {T.x + (L.x - Ix), T.x + (R.x - Ix), B.x + (L.x - Ix), B.x + (R.x - Ix)};
    double cy[4] = {T.y + (L.y - Iy), T.y + (R.y - Iy), B.y + (L.y - Iy), B.y + (R.y - Iy)};
    const double centreX[4] = {cx[0], cx[1], cx[2], cx[3]};
    const double centreY[4] = {cy[0], cy[1], cy[2], cy[3]};
    // Outward directions per corner; y grows downwards, so the two top corners move by -1.
    const int sx[4] = {-1, 1, -1, 1};
    const int sy[4] = {-1, -1, 1, 1};

    // Each corner patch's own outline gives the corner where the patch was found. Where it was
    // not (a patch too dark to be a region), the corner is the cell border half a spacing out
    // from the estimated centre; that is set once the gap is known, so it is not moved by it.
    float g = 0.0f;
    bool found[4] = {false, false, false, false};
    for (int c = 0; c < 4; ++c) {
        // The size limit keeps the conversion to int within its range, outside which the result
        // would be undefined.
        if (!finitePoint(cx[c], cy[c]) || std::fabs(cx[c]) > 1e9 || std::fabs(cy[c]) > 1e9)
            return false;
        const int px = int(std::trunc(cx[c]));
        const int py = int(std::trunc(cy[c]));
        int holder = -1;
        for (int i = 0; i < n; ++i) {
            const LineRegion& r = regs[size_t(i)];
            for (size_t k = 0; k < r.segments.size() && k < r.rows.size(); ++k)
                if (r.rows[k] == py && r.segments[k].startX <= px && px <= r.segments[k].endX) {
                    // This leaves only the loop over runs, so if several regions contain the
                    // point, the last one is kept.
                    holder = i;
                    break;
                }
        }
        if (holder < 0)
            continue;
        // One gap serves all corners. If the first patch gives none, for example because it has no
        // neighbour to its right, the next patch found is tried.
        if (g == 0.0f)
            g = mComputeGap(sequence, holder);
        const LineRegion& r = regs[size_t(holder)];
        const DetectPoint p = c == 0 ? regionTopLeft(r) : c == 1 ? regionTopRight(r)
                            : c == 2 ? regionBottomLeft(r) : regionBottomRight(r);
        cx[c] = p.x;
        cy[c] = p.y;
        found[c] = true;
    }
    for (int c = 0; c < 4; ++c) {
        if (found[c]) {
            if (g > 0.0f) {
                cx[c] += sx[c] * double(g);
                cy[c] += sy[c] * double(g);
            }
        } else {
            // A missing patch with its centre at x = 300 and a spacing of 20 gets its right border
            // at 310. The saved centre is used, and the gap is not added, since half a spacing
            // already reaches the cell border.
            cx[c] = centreX[c] + sx[c] * 0.5 * dx;
            cy[c] = centreY[c] + sy[c] * 0.5 * dy;
        }
        if (!finitePoint(cx[c], cy[c]))
            return false;
    }
    for (int c = 0; c < 4; ++c) {
        x[c] = cx[c];
        y[c] = cy[c];
    }
    return true;
}

// Searches every sequence without stopping at the first hit, so the last matching sequence
// determines the outputs. If nothing matches they keep their previous values.
bool TargetRec::mFindRegion(const std::vector<PatchSequence>& sequences, int row, int x, int* sequence,
                            int* region, int* run) const
{
    bool found = false;
    for (size_t s = 0; s < sequences.size(); ++s) {
        int r = -1, k = -1;
        if (mFindRegion(&sequences[s], row, x, &r, &k)) {
            found = true;
            if (sequence)
                *sequence = int(s);
            if (region)
                *region = r;
            if (run)
                *run = k;
        }
    }
    return found;
}

// Tests whether the point lies inside a run of the region, with both ends included. As above, a
// later match overwrites an earlier one, and each output may be null.
bool TargetRec::mFindRegion(const PatchSequence* sequence, int row, int x, int* region, int* run) const
{
    if (!sequence)
        return false;
    bool found = false;
    for (size_t i = 0; i < sequence->regions.size(); ++i) {
        const LineRegion& r = sequence->regions[i];
        for (size_t k = 0; k < r.segments.size() && k < r.rows.size(); ++k) {
            if (r.rows[k] == row && r.segments[k].startX <= x && x <= r.segments[k].endX) {
                found = true;
                if (region)
                    *region = int(i);
                if (run)
                    *run = int(k);
            }
        }
    }
    return found;
}

// Selects the most saturated run whose hue is less than 20 from the one asked for. The first run
// wins a tie, and a run without saturation is never chosen, as it would have to exceed the initial
// 0.
bool TargetRec::mFindHueInPatchSequence(const PatchSequence& sequence, float hue, int* region, int* run) const
{
    float best = 0.0f;
    bool found = false;
    for (size_t i = 0; i < sequence.regions.size(); ++i) {
        const LineRegion& r = sequence.regions[i];
        for (size_t k = 0; k < r.segments.size(); ++k) {
            const LineColor& s = r.segments[k];
            if (std::fabs(s.hue - hue) < 20.0f && s.saturation > best) {
                best = s.saturation;
                found = true;
                if (region)
                    *region = int(i);
                if (run)
                    *run = int(k);
            }
        }
    }
    return found;
}

// The same selection across all sequences, with one shared maximum, so the result is the strongest
// match overall and not one per sequence.
bool TargetRec::mFindHueInRegion(const std::vector<PatchSequence>& sequences, float hue, int* sequence,
                                 int* region, int* run) const
{
    float best = 0.0f;
    bool found = false;
    for (size_t q = 0; q < sequences.size(); ++q) {
        const auto& regs = sequences[q].regions;
        for (size_t i = 0; i < regs.size(); ++i)
            for (size_t k = 0; k < regs[i].segments.size(); ++k) {
                const LineColor& s = regs[i].segments[k];
                if (std::fabs(s.hue - hue) < 20.0f && s.saturation > best) {
                    best = s.saturation;
                    found = true;
                    if (sequence)
                        *sequence = int(q);
                    if (region)
                        *region = int(i);
                    if (run)
                        *run = int(k);
                }
            }
    }
    return found;
}

// Picks the sequence that looks most like the coloured patches: each listed hue gives one vote to
// the sequence holding its most saturated match. Returns the index of the winner, or -1 if no hue
// is found anywhere.
int TargetRec::mFindHuesInRegion(const std::vector<PatchSequence>& sequences) const
{
    static const float hues[6] = {0.0f, 60.0f, 120.0f, 180.0f, 240.0f, 270.0f};
    std::vector<int> score(sequences.size(), 0);
    // 99 lies above every hue index and so stands for "no vote yet".
    std::vector<int> firstVote(sequences.size(), 99);
    bool any = false;
    for (int h = 0; h < 6; ++h) {
        int s = -1;
        if (mFindHueInRegion(sequences, hues[h], &s, nullptr, nullptr) && s >= 0) {
            any = true;
            ++score[size_t(s)];
            firstVote[size_t(s)] = std::min(firstVote[size_t(s)], h);
        }
    }
    if (!any)
        return -1;
    int best = -1;
    for (size_t s = 0; s < sequences.size(); ++s) {
        if (score[s] == 0)
            continue;
        // On equal votes the sequence with the earlier hue wins. If one has votes for 120 and 240
        // and another for 0 and 60, their first votes are 2 and 0, and the second is chosen. Each
        // hue votes once, so first votes never tie.
        if (best < 0 || score[s] > score[size_t(best)]
            || (score[s] == score[size_t(best)] && firstVote[s] < firstVote[size_t(best)]))
            best = int(s);
    }
    return best;
}

// The mean is taken over runs, not pixels, so a narrow run weighs as much as a wide one. A
// sequence without runs gives 0 for both values.
void TargetRec::mSatInPatchSequence(const PatchSequence& sequence, float* mean, float* maximum) const
{
    double sum = 0.0;
    int n = 0;
    float mx = 0.0f;
    for (const LineRegion& r : sequence.regions)
        for (const LineColor& s : r.segments) {
            sum += s.saturation;
            ++n;
            mx = std::max(mx, s.saturation);
        }
    if (mean)
        *mean = n ? float(sum / n) : 0.0f;
    if (maximum)
        *maximum = mx;
}

// Reports the smallest centre-to-centre steps along the right and down chains of a region. Centres
// at 100, 120 and 160 give 20, since the step of 40 skips a place. A direction without a link, or
// an invalid region, gives -1.
void TargetRec::mFindDistances(const PatchSequence* sequence, int region, float* dx, float* dy) const
{
    float bx = -1.0f, by = -1.0f;
    if (sequence && region >= 0 && size_t(region) < sequence->regions.size()) {
        const auto& regs = sequence->regions;
        const int n = int(regs.size());
        float mx = 9999.0f, my = 9999.0f;
        std::vector<char> seen(size_t(n), 0);
        for (int p = region; p >= 0 && p < n && !seen[size_t(p)]; p = regs[size_t(p)].rightIndex) {
            seen[size_t(p)] = 1;
            const int q = regs[size_t(p)].rightIndex;
            if (q >= 0 && q < n)
                mx = std::min(mx, regs[size_t(q)].centreX - regs[size_t(p)].centreX);
        }
        // The marks are cleared because the down chain is a walk of its own, and the start region,
        // already marked, would otherwise end it at once.
        std::fill(seen.begin(), seen.end(), 0);
        for (int p = region; p >= 0 && p < n && !seen[size_t(p)]; p = regs[size_t(p)].downIndex) {
            seen[size_t(p)] = 1;
            const int q = regs[size_t(p)].downIndex;
            if (q >= 0 && q < n)
                my = std::min(my, regs[size_t(q)].centreY - regs[size_t(p)].centreY);
        }
        if (mx < 9999.0f)
            bx = mx;
        if (my < 9999.0f)
            by = my;
    }
    if (dx)
        *dx = bx;
    if (dy)
        *dy = by;
}

// Appends copies of b's regions behind those of a and leaves b as it was. Merging a sequence with
// itself is refused, because a vector must not be given a range of its own elements to insert.
void TargetRec::mMergeRegions(PatchSequence* a, const PatchSequence* b) const
{
    if (!a || !b || a == b)
        return;
    a->regions.insert(a->regions.end(), b->regions.begin(), b->regions.end());
}
