// Patch extraction, merging and sorting.

#include "PatchExtraction.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ColorScience/ColorConversions.h"
#include "PatchPreparationSupport.h"

using namespace patchprep;

// In C, M, Y, K order; red, green and blue are two-ink overprints. ExtractPrimaryCMYKData compares
// with ==, so a patch at 99.9 instead of 100 matches none of them.
const float red_cmyk[4] = {0.0f, 100.0f, 100.0f, 0.0f};
const float yellow_cmyk[4] = {0.0f, 0.0f, 100.0f, 0.0f};
const float green_cmyk[4] = {100.0f, 0.0f, 100.0f, 0.0f};
const float cyan_cmyk[4] = {100.0f, 0.0f, 0.0f, 0.0f};
const float blue_cmyk[4] = {100.0f, 100.0f, 0.0f, 0.0f};
const float magenta_cmyk[4] = {0.0f, 100.0f, 0.0f, 0.0f};

namespace {

// Appends the device patch at position i with the reference Lab at i: device values by the rule,
// Lab through mLAB_Entry/mPut_LAB_Entry, name, class code and sample number. The record stays in
// the output even when its device values cannot be carried.
short extractPatch(const CollectData* device, const CollectData* reference, int32_t i, CollectData* out,
                   DeviceRule rule, bool copySpectrum = false)
{
    const int32_t k = appendRecord(out);
    if (k < 0)
        return short(k);
    G_COLOR& r = out->colors[k];
    const G_COLOR& d = device->colors[i];
    const short ds = convertDevice(device->colorSpace, d.device, r.device, rule);
    if (ds != kPDNoErr)
        return ds;
    if (copySpectrum && reference->hasSpectra)
        r.spectrum = reference->colors[i].spectrum;
    LABCol lab;
    short s = reference->mLAB_Entry(i, &lab);
    if (s != kPDNoErr)
        return s;
    s = out->mPut_LAB_Entry(k, &lab);
    if (s != kPDNoErr)
        return s;
    // Name and class code come from the device set, colorimetry from the reference. The sample
    // number is the output index, so numbering follows the order of extraction, not the source
    // chart.
    PDCopyText(r.name, d.name);
    PDCopyText(r.control, d.control);
    r.sampleId = k;
    return kPDNoErr;
}

// The device set is walked position by position and the reference read at the same positions:
// a shorter reference set would be read past its end.
bool pairUsable(const CollectData* device, const CollectData* reference)
{
    return reference->count >= device->count;
}

// Sorts out by L* descending: position c gets the first of the greatest L* above 0 among c...
short sortByLightness(CollectData* out)
{
    // Selection sort on whole records: L* 20, 90, 50 becomes 90, 20, 50, then 90, 50, 20. Sample
    // numbers travel with their records. Once no L* above 0 is left, at stays -1 and the rest keep
    // their places.
    for (int32_t c = 0; c < out->count; ++c) {
        float best = 0.0f;
        int32_t at = -1;
        for (int32_t j = c; j < out->count; ++j) {
            LABCol lab;
            const short s = out->mLAB_Entry(j, &lab);
            if (s != kPDNoErr)
                return s;
            if (lab.L > best) {
                best = lab.L;
                at = j;
            }
        }
        if (at > c)
            std::swap(out->colors[c], out->colors[at]);
    }
    return kPDNoErr;
}

// The number of a grey-balance group named by a class code "GB<n>", or 0. The digits are read
// whole, so "GB12" belongs to group 12 and not to group 1.
int grayGroupOf(const char* control)
{
    // The prefix test comes first because it guarantees that control[2] lies inside the string, at
    // worst on its terminator.
    if (!beginsWith(control, "GB") || control[2] < '0' || control[2] > '9')
        return 0;
    long n = 0;
    for (int k = 2; k < G_COLOR::cControlSize && control[k] >= '0' && control[k] <= '9'; ++k) {
        n = n * 10 + (control[k] - '0');
        // Stopping here keeps n * 10 within a long however many digits follow. An oversized number
        // counts as no group, as does "GB0".
        if (n > 100000)
            return 0;
    }
    return int(n);
}

}  // namespace

