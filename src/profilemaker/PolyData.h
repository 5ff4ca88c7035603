// The polynomial regression model of the profile computation: a least-squares polynomial without
// constant term from normalised device values (0 to 1) to XYZ / 100, after an optional per-channel
// pre-step (power, bias curve or tone curves), with the fit's mean and largest colour
// difference. The object also keeps what a profile's colour table is later built from: the
// fitted transform, an optional alternative (order-1) transform with its exponents and
// hue-correction record, grey-correction tables, the neutral flag and an optional inverse.
//
// Term orders. The graded order (GenerateDMatrix with channels and order, ExecuteTransform with
// an order) lists the variables, then per degree d = 2 .. order and per variable k the products of
// x_k with every degree-(d - 1) term whose lowest variable is k or later. The fixed order
// (GenerateDMatrix with a colour space, the fixed-count evaluators) is the table of three-channel
// terms up to degree 5 (55 terms) and a 33-term CMYK table, products in single precision.
#pragma once

#include <cstdint>

#include "ColorScience/ColorRecords.h"
#include "ColorScience/Spectrum.h"
#include "PolyMatrix.h"
#include "PolyStatus.h"
#include "PolyTableSupport.h"

struct CollectData;
struct CLUT;
struct DeltaE_Report;
class Curves;

// One entry of the hue-correction record: 14 floats whose meaning depends on the entry's role.
// Hue node: f2 source hue (degrees, the hue the model gives the primary), f3 lightness shift
// (reference L* - model L*), f4 chroma ratio (reference C* / model C*), f5 target hue (the
// reference hue), f12 chroma exponent (1 is plain scaling), f13 reference chroma.
// Local region: f0/f1/f2 centre L*, C*, hue; f3/f4/f5 target L*, C*, hue; f6/f7/f8 lowest L*,
// C*, hue; f9/f10/f11 highest L*, C*, hue.
struct ColorCorrEntry
{
    float f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13;
};

// Hue and chroma corrections of the alternative model, measured on a chart's primaries: entries
// 0 to 5 are hue nodes in ascending source hue, entries 6 on local regions.
struct ColorCorrStruct
{
    static constexpr int cEntries = 20;
    static constexpr int cHueNodes = 6;
    static constexpr int cFirstRegion = 6;

    ColorCorrEntry entries[cEntries];
    int16_t hueCount;     // hue nodes given
    int16_t regionCount;  // local regions given
};

// Gamut hull of a model: nLightness x nHue cells (index lightness * nHue + hue) of
// cGamutCellFloats floats each: lightness, hue, largest in-range chroma (-1 while none), device
// R, G, B at that chroma, device R, G, B of the last colour tried. Cells from the C allocator.
struct GamutMAP
{
    static constexpr int cGamutCellFloats = 9;

    int32_t nLightness;
    int32_t nHue;
    float* cells;
};

class PolyData
{
public:
    PolyData(short order, short* status);
    PolyData(short order, short channels, short* status);
    ~PolyData();
    PolyData(const PolyData&) = delete;
    PolyData& operator=(const PolyData&) = delete;

    // Allocates the work areas and the transforms and resets the set-up; -108 at the first
    // allocation that fails (what exists is released by mDispose), -32764 for a term count that
    // no matrix can hold.
    short mInit();
    void mDispose();

    // The allocators of PolyMatrix.h, as members.
    MATRIX* mMatrixAllocate(short rows, short cols, short* status);
    void mMatrixDispose(MATRIX* m);
    VECTOR* mVectorAllocate(short count, short* status);
    void mVectorDispose(VECTOR* v);

    // Replaces the square matrix m (at most nSize x nSize) by its pseudo-inverse, using this
    // object's work areas. 0, -32759 (m then undefined), or -32764 for a matrix that is not square
    // or larger than the work areas.
    short mGetInverseMatrix(MATRIX* m);

