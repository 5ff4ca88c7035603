/*
 * Turns sampled reflectance into XYZ, and from there into Lab or Hunter Lab, by summing samples
 * weighted by an observer and, except in method E, an illuminant over the wavelengths they share.
 * A conversion settles on one of the methods, which refines a private copy where needed, picks a
 * walking step, has alignSteps check it and then calls integrate. The Lab forms go through
 * extendedS first, which also supplies the white they are measured against. Refinement, resampling
 * and extension build their result aside and write it back only on success, so a failure leaves
 * the spectrum as it was.
 */
#include "Spectra.h"

#include <algorithm>
#include <cmath>

#include "ColorConversions.h"
#include "Curves.h"

namespace {

// A sampled illuminant, either a built-in table (floats) or a spectrum (doubles).
struct IllumView
{
    // A count of 0 marks a series that cannot be used; integrate refuses it before any sample is
    // read.
    int start = 0, end = 0, increment = 0, count = 0;
    // viewOf sets f for a table or d for a spectrum, and at() reads d only when f is null. Both
    // are borrowed, so the table or spectrum behind the view must outlive it.
    const float* f = nullptr;
    const double* d = nullptr;
    double scale = 1.0;  // applied to every sample

    // Does no range check: k must be below count, which integrate tests before it calls this.
    double at(int k) const { return (f ? double(f[k]) : d[k]) * scale; }
};

// Counts both ends, so 380 to 780 at 5 gives 400 / 5 + 1 = 81. The integer division drops a last
// interval that is not full: 400 to 709 at 10 gives 31. An unusable grid gives 0, which callers
// treat as an error.
int gridCount(int start, int end, int increment)
{
    if (increment <= 0 || end < start)
        return 0;
    return (end - start) / increment + 1;
}

IllumView viewOf(const ILLUM_COEFFS& c)
{
    IllumView v;
    v.start = c.start;
    v.end = c.end;
    v.increment = c.increment;
    // A table without values gets a count of 0, so the null pointer is never followed.
    v.count = c.values ? gridCount(c.start, c.end, c.increment) : 0;
    v.f = c.values;
    return v;
}

IllumView viewOf(const SPECTRUM& s)
{
    IllumView v;
    v.start = s.start;
    v.end = s.end;
    v.increment = s.increment;
    v.count = spectrumSampleCount(s);
    v.d = s.samples;
    return v;
}

// Unlike a spectrum, an observer is not held to cMaxSamples, because its triples lie behind a
// pointer and not in a fixed array.
int observerCount(const XYZ_COEFFS& o)
{
    return o.cmf ? gridCount(o.start, o.end, o.increment) : 0;
}

// Returns the i-th record of a null-terminated list, or null for a null list, a negative index or
// one at or past the terminator. The methods turn that null into kSpectralIndexOutOfRange.
template <typename T>
const T* entry(const T* const* list, short i)
{
    if (list == nullptr || i < 0)
        return nullptr;
    // The length is not known, so each entry before i is checked first; reading list[i] directly
    // could run beyond the terminator.
    for (short k = 0; k < i; ++k)
        if (list[k] == nullptr)
            return nullptr;  // the index lies past the end of the list
    return list[i];
}

// How far each index moves per step of the walk. Every step must cover the same number of
// nanometres in every series, or samples would be paired with the wrong wavelengths.
struct Steps
{
    int walk = 0, spectrum = 0, observer = 0, illuminant = 0;
};

// Turns the walking step into index steps, or refuses it when some increment does not divide it.
// With a walk of 10, a 5 nm spectrum moves 2 samples per step and a 10 nm observer 1. sInc and
// oInc must be positive, as they are used as divisors; callers check that first. An iInc of 0
// means there is no illuminant.
bool alignSteps(int walk, int sInc, int oInc, int iInc, Steps& st)
{
    // The test for walk <= 0 also catches the 0 that methodTable passes when it found no fitting
    // step.
    if (walk <= 0 || walk % sInc != 0 || walk % oInc != 0 || (iInc > 0 && walk % iInc != 0))
        return false;
    st.walk = walk;
    st.spectrum = walk / sInc;
    st.observer = walk / oInc;
    st.illuminant = iInc > 0 ? walk / iInc : 0;
    return true;
}

// Walks the union of the ranges and sums x-bar * S * R (S = 1 without illuminant) where all
// series are defined, dividing each component by the sum of its own matching function.
short integrate(const SPECTRUM& spec, const XYZ_COEFFS& obs, const IllumView* ill,
                const Steps& st, XYZCol* xyz)
{
    const int sCount = spectrumSampleCount(spec);
    const int oCount = observerCount(obs);
    const int iCount = ill ? ill->count : 0;
    if (sCount == 0 || oCount == 0 || (ill && iCount == 0))
        return kSpectralUnsupported;

    // Starting at the lowest start of all the series lets each index wait at 0 until the walk
    // reaches its own range. With a spectrum from 400, an observer from 380 and a walk of 10, si
    // is still 0 at 400 while oi has already moved two steps.
    int from = std::min(spec.start, obs.start);
    int to = std::max(spec.end, obs.end);
    if (ill) {
        from = std::min(from, ill->start);
        to = std::max(to, ill->end);
    }
    double X = 0, Y = 0, Z = 0, sx = 0, sy = 0, sz = 0;
    int si = 0, oi = 0, ii = 0;
    bool any = false;
    for (int w = from; w <= to; w += st.walk) {
        // The index tests come on top of the wavelength tests because a range whose end lies off
        // its grid has wavelengths past its last sample.
        const bool inside = w >= spec.start && w <= spec.end && w >= obs.start && w <= obs.end
                            && si < sCount && oi < oCount
                            && (!ill || (w >= ill->start && w <= ill->end && ii < iCount));
        if (inside) {
            const double R = spec.samples[si];
            const float* cmf = obs.cmf[oi];
            if (ill) {
                // The weight x-bar * S is kept in single precision, as the weighting tables of
                // the system always were.
                const double S = ill->at(ii);
                X += double(float(cmf[0] * S)) * R;
                Y += double(float(cmf[1] * S)) * R;
                Z += double(float(cmf[2] * S)) * R;
            } else {
                X += cmf[0] * R;
                Y += cmf[1] * R;
                Z += cmf[2] * R;
            }
            // The divisors grow only where products are added, so a partial overlap stays
            // normalised: without an illuminant, a constant 100 gives about 100 in each component
            // even if the spectrum covers only part of the observer's range. S is left out of the
            // divisor, so the illuminant's level stays in the result and must be set through its
            // scale.
            sx += cmf[0];
            sy += cmf[1];
            sz += cmf[2];
            any = true;
        }
        // The indices move after the sample is used and also outside the overlap; moving them only
        // inside it would pair samples of different wavelengths.
        if (w >= obs.start)
            oi += st.observer;
        if (w >= spec.start)
            si += st.spectrum;
        if (ill && w >= ill->start)
            ii += st.illuminant;
    }
    if (!any)
        return kSpectralUnsupported;  // no wavelength common to all
    // A matching function that is zero over the whole overlap gives a component of 0, not 0/0.
    xyz->X = sx > 0 ? float(X / sx) : 0.0f;
    xyz->Y = sy > 0 ? float(Y / sy) : 0.0f;
    xyz->Z = sz > 0 ? float(Z / sz) : 0.0f;
    return kSpectralOK;
}

// Makes 2n - 1 samples out of n: the old ones go to the even places and the means between them. 60
// samples become 119 and fit, while 61 would need 121 and are refused. Callers pass increments of
// 10 or 20 only, so halving the increment is exact.
short midpointRefine(SPECTRUM& s)
{
    const int n = spectrumSampleCount(s);
    if (n == 0 || 2 * n - 1 > SPECTRUM::cMaxSamples)
        return kSpectralUnsupported;
    // Built aside because writing in place would overwrite samples that are still to be read.
    double out[SPECTRUM::cMaxSamples] = {};
    for (int k = 0; k < n; ++k) {
        out[2 * k] = s.samples[k];
        if (k + 1 < n)
            out[2 * k + 1] = 0.5 * (s.samples[k] + s.samples[k + 1]);
    }
    std::copy(out, out + SPECTRUM::cMaxSamples, s.samples);
    s.increment /= 2;
    return kSpectralOK;
}

short curveRefine(SPECTRUM& s)
{
    const int n = spectrumSampleCount(s);
    if (n == 0 || 2 * n - 1 > SPECTRUM::cMaxSamples)
        return kSpectralUnsupported;
    // A single sample has no neighbour to interpolate towards, and the knot positions below divide
    // by n - 1.
    if (n == 1) {
        s.increment /= 2;
        return kSpectralOK;
    }
    // A 16-bit curve of 65536 entries through the samples (0 to 200 % onto 0 to 100 of the
    // curve); the midpoints are read halfway between the knots' table positions. Only those
    // n - 1 entries are evaluated, not the whole table.
    constexpr long kEntries = 65536;
    float x[Curves::cMaxControls] = {}, y[Curves::cMaxControls] = {};
    long at[Curves::cMaxControls] = {};
    uint16_t mid[Curves::cMaxControls] = {};
    for (int k = 0; k < n; ++k) {
        x[k] = float(k * 100.0 / (n - 1));
        y[k] = float(s.samples[k] * 0.5);
    }
    for (int k = 0; k + 1 < n; ++k) {
        const long a = long(65535.0 * k / (n - 1));
        const long b = long(65535.0 * (k + 1) / (n - 1));
        // The same truncated knot positions on both sides give the entry halfway between them. For
        // n = 31 the first two knots lie at 0 and 2184, so the first midpoint is read at entry
        // 1092.
        at[k] = (a + b) / 2;
    }
    const short status = Curves::mControlEntries16(x, y, short(n), kEntries, at, mid, n - 1);
    // Nothing has been written to s yet, so the caller still holds a usable spectrum on its old
    // grid.
    if (status != 0)
        return status;

    double out[SPECTRUM::cMaxSamples] = {};
    for (int k = 0; k < n; ++k) {
        out[2 * k] = s.samples[k];
        // Undoes the halving of y: 65535 / 655.35 * 2 = 200 percent. Inserted midpoints therefore
        // lie within 0 to 200 in steps of about 0.003, while the original samples are copied
        // exactly.
        if (k + 1 < n)
            out[2 * k + 1] = mid[k] / 655.35 * 2.0;
    }
    std::copy(out, out + SPECTRUM::cMaxSamples, s.samples);
    s.increment /= 2;
    return kSpectralOK;
}

// Refinement of a working copy for methods E, T and S: 20 nm along the curve, then 10 nm by
// midpoints. A spectrum too long to refine is used as it is (and then meets the increment check).
short refineWorkingCopy(SPECTRUM& s)
{
    if (s.increment == 20) {
        const short st = curveRefine(s);
        // Only lack of memory stops the conversion; after other failures the spectrum stays at 20
        // nm and the caller's increment check decides.
        if (st == kSpectralOutOfMemory)
            return st;
    }
    // Reached by data that were at 10 nm from the start and by data the curve has just brought
    // there: 16 samples at 20 nm become 31 and then 61 at 5 nm. The status is ignored because a
    // spectrum too long to refine goes on at 10 nm.
    if (s.increment == 10)
        midpointRefine(s);
    return kSpectralOK;
}

// Clears the result so that no failure leaves old or partial values in xyz; the status is passed
// through so callers can return it in one expression.
short fail(XYZCol* xyz, short status)
{
    *xyz = {0.0f, 0.0f, 0.0f};
    return status;
}

short methodE(const SPECTRUM& in, const XYZ_COEFFS* obs, XYZCol* xyz)
{
    if (!obs)
        return fail(xyz, kSpectralIndexOutOfRange);
    SPECTRUM s = in;
    const short r = refineWorkingCopy(s);
    if (r != kSpectralOK)
        return fail(xyz, r);
    const int si = s.increment, oi = obs->increment;
    Steps st;
    // Accepts equal increments or a factor of two either way, even where a larger multiple would
    // divide evenly: a 1 nm spectrum is refused with a 10 nm observer. The tests for positive
    // increments also guard the divisions in alignSteps, which runs only if pairOK holds.
    const bool pairOK = si > 0 && oi > 0 && (oi == 2 * si || si == 2 * oi || si == oi);
    if (!pairOK || !alignSteps(std::max(si, oi), si, oi, 0, st))
        return fail(xyz, kSpectralUnsupported);
    const short status = integrate(s, *obs, nullptr, st, xyz);
    return status == kSpectralOK ? status : fail(xyz, status);
}

// Methods T (refine = true) and D (refine = false) with a built-in illuminant.
short methodTable(const SPECTRUM& in, const ILLUM_COEFFS* illuminant, const XYZ_COEFFS* obs,
                  bool direct, XYZCol* xyz)
{
    if (!obs || !illuminant)
        return fail(xyz, kSpectralIndexOutOfRange);
    SPECTRUM s = in;
    // With direct set (method D), 20 nm data are brought to 10 nm and stop there, and 10 nm data
    // are left alone. Otherwise both go on to 5 nm.
    if (direct) {
        if (s.increment == 20 && curveRefine(s) == kSpectralOutOfMemory)
            return fail(xyz, kSpectralOutOfMemory);
    } else {
        const short r = refineWorkingCopy(s);
        if (r != kSpectralOK)
            return fail(xyz, r);
    }
    IllumView ill = viewOf(*illuminant);
    ill.scale = 0.01;  // relative power 100 means a weight of 1
    const int si = s.increment, oi = obs->increment, ii = ill.increment;
    if (si <= 0 || oi <= 0 || ii <= 0)
        return fail(xyz, kSpectralUnsupported);

    int walk = 0;
    if (!direct) {
        // Method T walks at the observer's increment, so the refined spectrum must be on that grid
        // or exactly twice as fine. Any other pairing leaves walk at 0 and is refused by
        // alignSteps.
        if (oi == 2 * si || oi == si)
            walk = oi;
    } else if (oi == 2 * si) {
        walk = oi;
    } else if (si == 10 || si == oi) {
        // With a 5 nm observer and illuminant, each step of 10 moves the spectrum by 1 sample and
        // the other two by 2.
        walk = si;  // 10 nm data walked at 10 nm, observer and illuminant subsampled
    }
    Steps st;
    if (!alignSteps(walk, si, oi, ii, st))
        return fail(xyz, kSpectralUnsupported);
    const short status = integrate(s, *obs, &ill, st, xyz);
    return status == kSpectralOK ? status : fail(xyz, status);
}

// Method S. whiteOut receives the illuminant's XYZ by method E.
short methodSpectrum(const SPECTRUM& in, const SPECTRUM& illuminant, const XYZ_COEFFS* obs,
                     XYZCol* xyz, XYZCol* whiteOut)
{
    if (!obs)
        return fail(xyz, kSpectralIndexOutOfRange);
    SPECTRUM ill = illuminant;
    // Brings a 10 nm illuminant to 5 nm, like the reflectance below; left at 10 nm it would force
    // the walk to 10. This happens before the white is taken, so the white and the weights come
    // from the same samples.
    if (ill.increment == 10)
        midpointRefine(ill);
    XYZCol white;
    short status = methodE(ill, obs, &white);
    if (status != kSpectralOK)
        return fail(xyz, status);
    // Written as a negated comparison so that a NaN is refused too; white.Y is divided by below
    // and again in extendedS.
    if (!(white.Y > 0.0f))
        return fail(xyz, kSpectralUnsupported);  // an illuminant without light

    SPECTRUM s = in;
    status = refineWorkingCopy(s);
    if (status != kSpectralOK)
        return fail(xyz, status);
    IllumView view = viewOf(ill);
    // Method E made white.Y the sum of y-bar * S over the sum of y-bar. Dividing S by it gives a
    // reflectance of 100 a Y of 100 on the same grid, whatever the illuminant's own level.
    view.scale = 1.0 / white.Y;
    const int si = s.increment, oi = obs->increment, ii = view.increment;
    Steps st;
    const bool pairOK = si > 0 && oi > 0 && ii > 0 && (oi == 2 * si || si == 2 * oi || si == oi);
    if (!pairOK || !alignSteps(std::max({si, oi, ii}), si, oi, ii, st))
        return fail(xyz, kSpectralUnsupported);
    status = integrate(s, *obs, &view, st, xyz);
    if (status != kSpectralOK)
        return fail(xyz, status);
    if (whiteOut)
        *whiteOut = white;
    return kSpectralOK;
}

// Method S on the spectrum extended to the observer's range; the white scaled to Y = 100.
short extendedS(const SPECTRUM& in, const SPECTRUM& illuminant, const XYZ_COEFFS* obs,
                XYZCol* xyz, XYZCol* white)
{
    if (!obs)
        return fail(xyz, kSpectralIndexOutOfRange);
    SPECTRUM s = in;
    if (obs->start < s.start) {
        const short st = SpectralExpand(&s, short(obs->start), short(obs->end));
        if (st != kSpectralOK)
            return fail(xyz, st);
    }
    XYZCol w;
    const short status = methodSpectrum(s, illuminant, obs, xyz, &w);
    if (status != kSpectralOK)
        return status;
    // The XYZ is already normalised to 100 for a perfect reflector, so the white must be on the
    // same scale before the two are compared. w.Y is above 0 here because methodSpectrum fails
    // otherwise.
    const float k = 100.0f / w.Y;
    *white = {w.X * k, 100.0f, w.Z * k};
    return kSpectralOK;
}

// Clears the record first because Illu2Spectral writes only the samples the table has.
bool d50Spectrum(SPECTRUM& out)
{
    out = {};
    return Illu2Spectral(&IlluminantD50, &out) == kSpectralOK;
}

}  // namespace

