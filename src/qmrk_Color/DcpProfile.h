#pragma once
// DNG camera profiles (".dcp"): what such a file holds, the reader of its bytes, and the
// interpolation of its matrices by colour temperature.
//
// A camera profile file is a TIFF-like file: a header ("II" or "MM", the magic number 0x4352
// in that byte order, the offset of the one directory), the directory (entry count, 12-byte
// entries) and the tag values. Every count, offset and length in it is outside input: the reader
// checks each against the data size in 64-bit arithmetic and skips what does not fit.

#include "DcpToneCurve.h"

#include <QByteArray>
#include <QString>

#include <vector>

// What the reader takes from a camera profile file.
struct qmrk_DcpData
{
    qmrk_GradationCurve toneCurve;          // empty when the file has none
    int defaultBlackRender = 0;             // 0 or 1
    int embedPolicy = 0;                    // 0 .. 3
    int hueSatMapEncoding = 0;              // 0 linear, 1 sRGB
    std::vector<int> hueSatMapDims;         // empty, or hue, saturation, value divisions
    std::vector<double> hueSatMapData1;     // hue shift (degrees), saturation scale, value scale
    std::vector<double> hueSatMapData2;     //   per entry; empty when absent
    std::vector<int> lookTableDims;         // kept like the hue/saturation map; nothing uses it
    std::vector<double> lookTableData;
    double colorMatrix1[3][3] = {};         // rows in file order; all zero when absent
    double colorMatrix2[3][3] = {};
    double forwardMatrix1[3][3] = {};
    double forwardMatrix2[3][3] = {};
    int lightSource1 = 0;                   // EXIF LightSource codes; 0 when absent
    int lightSource2 = 0;
    double baselineExposureOffset = 0.0;    // stops a converter adds to the exposure; 0 when absent
    QString profileName;                    // empty when the file names none
    QByteArray privateData;                 // the DNGPrivateData block as stored

    // Weight of the first matrix at temperature kelvin: linear in inverse temperature between
    // the two calibration illuminants, clamped at both ends; 0 when a temperature is unknown.
    double weightFromTemperature(double kelvin) const;
    // The same for calibration temperatures kelvin1 and kelvin2 (a raw converter's own table of
    // light-source temperatures may differ from this profile's).
    static double weightBetween(double kelvin1, double kelvin2, double kelvin);
    // The colour (forward) matrix interpolated at kelvin; false when both are absent.
    bool colorMatrix(double kelvin, double m[3][3]) const;
    bool forwardMatrix(double kelvin, double m[3][3]) const;
    // --- the rendering of a raw converter (the DNG rules) ---
    // The white (XYZ, Y = 1) a converter finds for a camera neutral: the colour matrices blended
    // at the white's temperature map it onto the neutral, found by repeating from D50 until it
    // settles; its temperature in *kelvin. False when the matrices cannot place the neutral.
    bool whiteOfNeutral(const double neutral[3], double white[3], double* kelvin = nullptr) const;
    // Camera values (full scale 1) to XYZ (D50) as a converter renders a shot of that neutral:
    // by the forward matrices blended at the white's temperature after the white balance, or by
    // the blended colour matrix and a Bradford adaptation from the white, scaled so that the
    // neutral at full scale comes to Y = 1.
    bool cameraToPcs(const double neutral[3], double m[3][3]) const;
    // The camera's neutral under a light as the profile sees it: a profile of one matrix takes its
    // calibration light, one of two the light of temperature kelvin (a calibration light's own
    // white at its temperature, else the Planckian white; D50 for none). Largest component 1.
    bool neutralAt(double kelvin, double neutral[3]) const;
    // The white (XYZ, Y = 1) of that light; false without a colour matrix.
    bool whiteAt(double kelvin, double white[3]) const;
    // The camera's neutral of a shot estimated from its chart's white patch, as the camera-profile
    // fit estimates it: the patch's camera values (full scale 1) corrected for the patch's own
    // colour, which the colour matrix blended at the light's temperature predicts from the patch's
    // reference (XYZ adapted to D50, Y = 1 for the perfect white) seen under the light of white
    // light (XYZ, Y = 1; null: the light of temperature kelvin as neutralAt takes it). Largest
    // component 1; false when a camera value or a prediction is not positive.
    bool neutralOfShot(double kelvin, const double camera[3], const double reference[3], const double* light,
                       double neutral[3]) const;
};

class qmrk_DcpReader
{
public:
    enum eResult {
        eRead = 0,        // the directory was read (entries that fail their checks are skipped)
        eTooShort,        // fewer than 8 bytes
        eBadHeader,       // neither "II" + 0x4352 little-endian nor "MM" + 0x4352 big-endian
        eBadDirectory,    // the directory offset leaves no room for a count and one entry
        eNoEntries,       // the directory has no entries
    };

    struct Report
    {
        eResult result = eTooShort;
        bool bigEndian = false;
        int entries = 0;  // entries of the directory that lie within the data
        int skipped = 0;  // entries of known tags that failed their checks
        int repeated = 0; // entries of a tag an earlier entry had: passed over
    };

    // Reads the tag table of bytes into data, which the caller starts empty. Never reads outside
    // bytes; what fails a check is skipped, never half read. Of several entries with one tag
    // only the first is read.
    static Report read(const QByteArray& bytes, qmrk_DcpData& data);

    // The DNG tags the reader knows.
    enum eTag : quint16 {
        eTag_DNGPrivateData = 50740,
        eTag_ColorMatrix1 = 50721,
        eTag_ColorMatrix2 = 50722,
        eTag_CalibrationIlluminant1 = 50778,
        eTag_CalibrationIlluminant2 = 50779,
        eTag_ProfileName = 50936,
        eTag_ProfileHueSatMapDims = 50937,
        eTag_ProfileHueSatMapData1 = 50938,
        eTag_ProfileHueSatMapData2 = 50939,
        eTag_ProfileToneCurve = 50940,
        eTag_ProfileEmbedPolicy = 50941,
        eTag_ForwardMatrix1 = 50964,
        eTag_ForwardMatrix2 = 50965,
        eTag_ProfileLookTableDims = 50981,
        eTag_ProfileLookTableData = 50982,
        eTag_ProfileHueSatMapEncoding = 51107,
        eTag_BaselineExposureOffset = 51109,
        eTag_DefaultBlackRender = 51110,
    };
    // TIFF field types.
    enum eType : quint16 {
        eType_Byte = 1, eType_Ascii = 2, eType_Short = 3, eType_Long = 4, eType_Rational = 5,
        eType_SRational = 10, eType_Float = 11,
    };
};
