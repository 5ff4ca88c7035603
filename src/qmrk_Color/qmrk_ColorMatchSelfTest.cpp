// Developers' self tests of the colour match: known colours through matches, printed beside the
// values computed analytically from the colour spaces' matrices and gammas, and hexadecimal
// dumps of image bytes and samples. Everything goes to the Qt debug log, one message per line.

#include "qmrk_ColorMatch.h"
#include "vx_ColorLog.h"

#include "qmrk_ColorImageIF.h"
#include "qmrk_ColorWorld.h"

#include <QDebug>
#include <QFileInfo>
#include <QImage>

#include <cmath>
#include <cstring>
#include <memory>

using C = qmrk_ColorimetryIF;
using P = qmrk_ColorProfileIF;
using rgbColor = C::rgbColor;

namespace {

// RGB to D50 XYZ of the reference spaces, rows X, Y, Z, on linear RGB in 0..1.
constexpr double adobe_rgb2xyz[3][3] = {{0.61, 0.205, 0.149}, {0.311, 0.626, 0.063}, {0.019, 0.061, 0.745}};
// Each row sums to about the matching D50 component (0.964, 1.0, 0.826), so RGB white lands on the
// white that labLine uses as its Lab reference. A changed coefficient has to keep these sums, or
// the calculated greys pick up a tint.
constexpr double generic_rgb2xyz[3][3] = {{0.454, 0.353, 0.157}, {0.242, 0.674, 0.084}, {0.015, 0.091, 0.72}};
// On the 0..1 scale of calculatedXYZ, not the 0..100 scale of the match's XYZ colours; labLine
// hands both to xyz2lab, which needs them on one scale.
constexpr C::xyzColor kD50{0.96422, 1.0, 0.82521};

// The text goes in as an argument of "%s", so a percent sign in a profile path is printed rather
// than read as a format. Characters outside Latin-1 are lost in the conversion.
void logLine(const QString& line)
{
    qCDebug(vxColor, "%s", line.toLatin1().constData());
}

// The format must hold exactly three double conversions. It arrives as a plain pointer, so a
// mismatch at a caller is easy to miss at build time.
QString fmt(const char* format, double a, double b, double c)
{
    return QString::asprintf(format, a, b, c);
}

// Gives 24 colours: 13 full and half-strength primaries and mixtures, then 11 greys. White is both
// row 1 and row 14 of the tables, and black is row 24.
std::vector<rgbColor> testColors()
{
    std::vector<rgbColor> colors = {{1, 1, 1},   {1, 0, 0},     {0, 1, 0},     {0, 0, 1},   {0, 1, 1},
                                    {1, 0, 1},   {1, 1, 0},     {0.5, 0, 0},   {0, 0.5, 0}, {0, 0, 0.5},
                                    {0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}};
    // Counting in integers makes the ends exactly 1.0 and 0.0, which repeated subtraction of 0.1
    // would not.
    for (int i = 10; i >= 0; --i)
        colors.push_back({i / 10.0, i / 10.0, i / 10.0});
    return colors;
}

// Linearises each channel with the gamma, then applies the matrix; the result has Y = 1 for white.
// For {0.5, 0, 0} at gamma 2.2 the red becomes 0.2176, and the Adobe matrix gives about X 0.133, Y
// 0.068, Z 0.004. Components must not be negative, since pow with a fractional exponent would
// return NaN.
C::xyzColor calculatedXYZ(const rgbColor& c, double gamma, const double m[3][3])
{
    const double lin[3] = {std::pow(c.r, gamma), std::pow(c.g, gamma), std::pow(c.b, gamma)};
    double xyz[3];
    C::mult(m, lin, xyz);
    return {xyz[0], xyz[1], xyz[2]};
}

// The two exponents run in opposite directions: srcGamma decodes to linear light, while dstGamma
// is applied to linear values and so must be the reciprocal of the destination's gamma. dstInverse
// is the XYZ to RGB matrix.
rgbColor calculatedRGB(const rgbColor& c, double srcGamma, const double srcMatrix[3][3],
                       double dstGamma, const double dstInverse[3][3])
{
    const C::xyzColor x = calculatedXYZ(c, srcGamma, srcMatrix);
    const double xyz[3] = {x.X, x.Y, x.Z};
    double rgb[3];
    C::mult(dstInverse, xyz, rgb);
    // The source gamut can exceed the destination's, so linear values are clipped before pow,
    // which would give NaN for a negative base. Adobe green in the generic space comes to about
    // -0.36, 1.06, -0.04 and is clipped to 0, 1, 0.
    for (double& v : rgb)
        v = std::pow(std::min(std::max(v, 0.0), 1.0), dstGamma);
    return {rgb[0], rgb[1], rgb[2]};
}

// Column titles and rule are fixed text, so their spacing has to follow the field widths that
// labLine and rgbLine print.
void header(const char* title, const char* columns, const char* rule)
{
    logLine(QString());
    logLine(QString::fromLatin1(title));
    logLine(QString());
    logLine(QString::fromLatin1(columns));
    logLine(QString::fromLatin1(rule));
}

const char* kLabColumns = "Num        input RGB            calculated XYZ          calculated Lab            matched Lab         deltaE";
const char* kLabRule = "---   --------------------   --------------------   ----------------------   ----------------------   ------";
const char* kRgbColumns = "Num        input RGB            calculated RGB          matched RGB        errRGB";
const char* kRgbRule = "---   --------------------   --------------------   --------------------   ------";

// Prints the input on 0..255 and the calculated XYZ on 0..100, though both are held as 0..1. A
// null matched means the match failed: the line then ends after the calculated Lab, and the row
// still appears.
void labLine(long i, const rgbColor& c, double gamma, const double m[3][3], const C::LabColor* matched)
{
    const C::xyzColor xyz = calculatedXYZ(c, gamma, m);
    C::LabColor lab;
    C::xyz2lab(xyz, lab, kD50);
    QString line = QString::asprintf("%2ld:", i) + fmt("   %6.2lf %6.2lf %6.2lf", c.r * 255, c.g * 255, c.b * 255)
                   + fmt("   %6.2lf %6.2lf %6.2lf", xyz.X * 100, xyz.Y * 100, xyz.Z * 100)
                   + fmt("   %6.2lf %7.2lf %7.2lf", lab.L, lab.a, lab.b);
    if (matched) {
        // The colour difference is the plain Euclidean distance in Lab (CIE 1976), so an error of
        // 3 in a and 4 in b prints as 5.00.
        const double d = std::sqrt(std::pow(lab.L - matched->L, 2) + std::pow(lab.a - matched->a, 2)
                                   + std::pow(lab.b - matched->b, 2));
        line += fmt("   %6.2lf %7.2lf %7.2lf", matched->L, matched->a, matched->b)
                + QString::asprintf("   %6.2lf", d);
    }
    logLine(line);
}

// The error is the distance over the three channels on the 0..255 scale: one channel off by 1/255
// prints 1.00, all three off by that much 1.73. As in labLine, a null matched leaves the last
// columns out.
void rgbLine(long i, const rgbColor& c, const rgbColor& calc, const rgbColor* matched)
{
    QString line = QString::asprintf("%2ld:", i) + fmt("   %6.2lf %6.2lf %6.2lf", c.r * 255, c.g * 255, c.b * 255)
                   + fmt("   %6.2lf %6.2lf %6.2lf", calc.r * 255, calc.g * 255, calc.b * 255);
    if (matched) {
        const double d = std::sqrt(std::pow(calc.r - matched->r, 2) + std::pow(calc.g - matched->g, 2)
                                   + std::pow(calc.b - matched->b, 2));
        line += fmt("   %6.2lf %6.2lf %6.2lf", matched->r * 255, matched->g * 255, matched->b * 255)
                + QString::asprintf("   %6.2lf", 255 * d);
    }
    logLine(line);
}

// Rounds to the nearest 16-bit code after clipping, because converting an out-of-range double to
// quint16 is undefined. 0.5 gives 32768 and 1.0 gives 65535.
quint16 word(double v)
{
    return quint16(std::floor(std::min(std::max(v, 0.0), 1.0) * 65535.0 + 0.5));
}

// Copying the bytes avoids a misaligned or wrongly typed access through the byte pointer. The
// sample is taken in the machine's byte order, the same as writeWord stores it.
quint16 readWord(const uchar* p)
{
    quint16 w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

void writeWord(uchar* p, quint16 w)
{
    std::memcpy(p, &w, sizeof w);
}

// One line saying why a self test cannot run here.
void missing(const char* test, const QString& what)
{
    // Both placeholders are filled by a single arg call, so a "%1" inside the path is not replaced
    // in its turn.
    logLine(QStringLiteral("%1: skipped, no profile %2 on this system").arg(QLatin1String(test), what));
}

} // namespace

// The Lab tables need only the Adobe RGB and Lab profiles and are printed first, so a system
// without the generic RGB profile loses just the two RGB tables.
void qmrk_ColorMatch::test()
{
    std::unique_ptr<P> adobe(P::createAdobeRGBProfile());
    std::unique_ptr<P> lab(P::createLabProfile());
    const QString genericPath = P::profileGenericRGBPath();
    std::unique_ptr<P> generic(P::createProfile(genericPath));
    double generic_xyz2rgb[3][3];
    // Needs no profile, only the constant matrix; the inverse takes the calculated XYZ to the
    // destination's linear RGB in calculatedRGB.
    C::invert(generic_rgb2xyz, generic_xyz2rgb);
    if (!adobe || !lab) {
        missing("qmrk_ColorMatch::test", QStringLiteral("Adobe RGB (1998) or Lab"));
        return;
    }
    const std::vector<rgbColor> colors = testColors();
    // The calculated values are relative to D50 white and know no black-point compensation, so
    // this is the intent they can be compared with.
    const auto rel = qmrk_ColorWorldIF::eRenderingIntent_RelativeColorimetric;
    std::unique_ptr<qmrk_ColorMatchIF> toLab(createColorMatch(adobe.get(), lab.get(), rel));
    testMatchColorsLab(toLab.get(), colors, 2.2, adobe_rgb2xyz);
    testMatchImageLab(toLab.get(), colors, 2.2, adobe_rgb2xyz);
    if (!generic) {
        missing("qmrk_ColorMatch::test (RGB tables)", genericPath);
        return;
    }
    std::unique_ptr<qmrk_ColorMatchIF> toRgb(createColorMatch(adobe.get(), generic.get(), rel));
    // 0.5555555555555556 is 1 / 1.8: calculatedRGB uses the value directly as the encoding
    // exponent. The source's 2.2 is a decoding exponent and is not inverted.
    testMatchColorsRGB(toRgb.get(), colors, 2.2, adobe_rgb2xyz, 0.5555555555555556, generic_xyz2rgb);
    testMatchImageRGB(toRgb.get(), colors, 2.2, adobe_rgb2xyz, 0.5555555555555556, generic_xyz2rgb);
}

// Matches the colours one by one, so a failure empties the matched columns of that row alone. A
// null match still prints every calculated value.
void qmrk_ColorMatch::testMatchColorsLab(const qmrk_ColorMatchIF* match, const std::vector<rgbColor>& colors,
                                         double gamma, const double matrix[3][3])
{
    header("*** qmrk_ColorMatch::testMatchColorsLab ***", kLabColumns, kLabRule);
    for (size_t i = 0; i < colors.size(); ++i) {
        C::LabColor lab;
        const bool ok = match && match->matchColors(&colors[i], &lab, 1);
        labLine(long(i + 1), colors[i], gamma, matrix, ok ? &lab : nullptr);
    }
}

// Sends all colours through the image path as one 16-bit row, for comparison with the colour-list
// table above it. There is a single matchImage call, so when it fails the matched columns are
// missing from all rows.
void qmrk_ColorMatch::testMatchImageLab(const qmrk_ColorMatchIF* match, const std::vector<rgbColor>& colors,
                                        double gamma, const double matrix[3][3])
{
    header("*** qmrk_ColorMatch::testMatchImageLab ***", kLabColumns, kLabRule);
    const int n = int(colors.size());
    std::unique_ptr<qmrk_ColorImageIF> rgb(qmrk_ColorImageIF::createColorImage(n, 1, P::eColorSpace_RGB, 16, 3, 0, false));
    std::unique_ptr<qmrk_ColorImageIF> lab(qmrk_ColorImageIF::createColorImage(n, 1, P::eColorSpace_Lab, 16, 3, 0, false));
    for (int i = 0; i < n; ++i) {
        writeWord(rgb->data(0, i, 0), word(colors[size_t(i)].r));
        writeWord(rgb->data(0, i, 1), word(colors[size_t(i)].g));
        writeWord(rgb->data(0, i, 2), word(colors[size_t(i)].b));
    }
    const bool ok = match && match->matchImage(*rgb, *lab, nullptr);
    for (int i = 0; i < n; ++i) {
        // Undoes the 16-bit Lab coding: L spans 0..65535 for 0..100, while a and b are centred on
        // 32768 with 256 codes per unit. A sample of 49152 in a therefore reads as +64, and 0 as
        // -128.
        const C::LabColor m{readWord(lab->data(0, i, 0)) / 65535.0 * 100.0,
                            (readWord(lab->data(0, i, 1)) - 32768.0) / 32768.0 * 128.0,
                            (readWord(lab->data(0, i, 2)) - 32768.0) / 32768.0 * 128.0};
        labLine(i + 1, colors[size_t(i)], gamma, matrix, ok ? &m : nullptr);
    }
}

void qmrk_ColorMatch::testMatchColorsRGB(const qmrk_ColorMatchIF* match, const std::vector<rgbColor>& colors,
                                         double srcGamma, const double srcMatrix[3][3], double dstGamma,
                                         const double dstInverse[3][3])
{
    header("*** qmrk_ColorMatch::testMatchColorsRGB ***", kRgbColumns, kRgbRule);
    for (size_t i = 0; i < colors.size(); ++i) {
        rgbColor out;
        const bool ok = match && match->matchColors(&colors[i], &out, 1);
        rgbLine(long(i + 1), colors[i], calculatedRGB(colors[i], srcGamma, srcMatrix, dstGamma, dstInverse),
                ok ? &out : nullptr);
    }
}

// This path works in 8 bits, so a small errRGB is expected even from an exact match. An input of
// 0.5 is stored as 128, which is 0.50196, while the calculated column starts from 0.5; the result
// is rounded to 8 bits as well.
void qmrk_ColorMatch::testMatchImageRGB(const qmrk_ColorMatchIF* match, const std::vector<rgbColor>& colors,
                                        double srcGamma, const double srcMatrix[3][3], double dstGamma,
                                        const double dstInverse[3][3])
{
    header("*** qmrk_ColorMatch::testMatchImageRGB ***", kRgbColumns, kRgbRule);
    const int n = int(colors.size());
    QImage image(n, 1, QImage::Format_ARGB32);
    for (int i = 0; i < n; ++i) {
        const rgbColor& c = colors[size_t(i)];
        image.setPixel(i, 0, qRgba(int(std::lround(c.r * 255)), int(std::lround(c.g * 255)),
                                   int(std::lround(c.b * 255)), 255));
    }
    // Matched in place, which matchImage permits; the original colours remain in the vector for
    // the calculated columns.
    const bool ok = match && match->matchImage(image, image);
    for (int i = 0; i < n; ++i) {
        const QRgb p = image.pixel(i, 0);
        const rgbColor m{qRed(p) / 255.0, qGreen(p) / 255.0, qBlue(p) / 255.0};
        rgbLine(i + 1, colors[size_t(i)],
                calculatedRGB(colors[size_t(i)], srcGamma, srcMatrix, dstGamma, dstInverse), ok ? &m : nullptr);
    }
}

// Sends a neutral ramp from XYZ to sRGB, on to CMYK with and without compensation, and back to
// XYZ. Both CMYK results return through the same relative colorimetric match, so a difference
// between the two Y columns comes from the forward intent alone.
void qmrk_ColorMatch::testBlackPointCompensation()
{
    logLine(QString());
    logLine(QStringLiteral("*** qmrk_ColorMatch::testBlackPointCompensation ***"));
    std::unique_ptr<P> xyz(P::createXYZProfile());
    std::unique_ptr<P> srgb(P::createSRGBProfile());
    const QString cmykPath = P::profileIsoCoatedCMYKPath();
    std::unique_ptr<P> cmyk(P::createProfile(cmykPath));
    if (!xyz || !srgb || !cmyk) {
        missing("qmrk_ColorMatch::testBlackPointCompensation", cmykPath);
        return;
    }
    const auto rel = qmrk_ColorWorldIF::eRenderingIntent_RelativeColorimetric;
    const auto bpc = qmrk_ColorWorldIF::eRenderingIntent_RelativeColorimetricBPC;
    // The factories default to no black point, so estimation has to be requested for each match.
    const double a = c_blackPointComp_auto;
    std::unique_ptr<qmrk_ColorMatchIF> xyzToRgb(createColorMatch(xyz.get(), srgb.get(), rel, a, a));
    std::unique_ptr<qmrk_ColorMatchIF> rgbToCmyk(createColorMatch(srgb.get(), cmyk.get(), rel, a, a));
    std::unique_ptr<qmrk_ColorMatchIF> rgbToCmykBpc(createColorMatch(srgb.get(), cmyk.get(), bpc, a, a));
    std::unique_ptr<qmrk_ColorMatchIF> cmykToXyz(createColorMatch(cmyk.get(), xyz.get(), rel, a, a));

    constexpr int n = 11;
    std::vector<XYZColor> in(n);
    std::vector<rgbColor> rgb(n);
    for (int i = 0; i < n; ++i) {
        const double f = (10 - i) / 10.0;
        // D50 white on the 0..100 scale, dimmed evenly: Y falls from 100 to 0 in steps of 10, and
        // row 6 is 48.211, 50, 41.2605.
        in[size_t(i)] = {96.422 * f, 100.0 * f, 82.521 * f};
    }
    const bool rgbOk = xyzToRgb->matchColors(in.data(), rgb.data(), n, false, false);
    // The interface offers no colour list from RGB to CMYK, so from here the ramp travels as
    // one-row 16-bit images.
    std::unique_ptr<qmrk_ColorImageIF> rgbImage(qmrk_ColorImageIF::createColorImage(n, 1, P::eColorSpace_RGB, 16, 3, 0, false));
    for (int i = 0; i < n; ++i) {
        writeWord(rgbImage->data(0, i, 0), word(rgb[size_t(i)].r));
        writeWord(rgbImage->data(0, i, 1), word(rgb[size_t(i)].g));
        writeWord(rgbImage->data(0, i, 2), word(rgb[size_t(i)].b));
    }
    auto image = [](P::eColorSpace s, int ch) {
        return std::unique_ptr<qmrk_ColorImageIF>(qmrk_ColorImageIF::createColorImage(n, 1, s, 16, ch, 0, false));
    };
    auto cmykRel = image(P::eColorSpace_CMYK, 4), cmykBpc = image(P::eColorSpace_CMYK, 4);
    auto xyzRel = image(P::eColorSpace_XYZ, 3), xyzBpc = image(P::eColorSpace_XYZ, 3);
    // The second match reads the CMYK image the first one wrote, so it runs only after a success.
    // The two chains are separate: one may fail and the other still be printed.
    const bool relOk = rgbOk && rgbToCmyk->matchImage(*rgbImage, *cmykRel, nullptr)
                       && cmykToXyz->matchImage(*cmykRel, *xyzRel, nullptr);
    const bool bpcOk = rgbOk && rgbToCmykBpc->matchImage(*rgbImage, *cmykBpc, nullptr)
                       && cmykToXyz->matchImage(*cmykBpc, *xyzBpc, nullptr);
    logLine(QString());
    logLine(QStringLiteral("Num    in Y           in RGB            out CMYK <--rel.colorim.--> out Y     out Y <--with BlackPC--> out CMYK  "));
    logLine(QStringLiteral("---   ------   --------------------   ---------------------------   ------   ------   ---------------------------"));
    if (!rgbOk)
        return;
    // Dividing by 257 brings a 16-bit sample to 0..255, as 65535 / 257 = 255.
    auto cmykText = [](const qmrk_ColorImageIF& img, int i) {
        return QString::asprintf("   %6.2lf %6.2lf %6.2lf %6.2lf", readWord(img.data(0, i, 0)) / 257.0,
                                 readWord(img.data(0, i, 1)) / 257.0, readWord(img.data(0, i, 2)) / 257.0,
                                 readWord(img.data(0, i, 3)) / 257.0);
    };
    for (int i = 0; i < n; ++i) {
        QString line = QString::asprintf("%2d:", i + 1) + QString::asprintf("   %6.2lf", in[size_t(i)].Y)
                       + fmt("   %6.2lf %6.2lf %6.2lf", rgb[size_t(i)].r * 255, rgb[size_t(i)].g * 255, rgb[size_t(i)].b * 255);
        // Channel 1 is Y, and 32768 stands for 100 in 16-bit XYZ, hence 327.68 codes per percent:
        // 16384 prints as 50.00. The compensated half below has Y before CMYK, which puts the two
        // Y columns side by side.
        if (relOk)
            line += cmykText(*cmykRel, i) + QString::asprintf("   %6.2lf", readWord(xyzRel->data(0, i, 1)) / 327.68);
        if (bpcOk)
            line += QString::asprintf("   %6.2lf", readWord(xyzBpc->data(0, i, 1)) / 327.68) + cmykText(*cmykBpc, i);
        logLine(line);
    }
}

// Shows measured-looking Lab values for known inks with an RGB equivalent beside them; unlike the
// RGB tests there is no analytic value to compare with, so the table is read by eye.
void qmrk_ColorMatch::testCMYK()
{
    logLine(QString());
    logLine(QStringLiteral("*** qmrk_ColorMatch::testCMYK ***"));
    const QString cmykPath = P::profileIsoCoatedCMYKPath();
    std::unique_ptr<P> cmyk(P::createProfile(cmykPath));
    std::unique_ptr<P> lab(P::createLabProfile());
    std::unique_ptr<P> adobe(P::createAdobeRGBProfile());
    if (!cmyk || !lab || !adobe) {
        missing("qmrk_ColorMatch::testCMYK", cmykPath);
        return;
    }
    const auto rel = qmrk_ColorWorldIF::eRenderingIntent_RelativeColorimetric;
    std::unique_ptr<qmrk_ColorMatchIF> toLab(createColorMatch(cmyk.get(), lab.get(), rel));
    std::unique_ptr<qmrk_ColorMatchIF> toRgb(createColorMatch(lab.get(), adobe.get(), rel));
    // Solid primaries and overprints, the same at half tone over 50 % black, then a black ramp.
    std::vector<cmykColor> colors = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 1, 1, 0},
                                     {1, 0, 1, 0}, {1, 1, 0, 0}, {1, 1, 1, 0}};
    // n is fixed before the vector grows, so the loop stops after the seven solids instead of
    // halving its own additions. {1, 0, 1, 0} adds {0.5, 0, 0.5, 0.5}; with the ramp the table has
    // 25 rows.
    for (size_t i = 0, n = colors.size(); i < n; ++i)
        colors.push_back({colors[i].c * 0.5, colors[i].m * 0.5, colors[i].y * 0.5, 0.5});
    for (int k = 0; k <= 10; ++k)
        colors.push_back({0, 0, 0, k / 10.0});
    logLine(QString());
    logLine(QStringLiteral("Num           input CMYK                  matched Lab              compare RGB"));
    logLine(QStringLiteral("---   ---------------------------   ----------------------   --------------------"));
    for (size_t i = 0; i < colors.size(); ++i) {
        const cmykColor& c = colors[i];
        QString line = QString::asprintf("%2ld:", long(i + 1))
                       + QString::asprintf("   %6.2lf %6.2lf %6.2lf %6.2lf", c.c * 255, c.m * 255, c.y * 255, c.k * 255);
        LabColor l;
        rgbColor r;
        // The RGB is derived from the matched Lab, not from the CMYK, so the second match depends
        // on the first. If either fails, the row shows the input only.
        if (toLab->matchColors(&c, &l, 1) && toRgb->matchColors(&l, &r, 1))
            line += fmt("   %6.2lf %7.2lf %7.2lf", l.L, l.a, l.b) + fmt("   %6.2lf %6.2lf %6.2lf", r.r * 255, r.g * 255, r.b * 255);
        logLine(line);
    }
}