short Spectral2XYZ(const SPECTRUM* s, XYZCol* xyz, ObserverList observers, short i)
{
    return methodE(*s, entry(observers, i), xyz);
}

short Spectral2XYZ(const SPECTRUM* s, XYZCol* xyz)
{
    return methodTable(*s, &IlluminantD50, Observers[kObserver2Degree], false, xyz);
}

short Spectral2XYZ(const SPECTRUM* s, XYZCol* xyz, IlluminantList illuminants, short i,
                   ObserverList observers, short j)
{
    return methodTable(*s, entry(illuminants, i), entry(observers, j), false, xyz);
}

short Spectral2XYZ(const SPECTRUM* s, XYZCol* xyz, bool direct)
{
    return Spectral2XYZ(s, xyz, Illuminants, kIlluminantD50, Observers, kObserver2Degree, direct);
}

short Spectral2XYZ(const SPECTRUM* s, XYZCol* xyz, IlluminantList illuminants, short i,
                   ObserverList observers, short j, bool direct)
{
    const ILLUM_COEFFS* ill = entry(illuminants, i);
    if (direct)
        return methodTable(*s, ill, entry(observers, j), true, xyz);
    // Illu2Spectral reads the record without a null check, so a bad index has to be caught here.
    // The direct path leaves that check to methodTable, and a bad observer index is caught in
    // methodSpectrum.
    if (!ill)
        return fail(xyz, kSpectralIndexOutOfRange);
    SPECTRUM spectrum = {};
    const short st = Illu2Spectral(ill, &spectrum);
    if (st != kSpectralOK)
        return fail(xyz, st);
    return methodSpectrum(*s, spectrum, entry(observers, j), xyz, nullptr);
}

