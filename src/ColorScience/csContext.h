#pragma once
// The colorimetric conditions under which spectra become tristimulus values and tristimulus
// values become CIELAB, CIELUV or CIECAM02: a standard observer, an illuminant (built-in or any
// spectrum) and a preferred spectral grid on which all functions are held, with the weighting
// functions and the white (Y = 100) derived from them.

#include "csCIECAM02.h"
#include "csSpectrum.h"

#include <cstdint>

class csContext
{
public:
    enum Observer : int32_t { CIE1931_2 = 0, CIE1964_10 = 1, Deviate = 2 };
    enum Illuminant : int32_t {
        Custom = 0,
        D50 = 1,
        A = 2,
        D65 = 3,
        F1 = 4, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12 = 15,
        E = 16,
        D55 = 17,
        D75 = 18,
        B = 19,
        C = 20,
        FL3_1 = 21, FL3_15 = 35,
        HP1 = 36, HP5 = 40
    };

    csContext();
    csContext(Illuminant illuminant, Observer observer);
    // The preferred grid becomes the spectrum's own (the default grid for an empty or
    // oversized spectrum); the illuminant value is Custom.
    csContext(const csSpectrum& illuminant, Observer observer);
    csContext(const csContext& other);
    csContext& operator=(const csContext& other);
    ~csContext();

    // Back to the state before any observer or illuminant is chosen (no spectra, white 1, 1, 1).
    void init();

    void setObserver(Observer observer);
    void setIlluminant(Illuminant illuminant);
    // Installs the spectrum (evaluated on the preferred grid); the illuminant value is kept.
    void setIlluminant(const csSpectrum& spectrum);
    // Installs the spectrum as a custom illuminant (value Custom).
    void setIlluminantSpectrum(const csSpectrum& spectrum);
    // CIE daylight of a correlated colour temperature in 4000 .. 25000 K; false (nothing
    // changes) outside that range.
    bool setIlluminantD(float cct);
    // Planck radiator; false (nothing changes) for a temperature not above 0.
    bool setIlluminantPlanck(float temperature);
    // "2", "10" or "DEV"; 0, or -1 (nothing changes) for null or another text.
    int setObserverByName(const char* name);
    // "D50", "A", "D65", "F1".."F12", "E", "D55", "D75", "B", "C", "FL3.1".."FL3.15",
    // "HP1".."HP5", or "K<temperature>" (Planck, above 0) or "D<temperature>" (daylight, 4000 ..
    // 25000). 0, or -1 (nothing changes) for null, an unknown name or a temperature out of range.
    int setIlluminantByName(const char* name);

    // Grid setters: nothing happens when nothing changes; a grid without samples (increment 0,
    // end below start) or with more than 100001 samples is refused with false.
    bool setPreferredSpectralResolution(uint32_t start, uint32_t end, uint32_t increment);
    // Switches unless the current grid already covers the request.
    bool refinePreferredSpectralResolution(uint32_t start, uint32_t end, uint32_t increment);
    bool setPreferredSpMin(uint32_t start);
    bool setPreferredSpMax(uint32_t end);
    bool setPreferredSpInc(uint32_t increment);

    void updateWhite();

    Observer observer() const { return observer_; }
    Illuminant illuminant() const { return illuminant_; }
    uint32_t preferredSpMin() const { return prefStart_; }
    uint32_t preferredSpMax() const { return prefEnd_; }
    uint32_t preferredSpInc() const { return prefInc_; }
    uint32_t preferredSpCount() const { return (prefEnd_ - prefStart_) / prefInc_ + 1; }
    const csSpectrum* observerFunction(int channel) const;
    const csSpectrum* illuminantSpectrum() const { return illum_; }
    const csSpectrum* weightingFunction(int channel) const;
    const csCIECAM02& appearanceModel() const { return cam_; }

    double whiteX() const { return whiteX_; }
    double whiteY() const { return whiteY_; }
    double whiteZ() const { return whiteZ_; }
    double xwhite() const;
    double ywhite() const;
    double upwhite() const;
    double vpwhite() const;

    void xyz2lab(float X, float Y, float Z, float* L, float* a, float* b) const;
    void xyz2lab(const float* xyz, float* lab) const;
    void xyz2lab(int count, const float* xyz, float* lab) const;
    void lab2xyz(float L, float a, float b, float* X, float* Y, float* Z) const;
    void lab2xyz(const float* lab, float* xyz) const;
    void lab2xyz(int count, const float* lab, float* xyz) const;
    void xyz2luv(float X, float Y, float Z, float* L, float* u, float* v) const;

    // Emissive: inner products with the observer functions themselves (no normalisation).
    void spectrum2xyz(const csSpectrum& spectrum, float* X, float* Y, float* Z) const;
    // Remission: inner products with the weighting functions; a remission of 1 gives the white.
    void remission2xyz(const csSpectrum& remission, float* X, float* Y, float* Z) const;
    void remission2lab(const csSpectrum& remission, float* L, float* a, float* b) const;
    void remission2luv(const csSpectrum& remission, float* L, float* u, float* v) const;

    void xyz2jch(float X, float Y, float Z, float* J, float* C, float* h) const;
    void jch2xyz(float J, float C, float h, float* X, float* Y, float* Z) const;
    // Lab to CIECAM02 J and the Cartesian chroma aC, bC; C and h are optional.
    void lab2jabch(float L, float a, float b, float* J, float* aC, float* bC, float* C = nullptr,
                   float* h = nullptr) const;
    void jab2lab(float J, float aC, float bC, float* L, float* a, float* b) const;

private:
    void releaseSpectra();
    void copySpectraFrom(const csContext& other);
    void applyGrid(uint32_t start, uint32_t end, uint32_t increment);
    void installIlluminant(csSpectrum* spectrum);

    Observer observer_ = CIE1931_2;
    Illuminant illuminant_ = D50;
    uint32_t prefStart_ = 380;
    uint32_t prefEnd_ = 730;
    uint32_t prefInc_ = 10;
    csSpectrum* obs_[3] = {nullptr, nullptr, nullptr};
    csSpectrum* illum_ = nullptr;
    csSpectrum* weight_[3] = {nullptr, nullptr, nullptr};
    double whiteX_ = 1.0, whiteY_ = 1.0, whiteZ_ = 1.0;
    csCIECAM02 cam_;
};
