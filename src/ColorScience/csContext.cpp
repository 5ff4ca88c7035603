/*
 * Turns spectra into tristimulus values, and those into CIELAB, CIELUV or CIECAM02 coordinates,
 * for one observer, one illuminant and one wavelength grid. The observer and illuminant setters
 * resample their data onto the preferred grid and end in updateWhite, which rebuilds the weighting
 * functions, the white and the white of the appearance model. The conversions are const and read
 * only that prepared state. A context owns its seven spectra through raw pointers, so copying is
 * deep and a replacement spectrum is built before the old one is deleted. A grid change has to
 * reload both observer and illuminant, since both are stored as samples on the grid.
 */
#include "csContext.h"

#include "csAdaptation.h"
#include "csSpectralData.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Correlated colour temperatures of D55 and D75 on the current temperature scale
// (5500 K and 7500 K times 1.4388 / 1.4380).
constexpr float kD55Cct = 5503.0596f;
constexpr float kD75Cct = 7504.1724f;

// The daylight formula is defined from 4000 K to 25000 K.
constexpr float kDaylightMinK = 4000.0f;
constexpr float kDaylightMaxK = 25000.0f;

// Preferred grids come from reference files too; a grid beyond this many samples (1 nm over
// 100 um) is no spectral colorimetry and would only exhaust memory in seven spectra.
constexpr uint64_t kMaxPreferredSamples = 100001;

bool usableGrid(uint32_t start, uint32_t end, uint32_t increment)
{
    // The order of the tests matters: a zero increment is ruled out before the division, and end
    // below start before the unsigned subtraction could wrap. The grid 380 .. 730 at 10 counts 350
    // / 10 + 1 = 36 samples.
    return increment != 0 && end >= start && (end - start) / increment + 1 <= kMaxPreferredSamples;
}

// CIELAB constants: (6/29)^3 and 1 / (3 (6/29)^2).
constexpr double kLabEpsilon = 0.008856451679035631;
constexpr double kLabKappa = 7.787037037037037;
constexpr double kPi = 3.14159265358979;

// Tabulated whites (X, Z with Y = 100) of CIE 15 for the 2 and 10 degree observers. Using them
// instead of the computed ratios keeps the whites identical to the published ones whatever
// the preferred grid.
struct TabulatedWhite
{
    // Compared with the context's illuminant value in updateWhite; an illuminant without a row
    // keeps its computed white.
    int illuminant;
    double x2, z2, x10, z10;
};
constexpr TabulatedWhite kTabulatedWhites[] = {
    {csContext::D50, 96.422, 82.521, 96.72, 81.427},
    {csContext::A, 109.85, 35.585, 111.144, 35.2},
    {csContext::D65, 95.047, 108.883, 94.811, 107.304},
    {csContext::F2, 99.186, 67.393, 103.279, 69.027},
    {csContext::F7, 95.041, 108.747, 95.792, 107.686},
    {csContext::F11, 100.962, 64.35, 103.863, 65.607},
    {csContext::D55, 95.682, 92.149, 95.799, 90.926},
    {csContext::D75, 94.972, 122.638, 94.416, 120.641},
    {csContext::C, 98.074, 118.232, 97.285, 116.145},
};

// Indexed by the Illuminant value, so the order must follow the enum: "FL3.1" sits at 21 and "HP1"
// at 36. Entry 0 belongs to Custom, which has no name, and lookups therefore start at 1.
const char* const kIlluminantNames[] = {
    nullptr, "D50", "A", "D65", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10",
    "F11", "F12", "E", "D55", "D75", "B", "C", "FL3.1", "FL3.2", "FL3.3", "FL3.4", "FL3.5",
    "FL3.6", "FL3.7", "FL3.8", "FL3.9", "FL3.10", "FL3.11", "FL3.12", "FL3.13", "FL3.14",
    "FL3.15", "HP1", "HP2", "HP3", "HP4", "HP5"};
constexpr int kLastIlluminant = csContext::HP5;

// Cube root with a straight line near zero, where the root would become infinitely steep. For t =
// 0 the line gives 4/29, which makes L = 116 * 4/29 - 16 = 0.
double labF(double t)
{
    return t > kLabEpsilon ? std::cbrt(t) : kLabKappa * t + 4.0 / 29.0;
}