short Spectral2XYZ(const SPECTRUM* s, XYZCol* xyz, const SPECTRUM* illuminant,
                   ObserverList observers, short i)
{
    return methodSpectrum(*s, *illuminant, entry(observers, i), xyz, nullptr);
}

short Spectral2XYZLAB(const SPECTRUM* s, XYZCol* xyz, LABCol* lab)
{
    SPECTRUM d50;
    if (!d50Spectrum(d50))
        return fail(xyz, kSpectralUnsupported);
    return Spectral2XYZLAB(s, xyz, lab, &d50, Observers, kObserver2Degree);
}

short Spectral2XYZLAB(const SPECTRUM* s, XYZCol* xyz, LABCol* lab, const SPECTRUM* illuminant)
{
    return Spectral2XYZLAB(s, xyz, lab, illuminant, Observers, kObserver2Degree);
}

short Spectral2XYZLAB(const SPECTRUM* s, XYZCol* xyz, LABCol* lab, const SPECTRUM* illuminant,
                      ObserverList observers, short i)
{
    XYZCol white;
    const short st = extendedS(*s, *illuminant, entry(observers, i), xyz, &white);
    // On failure xyz has been set to 0 but lab is not written, so callers must test the status
    // before they use it.
    if (st == kSpectralOK)
        XYZ2Lab(xyz, lab, &white);
    return st;
}