// --- dumps ---

void qmrk_ColorMatch::dumpImage(const char* name, const uchar* bytes, int width, int height, int bytesPerLine)
{
    if (!bytes || width < 1 || height < 1)
        return;
    // The pixel size is derived from the row length, and the integer division drops padding
    // shorter than width bytes: 5 pixels in a 16-byte row give 3.
    const int bytesPerPixel = bytesPerLine / width;
    for (int h = 0; h < height; ++h) {
        // Widened before multiplying, because the byte offset of a late row in a large image can
        // exceed an int.
        const uchar* row = bytes + qint64(h) * bytesPerLine;
        QString line = QString::asprintf("%s(%d):", name, h);
        for (int x = 0; x < width; ++x) {
            line += QLatin1Char(' ');
            for (int b = 0; b < bytesPerPixel; ++b)
                line += QString::asprintf(" %02X", row[x * bytesPerPixel + b]);
        }
        logLine(line);
    }
}

// constBits reads without detaching a shared image. Bytes appear in memory order, so a 32-bit ARGB
// pixel prints as B, G, R, A on a little-endian machine. A null image prints nothing.
void qmrk_ColorMatch::dumpImage(const char* name, const QImage& image)
{
    dumpImage(name, image.constBits(), image.width(), image.height(), image.bytesPerLine());
}