// Inverse of labF. The branch is chosen on the cube, since both pieces meet at f = 6/29, where the
// cube equals kLabEpsilon; negative f takes the line too.
double labFInv(double f)
{
    const double f3 = f * f * f;
    return f3 > kLabEpsilon ? f3 : (f - 4.0 / 29.0) / kLabKappa;
}

// Reads "<prefix><number>" and nothing else.
bool parseTemperature(const char* name, char prefix, float* value)
{
    if (name[0] != prefix)
        return false;
    int consumed = 0;
    // The placeholder is overwritten by the prefix. %n stores how many characters were read and
    // does not add to sscanf's result, so 1 means that the number was found.
    char fmt[] = "?%f%n";
    fmt[0] = prefix;
    if (std::sscanf(name, fmt, value, &consumed) != 1)
        return false;
    // For "K2856" consumed is 5 and name[5] ends the text, whereas "K2856x" is refused. The finite
    // test is needed because %f also reads "inf" and "nan".
    return name[consumed] == '\0' && std::isfinite(*value);
}

// The CIE daylight spectrum S0 + M1 S1 + M2 S2 of a correlated colour temperature.
csSpectrum daylightSpectrum(double T)
{
    // Chromaticity of the daylight locus, with separate polynomials below and from 7000 K. For T =
    // 5503.06 this gives xD of about 0.3324 and yD of about 0.3475. The caller keeps T within the
    // valid range.
    const double xD = T < 7000.0
                          ? 0.244063 + 99.11 / T + 2967800.0 / (T * T) - 4.607e9 / (T * T * T)
                          : 0.23704 + 247.48 / T + 1901800.0 / (T * T) - 2.0064e9 / (T * T * T);
    const double yD = -3.0 * xD * xD + 2.87 * xD - 0.275;
    const double M = 0.0241 + 0.2562 * xD - 0.7341 * yD;
    const double M1 = (-1.3515 - 1.7703 * xD + 5.9114 * yD) / M;
    const double M2 = (0.03 - 31.4424 * xD + 30.0717 * yD) / M;
    // The sum stays on the 5 nm grid of the components and is resampled when installed. Its
    // absolute level does not matter, because updateWhite normalises it away.
    csSpectrum s = csSpectralData::daylightComponent(0).toSpectrum();
    s += csSpectralData::daylightComponent(1).toSpectrum() * float(M1);
    s += csSpectralData::daylightComponent(2).toSpectrum() * float(M2);
    return s;
}

} // namespace

// The observer's own updateWhite finds no illuminant yet and leaves the white at 1, 1, 1; the
// illuminant set next completes the weights and the white.
csContext::csContext()
{
    setObserver(CIE1931_2);
    setIlluminant(D50);
}

csContext::csContext(Illuminant illuminant, Observer observer)
{
    setObserver(observer);
    setIlluminant(illuminant);
}

csContext::csContext(const csSpectrum& illuminant, Observer observer)
{
    // The grid must be taken over before the observer and the illuminant are sampled on it. An
    // oversized spectrum is still used, but resampled onto the default grid.
    if (!illuminant.isEmpty() && illuminant.numEntries() <= kMaxPreferredSamples) {
        prefStart_ = illuminant.startWavelength();
        prefEnd_ = illuminant.endWavelength();
        prefInc_ = illuminant.increment();
    }
    illuminant_ = Custom;
    setObserver(observer);
    // setIlluminant(csSpectrum) leaves the Custom value set above alone, while the fallback for an
    // empty spectrum replaces it with D50.
    if (illuminant.isEmpty())
        setIlluminant(D50);
    else
        setIlluminant(illuminant);
}

// Delegating to the assignment works because the member initialisers have already set the pointers
// to null, so releaseSpectra has nothing to delete.
csContext::csContext(const csContext& other)
{
    *this = other;
}

csContext& csContext::operator=(const csContext& other)
{
    // Without this test, self-assignment would delete the spectra before copying them.
    if (this == &other)
        return *this;
    observer_ = other.observer_;
    illuminant_ = other.illuminant_;
    prefStart_ = other.prefStart_;
    prefEnd_ = other.prefEnd_;
    prefInc_ = other.prefInc_;
    copySpectraFrom(other);
    whiteX_ = other.whiteX_;
    whiteY_ = other.whiteY_;
    whiteZ_ = other.whiteZ_;
    // The model is rebuilt from the copied white, the one parameter this class ever sets on it.
    cam_ = csCIECAM02();
    cam_.setWhite(whiteX_, whiteY_, whiteZ_);
    return *this;
}