short Spectral2XYZHunterLAB(const SPECTRUM* s, XYZCol* xyz, LABCol* hunter,
                            const SPECTRUM* illuminant, ObserverList observers, short i)
{
    XYZCol white;
    const short st = extendedS(*s, *illuminant, entry(observers, i), xyz, &white);
    if (st == kSpectralOK)
        XYZ2HunterLab(xyz, hunter, &white);
    return st;
}

short Lab2XYZ(const LABCol* in, XYZCol* out, const SPECTRUM* illuminant, ObserverList observers,
              short i)
{
    XYZCol white;
    // The white is that of a refined copy, and its Y keeps the illuminant's own level, so the
    // resulting XYZ is on that level too.
    const short st = methodE(*illuminant, entry(observers, i), &white);
    if (st != kSpectralOK)
        return fail(out, st);
    Lab2XYZ(in, out, &white);
    return kSpectralOK;
}

short Illu2Spectral(const ILLUM_COEFFS* illuminant, SPECTRUM* out)
{
    const int n = illuminant->values
                      ? gridCount(illuminant->start, illuminant->end, illuminant->increment)
                      : 0;
    // Checked before anything is written, so out is untouched when the table is empty or longer
    // than the record.
    if (n == 0 || n > SPECTRUM::cMaxSamples)
        return kSpectralUnsupported;
    out->start = illuminant->start;
    out->end = illuminant->end;
    out->increment = illuminant->increment;
    for (int k = 0; k < n; ++k)
        out->samples[k] = illuminant->values[k];
    return kSpectralOK;
}