// Records are paired by position alone, so both sets must be in the same order. Names, colorimetry
// and spectra of the reference stay as they are. A count mismatch is found before any write and
// changes nothing.
short MergeData(const CollectData* device, CollectData* reference)
{
    if (device->count != reference->count)
        return kPDCountsDifferErr;
    for (int32_t i = 0; i < device->count; ++i) {
        std::memcpy(reference->colors[i].device, device->colors[i].device, sizeof(device->colors[i].device));
        PDCopyText(reference->colors[i].control, device->colors[i].control);
        // Whether the shot clipped the patch is a fact of its device values.
        G_COLOR& r = reference->colors[i];
        // The bit is replaced, not merely added, so a clip mark the reference had before is
        // cleared when the device record has none.
        r.flags = (r.flags & ~G_COLOR::cFlagRawClipped) | (device->colors[i].flags & G_COLOR::cFlagRawClipped);
    }
    // Must run before colorSpace is overwritten below. A "Lab " reference with a blank second
    // space, merged with a "CMYK" device set, ends as "CMYK" plus "Lab ". A second merge finds the
    // space filled and replaces only the device side.
    if (reference->colorSpace2 == kPDSigNone) {
        reference->colorSpace2 = reference->colorSpace;
        if (reference->colorSpace2 != kPDSigNone)
            reference->channels2 = 3;
    }
    reference->colorSpace = device->colorSpace;
    reference->channels = device->channels;
    return kPDNoErr;
}

short ExtractControlData(const CollectData* device, const CollectData* reference, CollectData** out)
{
    CollectData* o = *out;
    setOutputHeader(device, o);
    if (!pairUsable(device, reference))
        return kPDCountsDifferErr;
    for (int32_t j = 0; j < device->count; ++j) {
        if (!beginsWith(device->colors[j].control, "LC"))
            continue;
        const short s = extractPatch(device, reference, j, o, DeviceRule::Control);
        if (s != kPDNoErr)
            return s;
    }
    // With these starting values an empty output passes: the difference is 0 - 1000 = -1000.
    // Patches at L* 50.0 and 52.6 differ by 2.6 and give the warning. Records already in the
    // output on entry count too.
    float lowest = 1000.0f;
    float highest = 0.0f;
    for (int32_t k = 0; k < o->count; ++k) {
        LABCol lab;
        const short s = o->mLAB_Entry(k, &lab);
        if (s != kPDNoErr)
            return s;
        lowest = std::min(lowest, lab.L);
        highest = std::max(highest, lab.L);
    }
    return highest - lowest > kControlSpreadLimit ? kPDControlSpreadWarning : kPDNoErr;
}

short ExtractPrimaryData(const CollectData* device, const CollectData* reference, CollectData** out)
{
    CollectData* o = *out;
    setOutputHeader(device, o);
    if (device->count == 0)
        return kPDNoErr;
    if (!pairUsable(device, reference))
        return kPDCountsDifferErr;

    int primaries = 0;
    for (int32_t i = 0; i < device->count; ++i)
        if (device->colors[i].control[0] == 'P')
            ++primaries;
    // Orange belongs to the order only in the seven-primary charts.
    const char* order = primaries == 7 ? "ROYGCBM" : "RYGCBM";
    // Letters run in the outer loop, so the output follows hue order. Patches sharing a letter
    // stay in set order, and a letter without a patch adds nothing.
    for (const char* letter = order; *letter; ++letter) {
        for (int32_t i = 0; i < device->count; ++i) {
            const char* control = device->colors[i].control;
            if (control[0] != 'P' || control[1] != *letter)
                continue;
            const short s = extractPatch(device, reference, i, o, DeviceRule::Copied);
            if (s != kPDNoErr)
                return s;
        }
    }
    return kPDNoErr;
}