    // Matrix files ("PolyMatrix" text). A relative path lies in the private working folder, where
    // it is written anew (an older file or a link of that name is replaced, never followed).
    // 0, or -1 when the file cannot be created or written (written in the C locale).
    short mWriteMatrix(MATRIX* m, const char* path);
    // Reads a "PolyMatrix" file of fewer than 256000 bytes into a new matrix; on success *m is
    // released and replaced by it, on failure *m is untouched. -1 for a file that cannot be read,
    // counts outside 1 .. 32767, counts the file cannot hold, or a missing or malformed number;
    // -108 when memory runs out.
    short mReadMatrix(MATRIX** m, const char* path);
    // The square matrix m as a CGATS file of spectra, one patch per column, 5 nm apart from the
    // first spectrum's start. The status of CollectData::mSave; -1 for more rows than a spectrum
    // holds.
    short mWriteMatrix(SPECTRUM* first, MATRIX* m, const char* path);

    void mSetGammaType(int type);
    // Installs the alternative model: its transform and exponents, its hue-correction record
    // (when one of its counts is not 0), its three grey tables (when the first is not empty) and
    // an inverse (when given and none is held yet).
    void mAddAlt(MATRIX* alt, float* gamma, ColorCorrStruct* corr, FLOAT_LUT* luts, MATRIX* inverse);
    // Copies m into `transform` and the eight exponents into `gamma` (0 becomes 1).
    void mSetTransform(MATRIX* m, float* gamma);
    // Copies three grey tables (X, Y, Z, one after the other) into `grayLut`.
    void mSetGrayCorrection(FLOAT_LUT* luts);

    // Least-squares fit of reference XYZ / 100 over the device values of the same patches in the
    // same order, with the pre-step of `gammaType` and the given exponents (kept in `gamma`).
    // Fills the report's mean and largest difference (deltaE_T of deltaEType). 0; -32761 for an
    // empty reference set; -32764 when the device set is shorter than the reference set or a
    // set has more patches than a matrix holds; -108; -32759; a patch set's own status.
    short mComputePoly(CollectData* device, CollectData* reference, float* gamma, DeltaE_Report* report,
                       int deltaEType, bool withInverse);
    // The same with three tone curves as the pre-step.
    short mComputePoly(CollectData* device, CollectData* reference, Curves** curves, DeltaE_Report* report,
                       int deltaEType, bool withInverse);

    // ExecuteTransform(order, in, out, transform, singular's data, gamma).
    void mExecuteTransform(RGBCol* in, XYZCol* out, float* gamma);

    // Colour tables (device RGB or CMYK to ICC version 2 Lab, 16 bits per value, grid order with
    // the first input slowest). g grid points per axis at i * 256 / (g - 1), entering the model
    // as value / 256. -32765 for an unsupported colour space and -32764 for a table whose grid
    // is missing or shorter than g^inputs x 3 values: nothing is written then.
    //
    // The polynomial method's table: the model, steered towards the alternative model where they
    // differ (a CIEDE2000 of 15 or more gives the alternative model), neutral grey axis. "RGB ".
    // With a device set of RGB patches the model holds only near them: in full at the nodes of
    // the grid cells that hold a patch, none from two grid steps away; beyond, the alternative
    // shifted in L*a*b* by what it misses where the model holds nearby (the departures of those
    // nodes weighed by a Gaussian of the distance, fading to none far from every patch).
    short mComputeCLUT(CollectData* device, CLUT* table, float* gamma, unsigned colorSpace);
    // A plain table of `transform` in the fixed term order; "RGB " or "CMYK".
    short mComputeCLUT(CLUT* table, float* gamma, unsigned colorSpace);
    // Colours outside the alternative model's range stored as L* 65, a* -127, b* 0. "RGB ".
    short mComputeCLUT(CollectData* device, CLUT* table, float* gamma, unsigned colorSpace, bool);