short Spectral2Spectral(SPECTRUM* s, short start, short end, short increment)
{
    const int oldCount = spectrumSampleCount(*s);
    if (oldCount == 0 || increment <= 0)
        return kSpectralUnsupported;
    // The division is safe because a nonzero oldCount implies a positive old increment. k is how
    // many old samples one new step skips: 10 nm to 20 nm gives 2.
    const int k = increment / s->increment;
    if (k <= 0 || increment % s->increment != 0)
        return kSpectralUnsupported;  // only whole multiples can be picked
    const int newCount = gridCount(start, end, increment);
    if (newCount == 0 || newCount > SPECTRUM::cMaxSamples)
        return kSpectralUnsupported;

    // Starts from zeros, so wavelengths of the new range that the old one does not cover stay 0;
    // SpectralExpand is the one that repeats the end samples.
    SPECTRUM out = {};
    out.start = start;
    out.end = end;
    out.increment = increment;
    const int from = std::min<int>(s->start, start);
    const int to = std::max<int>(end, s->end);
    const int step = std::max<int>(s->increment, increment);
    int ni = 0, oi = 0;
    // Walks both ranges together like integrate. Going from 400 to 700 at 10 nm to 420 to 680 at
    // 20 nm, the step at 400 moves only oi, to 2, so new sample 0 takes old sample 2, which is 420
    // nm.
    for (int w = from; w <= to; w += step) {
        if (w >= start && w <= end && w >= s->start && w <= s->end && ni < newCount
            && oi < oldCount)
            out.samples[ni] = s->samples[oi];
        if (w >= start)
            ++ni;
        if (w >= s->start)
            oi += k;
    }
    *s = out;
    return kSpectralOK;
}