csContext::~csContext()
{
    releaseSpectra();
}

// Resets each pointer after deleting, so that the destructor can follow init and copySpectraFrom
// can refill the slots.
void csContext::releaseSpectra()
{
    for (auto*& s : obs_) {
        delete s;
        s = nullptr;
    }
    for (auto*& s : weight_) {
        delete s;
        s = nullptr;
    }
    delete illum_;
    illum_ = nullptr;
}

// Gives this context its own copies; a null slot stays null. The other context must not be this
// one, as the release comes first.
void csContext::copySpectraFrom(const csContext& other)
{
    releaseSpectra();
    for (int i = 0; i < 3; ++i) {
        obs_[i] = other.obs_[i] ? new csSpectrum(*other.obs_[i]) : nullptr;
        weight_[i] = other.weight_[i] ? new csSpectrum(*other.weight_[i]) : nullptr;
    }
    illum_ = other.illum_ ? new csSpectrum(*other.illum_) : nullptr;
}

// The observer and illuminant values name the defaults although no spectra are loaded.
// remission2xyz returns zeros until both setters have run again.
void csContext::init()
{
    releaseSpectra();
    observer_ = CIE1931_2;
    illuminant_ = D50;
    prefStart_ = 380;
    prefEnd_ = 730;
    prefInc_ = 10;
    whiteX_ = whiteY_ = whiteZ_ = 1.0;
}

const csSpectrum* csContext::observerFunction(int channel) const
{
    return channel >= 0 && channel < 3 ? obs_[channel] : nullptr;
}

const csSpectrum* csContext::weightingFunction(int channel) const
{
    return channel >= 0 && channel < 3 ? weight_[channel] : nullptr;
}

// Always starts from the tabulated data, never from the previous samples, so repeated grid changes
// do not degrade the observer.
void csContext::setObserver(Observer observer)
{
    observer_ = observer;
    for (int i = 0; i < 3; ++i) {
        csSpectrum* s = new csSpectrum(csSpectralData::observer(observer, i).toSpectrum());
        // 1 nm data onto a coarser grid: the triangular filter averages the neighbours in.
        s->resampleSelf(preferredSpCount(), prefStart_, prefInc_);
        delete obs_[i];
        obs_[i] = s;
    }
    updateWhite();
}

// Takes ownership of the spectrum. Null leaves the current illuminant in place.
void csContext::installIlluminant(csSpectrum* spectrum)
{
    if (!spectrum)
        return;
    delete illum_;
    illum_ = spectrum;
}

void csContext::setIlluminant(Illuminant illuminant)
{
    illuminant_ = illuminant;
    if (illuminant == D55 || illuminant == D75) {
        setIlluminantD(illuminant == D55 ? kD55Cct : kD75Cct);
        // setIlluminantD has set the value to Custom and computed the white without the table.
        // Restoring D55 or D75 here lets the final updateWhite find the tabulated row.
        illuminant_ = illuminant;
    } else {
        const csSpectralData::Table t = csSpectralData::illuminant(illuminant);
        if (t.count > 0) {
            setIlluminant(t.toSpectrum());
        } else if (illum_) {
            // Custom and unknown numbers have no table, so the present spectrum is carried onto
            // the current grid; applyGrid relies on this for custom illuminants. The copy keeps
            // the source alive while installIlluminant deletes illum_.
            const csSpectrum current(*illum_);
            setIlluminant(current);
        } else {
            setIlluminant(csSpectralData::illuminant(D50).toSpectrum());
        }
    }
    updateWhite();
}

// Because the illuminant value is kept, it still selects the tabulated white: while it is D65,
// this spectrum's weights are scaled to the D65 white.
void csContext::setIlluminant(const csSpectrum& spectrum)
{
    installIlluminant(spectrum.newResample(preferredSpCount(), prefStart_, prefInc_));
    updateWhite();
}

void csContext::setIlluminantSpectrum(const csSpectrum& spectrum)
{
    illuminant_ = Custom;
    setIlluminant(spectrum);
}