    // The spectral model and the gamut toolkit: PolySpectral.h and PolyGamut.h.
    short mComputePolySpectral(CollectData* device, CollectData* reference, float* gamma, DeltaE_Report* report,
                               int deltaEType, bool withInverse);
    short mRGB2Spectral(RGBCol* colours, SPECTRUM* spectra, int n, float* gamma);
    short mMulti2Spectral(MCCol* colours, SPECTRUM* spectra, int n, float* gamma);
    short mComputeSpectralCLUT(SPECTRUM* spectrum, CLUT* table, float* gamma, unsigned colorSpace, bool);
    short mComputeCLUTSpectral(SPECTRUM* spectrum, CLUT* table, float* gamma, unsigned colorSpace, bool);
    void LCH2RGB(float L, float C, float h, LABCol* lab, RGBCol* out, float* outOfRange);
    short mCreateHull(bool);
    bool mGetHullSearchDir(float* direction, float h, float L, float* end);
    short mComputeGamutMap(CLUT* table, unsigned colorSpace);
    short mComputeGamutMap(CLUT* table, XYZCol* white, unsigned colorSpace);
    short mComputeGamutMap(GamutMAP* map, unsigned colorSpace);
    short mComputeGamutMapping(unsigned colorSpace, ColorCorrStruct* corr);
    short mComputeGamutMapping(unsigned colorSpace, CollectData* patches, ColorCorrStruct* corr);
    short myComputeCLUT(CollectData* device, CLUT* table, float* gamma, unsigned colorSpace);
    short mAddPoints(CollectData** device, CollectData** reference, float* gamma, unsigned colorSpace);
    short mAddSpecificPoints(CollectData** device, CollectData** source, CollectData** reference, float* gamma,
                             unsigned colorSpace);

    int16_t order;      // highest degree
    int16_t channels;   // input variables
    int32_t nTerms;     // polynomial terms
    int32_t nSize;      // size of the square work and transform matrices (= nTerms)
    int32_t gammaType;  // pre-step: 0 power, 1 bias curve
    VECTOR* singular;   // singular values while inverting, term values while evaluating
    MATRIX* work[4];    // work areas of the inversion
    VECTOR* superdiag;  // work area of the inversion
    MATRIX* transform;  // fitted coefficients: row r over the terms; rows 0-2 give X, Y, Z / 100
    float gamma[8];     // exponents (or bias values) of the last fit
    FLOAT_LUT grayLut[3];
    MATRIX* altTransform;  // 0 rows while there is none
    float altGamma[8];
    ColorCorrStruct hueCorrection;  // both counts 0: none
    FLOAT_LUT altGrayLut[3];
    GamutMAP hull;
    MATRIX* inverse;  // from the terms of X, Y, Z to the device terms; 0 rows while there is none
    float inverseGamma[8];
    bool neutral;  // colour-table points with equal device values that the model puts near grey hold it
    // The media white the table's colours are relative to (the profile's 'wtpt', any scale): a
    // grey of the neutral axis is a grey of D50 as a reader that renders the table absolutely
    // sees it, not the white's tint.
    XYZCol mediaWhite;
    // The device's full scale lies at or above the chart's white, which the top of the neutral axis
    // then holds; false where the shot clipped the white (the full scale is a grey below it).
    bool whiteAtTop = true;
    // The device values (0 .. 1) of the chart's darkest patch, or negative for none: a polynomial's
    // course beyond its data is no camera's. With them the polynomial table continues below the
    // black along the ray from device 0: a point at a share t of the way to the black's level takes
    // the model's colour at the black's level scaled by t^p, p the model's own power along the ray
    // there (a colour of one chromaticity, at XYZ 0 for device 0); and a colour with one channel
    // below the black's level goes over to the alternative model in proportion.
    float deviceBlack[3];
    // The device values (0 .. 1) of the chart's lightest patch, or negative for none: with both
    // the file's tone is read along the device's greys from the black's level to its, and the
    // table's grid follows a linear file's tone.
    float deviceWhite[3];
    // The chart's greys, which hold the table's neutral axis at and below the darkest of them.
    polytable::BlackAxis blackAxis;
    // The reports of the fits in the fast forms of searches that rank many fits (CIEDE2000 over
    // lanes, f by the true cube root): within 1e-4 of the exact figures, not equal to them. Only
    // CIEDE2000 and its SL = 1 form have one; the other formulas stay exact.
    bool quickReport = false;
    // A first-order fit of three channels weighs each patch's X, Y and Z apart by the slope of
    // L*a*b*'s cube root there (the value to the power -2/3, constant in Lab's linear segment):
    // the plain least squares of X, Y and Z let the light patches' large values rule, and a
    // saturated colour's small component, on which its hue hangs, goes astray past the chart.
    bool weighByLab = false;
    // A fit of order 2 and more adds this share of the patch count to the diagonal of its terms of
    // order 2 and more (0: none): a chart's patches lie in few directions of the 55 terms of order
    // 5, and the plain least squares give the directions they hardly tell large opposed
    // coefficients that swing the model between the patches; a ridge far below what the patches
    // tell takes them out.
    float shrink = 0.0f;

private:
    enum class PreStep { Exponents, Curves };
    short fit(CollectData* device, CollectData* reference, PreStep step, const float* exponents,
              Curves** curves, DeltaE_Report* report, int deltaEType, bool withInverse);
    void construct(short order, short channels, short* status);
    // Rows 0 to 2 of the transform refitted from the reference terms y and device terms d of P
    // patches as weighByLab tells.
    short weightedRows(const MATRIX* y, const MATRIX* d, int32_t P);
};