short SpectralExpand(SPECTRUM* s, short start, short end, short)
{
    const int n = spectrumSampleCount(*s);
    if (n == 0)
        return kSpectralUnsupported;
    // The range can only grow: a requested start or end inside the present range changes nothing
    // at that side.
    const int newStart = std::min<int>(s->start, start);
    const int newEnd = std::max<int>(s->end, end);
    const int newCount = gridCount(newStart, newEnd, s->increment);
    if (newCount == 0 || newCount > SPECTRUM::cMaxSamples)
        return kSpectralUnsupported;
    // Keep the grid: the end is the last sample that fits.
    SPECTRUM out = {};
    out.start = newStart;
    out.end = newStart + (newCount - 1) * s->increment;
    out.increment = s->increment;
    // Counts the old samples used so far and moves only inside the old range. Extending 400 to 700
    // at 10 nm to 380 to 780 makes 41 samples: two copies of the first, the 31 old ones and eight
    // copies of the last.
    int next = 0;
    for (int k = 0; k < newCount; ++k) {
        const int w = newStart + k * s->increment;
        if (w < s->start)
            out.samples[k] = s->samples[0];
        else if (w > s->end || next >= n)
            out.samples[k] = s->samples[n - 1];
        else
            out.samples[k] = s->samples[next++];
    }
    *s = out;
    return kSpectralOK;
}

// Another increment also returns kSpectralOK, so the status alone does not tell whether the
// spectrum was refined; s->increment does. The same holds for the three functions below.
short Spectral20toSpectral10(SPECTRUM* s)
{
    return s->increment == 20 ? midpointRefine(*s) : kSpectralOK;
}

short Spectral10toSpectral5(SPECTRUM* s)
{
    return s->increment == 10 ? midpointRefine(*s) : kSpectralOK;
}

// Unlike the midpoint form, this can also return a status handed on from the curve code.
short Spectral20toSpectral10c(SPECTRUM* s)
{
    return s->increment == 20 ? curveRefine(*s) : kSpectralOK;
}

short Spectral10toSpectral5c(SPECTRUM* s)
{
    return s->increment == 10 ? curveRefine(*s) : kSpectralOK;
}