short ExtractGrayBalScanData(const CollectData* device, const CollectData* reference, CollectData** out,
                             bool addAverages)
{
    CollectData* o = *out;
    setOutputHeader(device, o);
    if (!pairUsable(device, reference))
        return kPDCountsDifferErr;

    // Means of the "LC" and "BK" patches: device values of the device set, Lab fields of the
    // reference set.
    struct Mean
    {
        const char* code;
        double device[4] = {0, 0, 0, 0};
        double lab[3] = {0, 0, 0};
        int n = 0;
    } means[2] = {{"LC"}, {"BK"}};
    if (addAverages) {
        for (int32_t i = 0; i < device->count; ++i) {
            for (Mean& m : means) {
                if (!beginsWith(device->colors[i].control, m.code))
                    continue;
                const G_COLOR& r = reference->colors[i];
                for (int c = 0; c < 4; ++c)
                    m.device[c] += device->colors[i].device[c];
                m.lab[0] += r.lab.L;
                m.lab[1] += r.lab.a;
                m.lab[2] += r.lab.b;
                ++m.n;
            }
        }
    }

    for (int32_t i = 0; i < device->count; ++i) {
        if (!beginsWith(device->colors[i].control, "GB"))
            continue;
        const short s = extractPatch(device, reference, i, o, DeviceRule::Neutral, true);
        if (s != kPDNoErr)
            return s;
    }

    // Averaging before the conversion equals averaging after it, since the scale is linear: "CMY "
    // values 20 and 60 average to 40, which becomes 255 - 2.55 * 40 = 153, also the mean of 204
    // and 102.
    for (const Mean& m : means) {
        if (m.n == 0)
            continue;
        const int32_t k = appendRecord(o);
        if (k < 0)
            return short(k);
        G_COLOR& r = o->colors[k];
        float mean[4];
        for (int c = 0; c < 4; ++c)
            mean[c] = float(m.device[c] / m.n);
        // The means get the same device scale as the grey-balance patches beside them.
        const short s = convertDevice(device->colorSpace, mean, r.device, DeviceRule::Neutral);
        if (s != kPDNoErr)
            return s;
        r.lab = {float(m.lab[0] / m.n), float(m.lab[1] / m.n), float(m.lab[2] / m.n)};
        PDCopyText(r.control, m.code);
    }
    // The mean records are sorted in among the grey patches, so they can be told apart only by
    // their class codes, not by position.
    return sortByLightness(o);
}