bool csContext::setIlluminantD(float cct)
{
    // Written as a negation so that NaN, for which both comparisons are false, is refused as well.
    if (!(cct >= kDaylightMinK && cct <= kDaylightMaxK))
        return false;
    illuminant_ = Custom;
    setIlluminant(daylightSpectrum(cct));
    return true;
}

bool csContext::setIlluminantPlanck(float temperature)
{
    // 0 K (and below) has no spectrum: the exitance formula divides by the temperature.
    if (!(temperature > 0.0f) || !std::isfinite(temperature))
        return false;
    csSpectrum* planck = newPlanckSpectrum(temperature, preferredSpCount(), prefStart_, prefInc_);
    if (!planck)
        return false;
    // State changes only once the new spectrum exists, so a failure leaves the old illuminant
    // valid.
    illuminant_ = Custom;
    installIlluminant(planck);
    updateWhite();
    return true;
}

int csContext::setObserverByName(const char* name)
{
    if (!name)
        return -1;
    if (std::strcmp(name, "2") == 0)
        setObserver(CIE1931_2);
    else if (std::strcmp(name, "10") == 0)
        setObserver(CIE1964_10);
    else if (std::strcmp(name, "DEV") == 0)
        setObserver(Deviate);
    else
        return -1;
    return 0;
}

int csContext::setIlluminantByName(const char* name)
{
    if (!name)
        return -1;
    // Exact names come first: "D65" selects the tabulated illuminant, while "D6500" falls through
    // to the daylight formula. "D93" matches no name and fails as 93 K.
    for (int i = 1; i <= kLastIlluminant; ++i) {
        if (std::strcmp(name, kIlluminantNames[i]) == 0) {
            setIlluminant(Illuminant(i));
            return 0;
        }
    }
    float T = 0.0f;
    if (parseTemperature(name, 'K', &T))
        return T > 0.0f && setIlluminantPlanck(T) ? 0 : -1;
    if (parseTemperature(name, 'D', &T))
        return setIlluminantD(T) ? 0 : -1;
    return -1;
}

void csContext::applyGrid(uint32_t start, uint32_t end, uint32_t increment)
{
    prefStart_ = start;
    prefEnd_ = end;
    prefInc_ = increment;
    // The updateWhite inside setObserver still sees the illuminant on the old grid; the weights
    // are final only after setIlluminant has resampled it.
    setObserver(observer_);
    setIlluminant(illuminant_);
}

bool csContext::setPreferredSpectralResolution(uint32_t start, uint32_t end, uint32_t increment)
{
    // A grid without samples would leave every function empty and the white undefined.
    if (!usableGrid(start, end, increment))
        return false;
    if (start == prefStart_ && end == prefEnd_ && increment == prefInc_)
        return true;
    applyGrid(start, end, increment);
    return true;
}

bool csContext::refinePreferredSpectralResolution(uint32_t start, uint32_t end, uint32_t increment)
{
    if (!usableGrid(start, end, increment))
        return false;
    // Covered means a range inside the current one and no finer step. From 380 .. 730 at 10, a
    // request for 400 .. 700 at 20 changes nothing, but 400 .. 700 at 5 switches to exactly that
    // grid, including its narrower range.
    if (start >= prefStart_ && end <= prefEnd_ && increment >= prefInc_)
        return true;
    applyGrid(start, end, increment);
    return true;
}

// Checked against the present end: moving from 380 .. 730 to 800 .. 900 needs setPreferredSpMax
// first, since a start of 800 with end 730 is refused.
bool csContext::setPreferredSpMin(uint32_t start)
{
    return setPreferredSpectralResolution(start, prefEnd_, prefInc_);
}

bool csContext::setPreferredSpMax(uint32_t end)
{
    return setPreferredSpectralResolution(prefStart_, end, prefInc_);
}

// The step need not divide the range: 380 .. 730 at 20 holds 18 samples, the last at 720.
bool csContext::setPreferredSpInc(uint32_t increment)
{
    return setPreferredSpectralResolution(prefStart_, prefEnd_, increment);
}