// Term matrices, one column per patch, one row per term; rows beyond m's rows are not written.
// Fills rows channels .. of every column from rows 0 .. channels - 1 in graded order.
void GenerateDMatrix(MATRIX* m, int channels, int order);
// The fixed order: "CMYK" four channels (33 terms), any other space three channels (55).
void GenerateDMatrix(MATRIX* m, unsigned colorSpace);
// dst = src with rows 0 to 2 raised to gamma[0..2], the other rows copied; then the graded terms.
void ApplyGamma(MATRIX* src, MATRIX* dst, float* gamma, int channels, int order);
// dst rows 0 to 2 = src's raised to gamma[0..2], row 3 copied; then the fixed terms.
void ApplyGamma(MATRIX* src, MATRIX* dst, float* gamma, unsigned colorSpace);
// Type 1: the bias curve v / ((1 / b - 2)(1 - v) + 1) on rows 0 to 2, b = values[k] limited to
// 0.1 .. 0.9 (0.5 is the identity); other types copy. Then the graded terms.
void ApplyBiasGain(MATRIX* src, MATRIX* dst, float* values, int channels, int order, int type);
// Rows 0 to 2 through the tone curves; then the graded terms.
void ApplyLUTs(MATRIX* src, MATRIX* dst, Curves** curves, int channels, int order);

// A three-channel model of the given order in graded order on (R, G, B) in 0 .. 1: XYZ / 100,
// negatives cleared. terms is scratch space for the model's term count.
void ExecuteTransform(int order, RGBCol* in, XYZCol* out, double** rows, double* terms, float* gamma);
// A three-channel model of count terms (3, 9, 19, 34 or 55) in the fixed order.
void ExecuteTransform(RGBCol* in, XYZCol* out, double** rows, double* terms, float* gamma, short count);
// The same; *outOfRange = 1 when X, Y or Z lies outside 0 .. 1 before negatives are cleared.
void ExecuteTransform(RGBCol* in, XYZCol* out, double** rows, double* terms, float* gamma, short count,
                      float* outOfRange);

// Colour difference of a fit: 0 CIE 1976, 1 the CIE94 form, 2 CIEDE2000, 3 CIEDE2000 with
// lightness weighting; any other type CIEDE2000.
float deltaE_T(LABCol a, LABCol b, int type);

// Corrects one colour in place by the record's hue nodes (six, in ascending source hue; fewer
// than six are ignored) and local regions, and limits L*, C*, a* and b*.
void PD_Lab2Lab(LABCol* lab, ColorCorrStruct* corr);
// The same, with a* and b* limited to -128 .. 128 only when limitAb is set.
void CorrectLab(LABCol* lab, const ColorCorrStruct* corr, bool limitAb);
// The hue step alone over all hueCount entries as hue nodes (in ascending source hue, at most
// cEntries), then the limits of PD_Lab2Lab: the corrections of the camera model.
void CorrectLabByHueNodes(LABCol* lab, const ColorCorrStruct* corr);