short ExtractGrayBalScanData(const CollectData* set, CollectData** out, bool)
{
    CollectData* o = *out;
    o->colorSpace = set->colorSpace;
    o->channels = set->channels;
    o->colorSpace2 = kPDSigLab;
    o->channels2 = set->channels2;

    // The highest group number only bounds the search for consecutive groups. With GB1, GB2 and
    // GB4 it is 4, but last stops at 2 and the GB4 patches are ignored.
    int groups = 0;
    for (int32_t i = 0; i < set->count; ++i)
        groups = std::max(groups, grayGroupOf(set->colors[i].control));
    // Groups run 1, 2, 3 ... up to the last one present without a gap.
    int last = 0;
    while (last < groups) {
        bool found = false;
        for (int32_t i = 0; i < set->count && !found; ++i)
            found = grayGroupOf(set->colors[i].control) == last + 1;
        if (!found)
            break;
        ++last;
    }

    const bool cmyk = set->colorSpace == kPDSigCMYK;
    const int deviceCount = cmyk ? 4 : 3;
    // Device values of a patch on the scale of the output ("CMY " to 0..255, "RGB " marks the
    // fourth value unused).
    auto deviceOf = [&](const G_COLOR& c, float* dev) -> short {
        if (set->colorSpace != kPDSigRGB && set->colorSpace != kPDSigCMY && !cmyk)
            return kPDUnsupportedDeviceErr;
        const short s = convertDevice(set->colorSpace, c.device, dev, DeviceRule::Neutral);
        if (set->colorSpace == kPDSigRGB)
            dev[3] = -1.0f;
        return s;
    };

    for (int g = 1; g <= last; ++g) {
        struct Member
        {
            float device[4];
            LABCol lab;
        };
        std::vector<Member> members;
        for (int32_t i = 0; i < set->count; ++i) {
            if (grayGroupOf(set->colors[i].control) != g)
                continue;
            Member m = {{0, 0, 0, 0}, {0, 0, 0}};
            short s = deviceOf(set->colors[i], m.device);
            if (s != kPDNoErr)
                return s;
            s = set->mLAB_Entry(i, &m.lab);
            if (s != kPDNoErr)
                return s;
            members.push_back(m);
        }
        if (members.empty())
            continue;

        Member neutral = {{0, 0, 0, 0}, {0, 0, 0}};
        bool have = false;
        // A patch exactly on the neutral axis is used as measured. It must be caught here because
        // its distance of 0 would make the weight 1000 / dist infinite.
        for (const Member& m : members) {
            if (m.lab.a == 0.0f && m.lab.b == 0.0f) {
                neutral = m;
                have = true;
                break;
            }
        }
        if (!have) {
            // The nearest patch to the neutral axis in each a*b* quadrant, weighted by 1 / distance.
            int chosen[4] = {-1, -1, -1, -1};
            float dist[4] = {100.0f, 100.0f, 100.0f, 100.0f};
            for (size_t k = 0; k < members.size(); ++k) {
                const LABCol& l = members[k].lab;
                // Quadrant 0 is a* < 0, b* < 0; 1 is a* < 0, b* >= 0; 2 is a* >= 0, b* < 0; 3 is
                // both >= 0. Patches 100 or more from the axis never beat the starting distance.
                const int q = (l.a < 0 ? 0 : 2) + (l.b < 0 ? 0 : 1);
                const float d = std::sqrt(l.a * l.a + l.b * l.b);
                if (d < dist[q]) {
                    dist[q] = d;
                    chosen[q] = int(k);
                }
            }
            // Unless all four quadrants have a patch, the neutral point is not enclosed and the
            // group gives no record. Output positions therefore do not tell the group number.
            if (std::count(chosen, chosen + 4, -1) > 0)
                continue;
            double w[4];
            double sum = 0.0;
            // The factor 1000 cancels in w / sum. Distances 1, 2, 4, 4 give 1000, 500, 250, 250
            // with sum 2000, so the shares are 0.5, 0.25, 0.125 and 0.125.
            for (int q = 0; q < 4; ++q)
                sum += (w[q] = 1000.0 / dist[q]);
            double lab[3] = {0, 0, 0};
            double dev[4] = {0, 0, 0, 0};
            for (int q = 0; q < 4; ++q) {
                const Member& m = members[size_t(chosen[q])];
                const double wq = w[q] / sum;
                lab[0] += wq * m.lab.L;
                lab[1] += wq * m.lab.a;
                lab[2] += wq * m.lab.b;
                for (int c = 0; c < deviceCount; ++c)
                    dev[c] += wq * m.device[c];
            }
            // The weighted a* and b* are kept, so the record can lie slightly off the axis;
            // ExtractGrayBalData stores 0 for both instead.
            neutral.lab = {float(lab[0]), float(lab[1]), float(lab[2])};
            for (int c = 0; c < deviceCount; ++c)
                neutral.device[c] = float(dev[c]);
            if (!cmyk)
                neutral.device[3] = set->colorSpace == kPDSigRGB ? -1.0f : 0.0f;
        }
        const int32_t k = appendRecord(o);
        if (k < 0)
            return short(k);
        std::memcpy(o->colors[k].device, neutral.device, sizeof(neutral.device));
        const short s = o->mPut_LAB_Entry(k, &neutral.lab);
        if (s != kPDNoErr)
            return s;
    }

    for (int32_t i = 0; i < set->count; ++i) {
        if (!beginsWith(set->colors[i].control, "MAX"))
            continue;
        const int32_t k = appendRecord(o);
        if (k < 0)
            return short(k);
        short s = deviceOf(set->colors[i], o->colors[k].device);
        if (s != kPDNoErr)
            return s;
        s = o->mPut_LAB_Entry(k, &set->colors[i].lab);
        if (s != kPDNoErr)
            return s;
    }

    // Sort from light to dark, dropping a patch within 2 L* of the one before it.
    for (int32_t g = 0; g < o->count;) {
        // After a deletion g stays, so the same place is filled again. The test is against the
        // last kept record: of L* 90, 88.5, 87 it drops 88.5 (1.5 away) and keeps 87 (3 away).
        // Records with L* of 0 or below are never picked and stay at the end.
        float best = 0.0f;
        int32_t at = -1;
        for (int32_t j = g; j < o->count; ++j) {
            LABCol lab;
            const short s = o->mLAB_Entry(j, &lab);
            if (s != kPDNoErr)
                return s;
            if (lab.L > best) {
                best = lab.L;
                at = j;
            }
        }
        if (at >= 0) {
            std::swap(o->colors[g], o->colors[at]);
            if (g > 0 && std::fabs(best - o->colors[g - 1].lab.L) <= 2.0f) {
                o->mDeleteEntry(g);
                continue;
            }
        }
        ++g;
    }
    return kPDNoErr;
}