void csContext::updateWhite()
{
    if (!illum_ || !obs_[0] || !obs_[1] || !obs_[2]) {
        whiteX_ = whiteY_ = whiteZ_ = 1.0;
        cam_.setWhite(1.0, 1.0, 1.0);
        return;
    }
    const double X0 = illum_->innerProduct(*obs_[0]);
    const double Y0 = illum_->innerProduct(*obs_[1]);
    const double Z0 = illum_->innerProduct(*obs_[2]);
    // One common factor brings Y to 100 and preserves the illuminant's chromaticity.
    double fx = 100.0 / Y0, fy = 100.0 / Y0, fz = 100.0 / Y0;
    if (observer_ == CIE1931_2 || observer_ == CIE1964_10) {
        for (const TabulatedWhite& w : kTabulatedWhites) {
            if (w.illuminant == illuminant_) {
                // X and Z get factors of their own, so the weights sum to the published white on
                // any grid; for D65 and the 2 degree observer X becomes 95.047, up to float
                // rounding.
                fx = (observer_ == CIE1931_2 ? w.x2 : w.x10) / X0;
                fz = (observer_ == CIE1931_2 ? w.z2 : w.z10) / Z0;
                break;
            }
        }
    }
    const double factor[3] = {fx, fy, fz};
    // A remission of 1 at every sample. Its product with a weight is what remission2xyz would
    // return for a perfect white, so the two agree.
    csSpectrum one(nullptr, preferredSpCount(), prefStart_, prefInc_);
    for (uint32_t i = 0; i < one.numEntries(); ++i)
        one.setEntry(i, 1.0f);
    double white[3];
    for (int i = 0; i < 3; ++i) {
        csSpectrum* w = new csSpectrum(*illum_);
        *w *= *obs_[i];
        *w *= float(factor[i]);
        delete weight_[i];
        weight_[i] = w;
        white[i] = w->innerProduct(one);
    }
    whiteX_ = white[0];
    whiteY_ = white[1];
    whiteZ_ = white[2];
    cam_.setWhite(whiteX_, whiteY_, whiteZ_);
}

// The zero sum is guarded with the equal-energy value 1/3. The tabulated 2 degree D50 white gives
// 96.422 / 278.943, about 0.3457.
double csContext::xwhite() const
{
    const double s = whiteX_ + whiteY_ + whiteZ_;
    return s == 0.0 ? 1.0 / 3.0 : whiteX_ / s;
}

double csContext::ywhite() const
{
    const double s = whiteX_ + whiteY_ + whiteZ_;
    return s == 0.0 ? 1.0 / 3.0 : whiteY_ / s;
}

double csContext::upwhite() const
{
    const double d = whiteX_ + 15.0 * whiteY_ + 3.0 * whiteZ_;
    return d == 0.0 ? 1.0 / 3.0 : 4.0 * whiteX_ / d;
}

double csContext::vpwhite() const
{
    const double d = whiteX_ + 15.0 * whiteY_ + 3.0 * whiteZ_;
    return d == 0.0 ? 1.0 / 3.0 : 9.0 * whiteY_ / d;
}

// The white itself gives fx = fy = fz = 1, hence 100, 0, 0. A neutral with 18 percent of the white
// has f of about 0.5646 and L of about 49.5.
void csContext::xyz2lab(float X, float Y, float Z, float* L, float* a, float* b) const
{
    const double fx = labF(float(X / whiteX_));
    const double fy = labF(float(Y / whiteY_));
    const double fz = labF(float(Z / whiteZ_));
    *L = float(116.0 * fy - 16.0);
    *a = float(500.0 * (fx - fy));
    *b = float(200.0 * (fy - fz));
}

void csContext::xyz2lab(const float* xyz, float* lab) const
{
    xyz2lab(xyz[0], xyz[1], xyz[2], &lab[0], &lab[1], &lab[2]);
}

// Works on packed triples. Each triple is passed by value before its results are written, so lab
// may be the same array as xyz.
void csContext::xyz2lab(int count, const float* xyz, float* lab) const
{
    for (int i = 0; i < count; ++i)
        xyz2lab(xyz + 3 * i, lab + 3 * i);
}

void csContext::lab2xyz(float L, float a, float b, float* X, float* Y, float* Z) const
{
    // Undoes xyz2lab from L outwards, since a and b are differences against fy. L = 50 with a = b
    // = 0 gives f = 66/116 and about 18.4 percent of the white.
    const double fy = (double(L) + 16.0) / 116.0;
    const double fx = fy + double(a) / 500.0;
    const double fz = fy - double(b) / 200.0;
    *X = float(labFInv(fx) * whiteX_);
    *Y = float(labFInv(fy) * whiteY_);
    *Z = float(labFInv(fz) * whiteZ_);
}