// The three offsets are in bytes, which lets one loop walk interleaved and planar layouts.
// Interleaved 16-bit RGB has a channel offset of 2 and a column offset of 6; in a planar image the
// channel offset spans a whole plane.
void qmrk_ColorMatch::dumpImage(const char* name, const uchar* samples, int width, int height,
                                int bitsPerChannel, int channels, qint64 rowOffset, qint64 columnOffset,
                                qint64 channelOffset)
{
    if (!samples || width < 1 || height < 1 || channels < 1)
        return;
    for (int h = 0; h < height; ++h) {
        const uchar* row = samples + h * rowOffset;
        QString line = QString::asprintf("%s(%d):", name, h);
        for (int x = 0; x < width; ++x) {
            line += QLatin1Char(' ');
            for (int k = 0; k < channels; ++k) {
                const uchar* p = row + x * columnOffset + k * channelOffset;
                // Samples deeper than 8 bits are read as two-byte words and printed by value, so
                // their digits do not depend on byte order as those of the raw byte dump do.
                line += bitsPerChannel > 8 ? QString::asprintf(" %04X", readWord(p)) : QString::asprintf(" %02X", *p);
            }
        }
        logLine(line);
    }
}

void qmrk_ColorMatch::dumpImage(const char* name, const qmrk_ColorImageIF& image)
{
    dumpImage(name, image.data(0), image.width(), image.height(), image.bitsPerChannel(), image.channels(),
              image.rowOffset(), image.columnOffset(), image.channelOffset());
}