short ExtractGrayBalData(const CollectData* device, const CollectData* reference, CollectData** out)
{
    CollectData* o = *out;
    setOutputHeader(device, o);
    if (!pairUsable(device, reference))
        return kPDCountsDifferErr;
    // The output set doubles as the work area: all "GB" records are gathered first, then condensed
    // in place to one per group. Grouping counts from record 0, so the set must be empty on entry.
    for (int32_t i = 0; i < device->count; ++i) {
        if (!beginsWith(device->colors[i].control, "GB"))
            continue;
        const short s = extractPatch(device, reference, i, o, DeviceRule::Copied);
        if (s != kPDNoErr)
            return s;
        // No name: the record stands for its group.
        o->colors[o->count - 1].name[0] = '\0';
    }

    // The first neutral record sits in the middle of the first group: a group is a d x d square
    // of a*b* steps around it plus the neutral patch.
    int32_t first = -1;
    for (int32_t k = 0; k < o->count && first < 0; ++k) {
        const float* dv = o->colors[k].device;
        if (dv[0] == dv[1] && dv[1] == dv[2])
            first = k;
    }
    const int32_t d = first < 0 ? 0 : first / 2;
    const int32_t g = d * d + 1;
    // Integer division leaves out records after the last whole group: 40 records in groups of 17
    // make 2 groups, and the last 6 are unused. Without a neutral record g is 1 and each record
    // forms its own group.
    const int32_t groups = o->count / g;
    // mAppend takes the new total, not an increment, so it can also shorten a set; here it empties
    // it.
    if (groups < 1)
        return o->mAppend(0);

    for (int32_t k = 0; k < groups; ++k) {
        const G_COLOR* group = o->colors + size_t(k) * size_t(g);
        int chosen[4] = {-1, -1, -1, -1};
        float best[4] = {9999999.0f, 9999999.0f, 9999999.0f, 9999999.0f};
        int nearest = 0;
        // Finds the nearest patch per quadrant and, for groups with an empty quadrant, the nearest
        // of all. Squared distances give the same order as distances, and on a tie the earlier
        // record wins.
        for (int m = 0; m < g; ++m) {
            const LABCol& l = group[m].lab;
            const int q = (l.a < 0 ? 0 : 2) + (l.b < 0 ? 0 : 1);
            const float r2 = l.a * l.a + l.b * l.b;
            if (r2 < best[q]) {
                best[q] = r2;
                chosen[q] = m;
            }
            const LABCol& n = group[nearest].lab;
            if (r2 < n.a * n.a + n.b * n.b)
                nearest = m;
        }
        float dev[3];
        float L3;
        if (std::count(chosen, chosen + 4, -1) > 0) {
            // A group that does not surround the neutral axis: its patch nearest to it.
            for (int c = 0; c < 3; ++c)
                dev[c] = group[nearest].device[c];
            L3 = group[nearest].lab.L;
        } else {
            L3 = group[chosen[2]].lab.L;  // the quadrant a* >= 0, b* < 0
            double D[4];
            double m = 10000.0;
            int exact = -1;
            for (int q = 0; q < 4; ++q) {
                const LABCol& l = group[chosen[q]].lab;
                D[q] = double(l.L - L3) * (l.L - L3) + double(l.a) * l.a + double(l.b) * l.b;
                m = std::min(m, D[q]);
                if (D[q] == 0.0 && exact < 0)
                    exact = q;
            }
            double w[4];
            double sum = 0.0;
            // Weights fall with the squared distance to (L3, 0, 0). D of 1, 4, 4, 2 gives weights
            // 1, 0.25, 0.25, 0.5, so shares of 0.5, 0.125, 0.125, 0.25. A patch with D = 0 takes
            // the whole weight, because m / D would be 0 / 0.
            for (int q = 0; q < 4; ++q)
                sum += (w[q] = exact >= 0 ? (q == exact ? 1.0 : 0.0) : m / D[q]);
            for (int c = 0; c < 3; ++c) {
                double v = 0.0;
                for (int q = 0; q < 4; ++q)
                    v += w[q] / sum * group[chosen[q]].device[c];
                dev[c] = float(std::clamp(v, 0.0, 65535.0));
            }
        }
        // Record k lies at or before group k's first record, so groups still to come are intact.
        G_COLOR& r = o->colors[k];
        // dev and L3 must be complete before this write: for k = 0 the target is itself a member
        // of the group just evaluated.
        for (int c = 0; c < 3; ++c)
            r.device[c] = dev[c];
        const LABCol lab = {L3, 0.0f, 0.0f};
        const short s = o->mPut_LAB_Entry(k, &lab);
        if (s != kPDNoErr)
            return s;
    }
    return o->mAppend(groups);
}