void csContext::lab2xyz(const float* lab, float* xyz) const
{
    lab2xyz(lab[0], lab[1], lab[2], &xyz[0], &xyz[1], &xyz[2]);
}

void csContext::lab2xyz(int count, const float* lab, float* xyz) const
{
    for (int i = 0; i < count; ++i)
        lab2xyz(lab + 3 * i, xyz + 3 * i);
}

void csContext::xyz2luv(float X, float Y, float Z, float* L, float* u, float* v) const
{
    const double Ld = 116.0 * labF(float(Y / whiteY_)) - 16.0;
    const double d = double(X) + 15.0 * double(Y) + 3.0 * double(Z);
    *L = float(Ld);
    if (d == 0.0) {
        // Black has no chromaticity; its L is 0, and so are u and v.
        *u = *v = 0.0f;
        return;
    }
    // Chromaticity is taken relative to the white and scaled by L, so a colour with the white's
    // chromaticity has u = v = 0 at any lightness.
    const double up = 4.0 * X / d, vp = 9.0 * Y / d;
    *u = float(13.0 * Ld * (up - upwhite()));
    *v = float(13.0 * Ld * (vp - vpwhite()));
}

void csContext::spectrum2xyz(const csSpectrum& spectrum, float* X, float* Y, float* Z) const
{
    *X = obs_[0] ? spectrum.innerProduct(*obs_[0]) : 0.0f;
    *Y = obs_[1] ? spectrum.innerProduct(*obs_[1]) : 0.0f;
    *Z = obs_[2] ? spectrum.innerProduct(*obs_[2]) : 0.0f;
}

void csContext::remission2xyz(const csSpectrum& remission, float* X, float* Y, float* Z) const
{
    *X = weight_[0] ? remission.innerProduct(*weight_[0]) : 0.0f;
    *Y = weight_[1] ? remission.innerProduct(*weight_[1]) : 0.0f;
    *Z = weight_[2] ? remission.innerProduct(*weight_[2]) : 0.0f;
}

void csContext::remission2lab(const csSpectrum& remission, float* L, float* a, float* b) const
{
    float X, Y, Z;
    remission2xyz(remission, &X, &Y, &Z);
    xyz2lab(X, Y, Z, L, a, b);
}

void csContext::remission2luv(const csSpectrum& remission, float* L, float* u, float* v) const
{
    float X, Y, Z;
    remission2xyz(remission, &X, &Y, &Z);
    xyz2luv(X, Y, Z, L, u, v);
}

void csContext::xyz2jch(float X, float Y, float Z, float* J, float* C, float* h) const
{
    cam_.xyz2jch(X, Y, Z, *J, *C, *h);
}

void csContext::jch2xyz(float J, float C, float h, float* X, float* Y, float* Z) const
{
    cam_.jch2xyz(J, C, h, *X, *Y, *Z);
}

void csContext::lab2jabch(float L, float a, float b, float* J, float* aC, float* bC, float* C,
                          float* h) const
{
    // Locals receive the model's results because C and h may be null, yet both are needed for aC
    // and bC. A chroma of 20 at 90 degrees becomes aC = 0, bC = 20.
    float X, Y, Z, j, c, hh;
    lab2xyz(L, a, b, &X, &Y, &Z);
    cam_.xyz2jch(X, Y, Z, j, c, hh);
    const double hr = double(hh) * kPi / 180.0;
    *J = j;
    *aC = float(c * std::cos(hr));
    *bC = float(c * std::sin(hr));
    if (C)
        *C = c;
    if (h)
        *h = hh;
}

void csContext::jab2lab(float J, float aC, float bC, float* L, float* a, float* b) const
{
    const double C = std::sqrt(double(aC) * aC + double(bC) * bC);
    // atan2 picks the right quadrant and returns -180 .. 180, so aC = 0, bC = -20 reaches the
    // model as C = 20, h = -90. A neutral colour gives h = 0 without a special case.
    const double h = std::atan2(double(bC), double(aC)) * 180.0 / kPi;
    float X, Y, Z;
    cam_.jch2xyz(J, float(C), float(h), X, Y, Z);
    xyz2lab(X, Y, Z, L, a, b);
}