short ExtractPrimaryCMYKData(const CollectData* set, CollectData** out)
{
    if (set->colorSpace != kPDSigCMYK)
        return kPDUnsupportedErr;
    CollectData* o = *out;
    o->colorSpace = kPDSigCMYK;
    o->colorSpace2 = kPDSigLab;
    o->channels = set->channels;
    o->channels2 = 3;
    const float* const tables[] = {red_cmyk, yellow_cmyk, green_cmyk, cyan_cmyk, blue_cmyk, magenta_cmyk};
    for (const float* t : tables) {
        for (int32_t i = 0; i < set->count; ++i) {
            const float* dv = set->colors[i].device;
            if (dv[0] != t[0] || dv[1] != t[1] || dv[2] != t[2] || dv[3] != t[3])
                continue;
            // The same set serves as device and reference, so Lab comes from the record that
            // matched.
            const short s = extractPatch(set, set, i, o, DeviceRule::Copied);
            if (s != kPDNoErr)
                return s;
        }
    }
    return kPDNoErr;
}

short DeleteData(CollectData** set, int first, int n)
{
    CollectData* s = *set;
    // The sum is formed in 64 bits so that a large first and n cannot overflow. With n of 0 or
    // less, any first from 0 to count succeeds without change.
    if (first < 0 || (n > 0 && int64_t(first) + n > s->count) || (n <= 0 && first > s->count))
        return kPDIndexRangeErr;
    if (n <= 0)
        return kPDNoErr;
    // Source and target can overlap, hence memmove. Removing 2 from index 3 in a set of 10 moves
    // records 5 to 9 down to 3 and leaves 8. Sample numbers are not renumbered.
    std::memmove(s->colors + first, s->colors + first + n, sizeof(G_COLOR) * size_t(s->count - first - n));
    return s->mAppend(s->count - n);
}

short SortData(CollectData** set)
{
    CollectData* s = *set;
    const uint32_t space = s->colorSpace;
    if (space != kPDSigRGB && space != kPDSigCMY && space != kPDSigCMYK)
        return kPDUnsupportedErr;

    // Device values truncated to integers, one byte each: "RGB " sorts by R, then G, then B;
    // "CMY " by Y, M, C; "CMYK" by K, Y, M, C.
    auto byte = [](float v) -> uint32_t { return uint32_t(std::clamp(int(v), 0, 255)); };
    // Keys carry the original index, so records are copied only after sorting. CMYK 10, 20, 30, 40
    // gives the bytes 40, 30, 20, 10 from the top. 12.2 and 12.7 both become 12 and keep their
    // order.
    std::vector<std::pair<uint32_t, int32_t>> keys(size_t(s->count));
    for (int32_t i = 0; i < s->count; ++i) {
        const float* d = s->colors[i].device;
        uint32_t key;
        if (space == kPDSigRGB)
            key = byte(d[0]) << 16 | byte(d[1]) << 8 | byte(d[2]);
        else if (space == kPDSigCMY)
            key = byte(d[2]) << 16 | byte(d[1]) << 8 | byte(d[0]);
        else
            key = byte(d[3]) << 24 | byte(d[2]) << 16 | byte(d[1]) << 8 | byte(d[0]);
        keys[size_t(i)] = {key, i};
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    // At least one record is asked for because malloc(0) may return null, which would look like a
    // lack of memory for an empty set. The set is unchanged until the copy back.
    G_COLOR* sorted = static_cast<G_COLOR*>(std::malloc(sizeof(G_COLOR) * size_t(std::max(1, s->count))));
    if (!sorted)
        return kPDMemFullErr;
    int32_t kept = 0;
    for (const auto& k : keys) {
        const G_COLOR& c = s->colors[k.second];
        if (beginsWith(c.control, "GB"))
            continue;
        sorted[kept] = c;
        sorted[kept].sampleId = kept;
        ++kept;
    }
    std::memcpy(s->colors, sorted, sizeof(G_COLOR) * size_t(kept));
    std::free(sorted);
    return s->mAppend(kept);
}

// Only the reference set is reordered and loses its "GB" patches. The device set keeps its order,
// so the two must not be paired by position afterwards. An unsupported colour space is found only
// after the merge, which then stays in effect.
short SortData(CollectData** device, CollectData** reference)
{
    const short s = MergeData(*device, *reference);
    if (s != kPDNoErr)
        return s;
    return SortData(reference);
}
