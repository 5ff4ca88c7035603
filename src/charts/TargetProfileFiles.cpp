// Target::saveForProfile: the two measurement files of a profiling run. The reference file
// (".cie") holds the reference colour of every patch as L*a*b* under the run's observer and
// illuminant, and for spectral charts its remission spectrum; the device file (".pix") holds the
// measured device values after shading correction, neutralization and tone transfer, and the share
// of each patch's pixels that reached the raw white level (RAW_CLIPPED). One pair
// of files serves all targets of a job: the first call writes the headers, every call appends
// its patches and rewrites the set count of both headers, the last one closes the data blocks.
//
// The profile computation reads the files with a strict CGATS reader, so every data line must
// carry exactly the fields its header declares: a call that cannot keep to that (another channel
// count or spectral range than the headers, a set count that no longer fits its six characters)
// writes nothing and fails.
#include "Target.h"
#include "vx_ChartsLog.h"

#include "IlluminantIF.h"
#include "PatchIF.h"

#include "ColorScience/csSpectrum.h"
#include "ColorScience/qmrk_BezierLut.h"
#include "ColorScience/qmrk_Spline1.h"
#include "patchdata/CgatsNumberFormat.h"
#include "patchdata/WhitePatch.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The set count is written over "######" and must keep to those six characters.
constexpr unsigned long kMaxSets = 999999;
// The headers are a few hundred bytes; a later call reads no more than this of them.
constexpr qint64 kMaxHeaderBytes = 65536;

const char kPlaceholder[] = "######";
const char kMaker[] = "\"Quellmarke vexa\"";

// "CIE_" names of the built-in illuminants, by csContext::Illuminant.
std::string builtInIlluminantName(int illuminant)
{
    static const char* const names[] = {"D50", "A", "D65"};
    if (illuminant >= 1 && illuminant <= 3) return std::string("CIE_") + names[illuminant - 1];
    if (illuminant >= csContext::F1 && illuminant <= csContext::F12)
        return "CIE_F" + std::to_string(illuminant - csContext::F1 + 1);
    static const char* const more[] = {"E", "D55", "D75", "B", "C"};
    if (illuminant >= csContext::E && illuminant <= csContext::C) return std::string("CIE_") + more[illuminant - csContext::E];
    if (illuminant >= csContext::FL3_1 && illuminant <= csContext::FL3_15)
        return "CIE_FL3_" + std::to_string(illuminant - csContext::FL3_1 + 1);
    if (illuminant >= csContext::HP1 && illuminant <= csContext::HP5)
        return "CIE_HP" + std::to_string(illuminant - csContext::HP1 + 1);
    return std::string();
}

// A text inside double quotes of a keyword line: a double quote would end the value early and a
// line break or other control character would break the line.
std::string quotedValueText(const QString& text)
{
    std::string out = text.toLatin1().toStdString();
    for (char& ch : out)
        if (ch == '"' || static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = '_';
    return out;
}

// The CONTROL field of a data line: one token, never empty.
std::string controlField(const QString& control)
{
    if (control.isEmpty()) return "N";
    std::string out = control.toLatin1().toStdString();
    for (char& ch : out)
        if (ch == '"' || ch == ' ' || static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = '_';
    return out;
}

// Channels of a patch's device values: a single-channel (grey) patch is written as RGB.
unsigned deviceChannels(const PatchIF& patch)
{
    return patch.numInputChannels() == 1 ? 3 : patch.numInputChannels();
}

// NUMBER_OF_FIELDS of a file this writer started; -1 when the file or the line is not there.
int headerFieldCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray head = file.read(kMaxHeaderBytes);
    const QByteArray key("\nNUMBER_OF_FIELDS\t");
    const int at = head.indexOf(key);
    if (at < 0) return -1;
    const int from = at + key.size();
    const int lineEnd = head.indexOf('\n', from);
    if (lineEnd < 0) return -1;
    bool ok = false;
    const int n = head.mid(from, lineEnd - from).toInt(&ok);
    return ok ? n : -1;
}

// Writes the set count over the placeholder (or an older count) at pos.
bool rewriteSetCount(const QString& path, unsigned long pos, unsigned long count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return false;
    if (qint64(pos) + 6 > file.size() || !file.seek(qint64(pos))) return false;
    // Only a placeholder or a count is ever overwritten, whatever position a caller hands in.
    const QByteArray old = file.read(6);
    for (char ch : old)
        if (ch != '#' && ch != ' ' && (ch < '0' || ch > '9')) return false;
    char text[16];
    std::snprintf(text, sizeof text, "%6lu", count);
    return file.seek(qint64(pos)) && file.write(text, 6) == 6 && file.flush();
}

struct OutFile
{
    QFile file;
    bool failed = false;
    void write(const std::string& text)
    {
        if (file.write(text.data(), qint64(text.size())) != qint64(text.size())) failed = true;
    }
};

} // namespace

bool Target::saveForProfile(const QString& referencePath, const QString& devicePath, bool first, bool last,
                            unsigned long& setNumber, unsigned long& referenceCountPos,
                            unsigned long& deviceCountPos, csContext::Observer observer,
                            csContext::Illuminant illuminant, const QString& illuminantPath, bool& dataError,
                            bool neutralize, const qmrk_BezierLut* toneTable, const qmrk_Spline1* toneSpline,
                            double gamma, double scaleTarget, bool noSpectra)
{
    // Grid positions row by row; positions without a patch are skipped everywhere.
    std::vector<PatchIF*> patches;
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c)
            if (PatchIF* p = patch(unsigned(c), unsigned(r))) patches.push_back(p);

    // 1. The spectral range of the first patch with a spectrum.
    int spStart = 0, spEnd = 0, spInc = 0, spectralCount = 0;
    if (!noSpectra) {
        for (PatchIF* p : patches) {
            if (!p->hasSpectrum()) continue;
            spStart = p->spMin();
            spEnd = p->spMax();
            spInc = p->spInc();
            if (spInc > 0 && spEnd >= spStart) spectralCount = (spEnd - spStart) / spInc + 1;
            break;
        }
    }

    // 2., 3. The colour context computes XYZ under the run's observer and illuminant; L*a*b*
    // are always relative to the D50 white of that observer.
    csContext colorContext, labContext;
    if (spectralCount > 0) {
        colorContext.setPreferredSpectralResolution(uint32_t(spStart), uint32_t(spEnd), uint32_t(spInc));
        labContext.setPreferredSpectralResolution(uint32_t(spStart), uint32_t(spEnd), uint32_t(spInc));
    }
    colorContext.setObserver(observer);
    labContext.setObserver(observer);
    std::string illuminantName = builtInIlluminantName(illuminant);
    if (illuminant >= csContext::D50 && illuminant <= csContext::HP5) {
        colorContext.setIlluminant(illuminant);
    } else {
        if (illuminant != csContext::Custom) colorContext.setIlluminant(illuminant);
        if (!illuminantPath.isEmpty()) {
            if (QFileInfo::exists(illuminantPath))
                illuminantName = quotedValueText(QFileInfo(illuminantPath).completeBaseName());
            else
                qCDebug(vxCharts, "failed to set illuminant: '%s'", illuminantPath.toLocal8Bit().constData());
            if (illuminant == csContext::Custom) {
                std::unique_ptr<IlluminantIF> light(IlluminantIF::create());
                QString message;
                int from = 0, to = 0, step = 0;
                if (light->loadFromFile(illuminantPath, message) == 0) light->getIlluminantSpectrum(from, to, step);
                if (from != 0 && to != 0 && step > 0 && to >= from) {
                    const int count = (to - from) / step + 1;
                    std::vector<float> samples(static_cast<size_t>(count));
                    for (int i = 0; i < count; ++i) samples[size_t(i)] = float(light->band(i));
                    colorContext.refinePreferredSpectralResolution(uint32_t(from), uint32_t(to), uint32_t(step));
                    colorContext.setIlluminantSpectrum(
                        csSpectrum(samples.data(), uint32_t(count), uint32_t(from), uint32_t(step)));
                }
            }
        }
    }

    // 4. The white image's brightest channel maximum W, in channel w.
    double whiteMax[3] = {0.0, 0.0, 0.0};
    for (PatchIF* p : patches)
        for (unsigned c = 0; c < 3 && c < p->numInputChannels(); ++c)
            whiteMax[c] = std::max(whiteMax[c], p->sampledShading(int(c)) / 257.0);
    int w = 0;
    if (whiteMax[1] > whiteMax[0]) w = 1;
    if (whiteMax[2] > whiteMax[0] && whiteMax[2] > whiteMax[1]) w = 2;
    const double W = whiteMax[w];

    // The device channels of this target: those of its first sampled patch.
    unsigned channels = 0;
    for (PatchIF* p : patches) {
        if (p->numInputChannels() > 0) {
            channels = deviceChannels(*p);
            break;
        }
    }

    const auto fail = [&dataError]() {
        dataError = true;
        return false;
    };
    // 5. Files. A later call keeps to the columns the first one declared.
    OutFile ref, dev;
    ref.file.setFileName(referencePath);
    dev.file.setFileName(devicePath);
    if (first) {
        if (!ref.file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return fail();
        if (!dev.file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return fail();
        // 6. Without any sampled patch there is nothing to describe the device columns by.
        if (channels == 0) return fail();
    } else {
        const int deviceFields = headerFieldCount(devicePath);
        const int referenceFields = headerFieldCount(referencePath);
        if (deviceFields < 4 || referenceFields < 5) return fail();
        if (channels == 0) channels = unsigned(deviceFields - 3);
        if (channels != unsigned(deviceFields - 3) || 5 + spectralCount != referenceFields) {
            qCDebug(vxCharts, "Target::saveForProfile: %u device channels and %d spectral values do not fit the files' %d "
                   "and %d fields", channels, spectralCount, deviceFields, referenceFields);
            return fail();
        }
    }
    const unsigned long firstSet = first ? 0 : setNumber;
    if (firstSet > kMaxSets || patches.size() > kMaxSets - firstSet) {
        qCDebug(vxCharts, "Target::saveForProfile: more than %lu sets", kMaxSets);
        return fail();
    }
    if (!first) {
        if (!ref.file.open(QIODevice::WriteOnly | QIODevice::Append)) return fail();
        if (!dev.file.open(QIODevice::WriteOnly | QIODevice::Append)) return fail();
    }

    if (first) {
        std::string head = "IS12642\n";
        head += std::string("DESCRIPTOR\t") + kMaker + "\nMATERIAL\t" + kMaker + "\nMANUFACTURER\t" + kMaker + "\n";
        std::string refHead = head + "ILLUMINANT\t\"" + illuminantName + "\"\n";
        refHead += std::string("OBSERVER\t\"") + (observer == csContext::CIE1964_10 ? "10" : "2") + "\"\n";
        refHead += std::string("CREATED\t\"xxx\"\nPROD_DATE\t\"xxx\"\nSERIAL\t") + kMaker + "\n";
        refHead += "NUMBER_OF_FIELDS\t" + std::to_string(5 + spectralCount) + "\n";
        refHead += "BEGIN_DATA_FORMAT\nSAMPLE_ID\tCONTROL\tLAB_L\tLAB_A\tLAB_B";
        if (spectralCount > 0) {
            refHead += "\t";
            for (int i = 0; i < spectralCount; ++i) refHead += "R_" + std::to_string(spStart + i * spInc) + "\t";
        }
        refHead += "\nEND_DATA_FORMAT\nNUMBER_OF_SETS\t";
        referenceCountPos = refHead.size();
        refHead += std::string(kPlaceholder) + "\nBEGIN_DATA\n";
        ref.write(refHead);

        std::string devHead = head + "CREATED\t\"xxx\"\nPROD_DATE\t\"xxx\"\nSERIAL\t" + kMaker + "\n";
        devHead += "KEYWORD\t\"CONTROL\"\nKEYWORD\t\"RAW_CLIPPED\"\n";
        devHead += "NUMBER_OF_FIELDS\t" + std::to_string(channels + 3) + "\n";
        devHead += "BEGIN_DATA_FORMAT\nSAMPLE_ID\tCONTROL";
        static const char* const rgb[] = {"RGB_R", "RGB_G", "RGB_B"};
        for (unsigned i = 0; i < channels; ++i) devHead += std::string("\t") + (i < 3 ? rgb[i] : "MCLR_" + std::to_string(i + 1));
        // The share of the patch's pixels at the raw white level, in its most clipped channel.
        devHead += "\tRAW_CLIPPED\nEND_DATA_FORMAT\nNUMBER_OF_SETS\t";
        deviceCountPos = devHead.size();
        devHead += std::string(kPlaceholder) + "\nBEGIN_DATA\n";
        dev.write(devHead);
        setNumber = 0;
    }

    // 8.b and 8.c: neutralization and tone transfer of one value on the 0..255 scale.
    const auto neutralized = [&](double v, bool apply, unsigned factor) {
        return apply ? std::min(255.0, std::max(0.0, v * neutralizeFactor(factor))) : v;
    };
    const auto toneTransferred = [&](double v) {
        if (toneTable) return toneTable->apply(v / 255.0) * 255.0;
        if (toneSpline) return toneSpline->apply(v / 255.0, 1.0) * 255.0;
        if (gamma != 0.0 && gamma != 1.0) return std::pow(v / 255.0, 1.0 / gamma) * 255.0;
        return v;
    };

    // 7. The largest corrected channel maximum, for the scaling to scaleTarget.
    double M = 0.0;
    if (scaleTarget != 0.0) {
        const bool neutralizeMax = neutralize && hasNeutralizeFactors(channels);
        for (unsigned c = 0; c < channels; ++c) {
            double m = 0.0;
            for (PatchIF* p : patches)
                if (p->numInputChannels() > 0)
                    m = std::max(m, p->sampledColor(p->numInputChannels() == 1 ? 0 : int(c)) / 257.0);
            M = std::max(M, toneTransferred(neutralized(m, neutralizeMax, c)));
        }
    }
    const bool scaling = scaleTarget != 0.0 && M > 0.0;

    // 8., 9. One line per patch in each file.
    bool positive = false, notANumber = false, unsampled = false;
    for (PatchIF* p : patches) {
        const std::string number = std::to_string(setNumber);
        const std::string control = (!first && p->primary() != PatchIF::PrimaryNone) ? "N" : controlField(p->control());
        const bool ignored = p->control() == QLatin1String("I");

        std::string line = number + "\t" + control + "\t";
        const unsigned own = p->numInputChannels();
        if (own == 0 && !ignored) unsampled = true;
        const bool neutralizePatch = neutralize && hasNeutralizeFactors(own);
        for (unsigned c = 0; c < channels; ++c) {
            double v = 0.0;
            if (own > 0) {
                const unsigned s = own == 1 ? 0 : c;
                v = p->sampledColor(int(s)) / 257.0;
                if (v > 0.0) positive = true;
                if (std::isnan(v)) notANumber = true;
                const double white = p->sampledShading(w) / 257.0;
                if (W > 0.0 && white > 0.0) v = v * W / white;
                v = toneTransferred(neutralized(v, neutralizePatch, s));
                if (scaling) v = v * scaleTarget / M;
            }
            appendFixed(line, v, 6, 2);
            line += "\t";
        }
        double clipped = 0.0;
        for (unsigned c = 0; c < own; ++c) clipped = std::max(clipped, p->sampledClipped(int(c)));
        appendFixed(line, rawClippedShareToFourDecimals(clipped), 6, 4);
        dev.write(line + "\t\n");

        line = number + "\t" + control + "\t";
        p->setContext(&colorContext);
        float lab[3] = {0.0f, 0.0f, 0.0f};
        if (!ignored) {
            const float xyz[3] = {float(p->xyz(0)), float(p->xyz(1)), float(p->xyz(2))};
            labContext.xyz2lab(xyz, lab);
        }
        for (float v : lab) {
            appendFixed(line, v, 6, 2);
            line += "\t";
        }
        const csSpectrum* spectrum = ignored ? nullptr : p->spectrum();
        for (int i = 0; i < spectralCount; ++i) {
            double v = 0.0;
            if (spectrum && spectrum->numEntries() > 0)
                v = spectrum->samples()[std::min(uint32_t(i), spectrum->numEntries() - 1)];
            appendFixed(line, v, 6, 4);
            line += "\t";
        }
        p->setContext(nullptr);
        ref.write(line + "\n");
        ++setNumber;
    }

    // 10. Both files end complete but for END_DATA, which only the last call adds.
    if (last) {
        dev.write("END_DATA\n");
        ref.write("END_DATA\n");
    }
    ref.file.close();
    dev.file.close();
    bool ok = !ref.failed && !dev.failed;
    ok = rewriteSetCount(referencePath, referenceCountPos, setNumber) && ok;
    ok = rewriteSetCount(devicePath, deviceCountPos, setNumber) && ok;

    // 11. Values that cannot be measurements.
    dataError = notANumber || !positive || unsampled;
    if (dataError) qCDebug(vxCharts, "found NaN: %d, pixel values != 0: %d", int(notANumber), int(positive));
    if (unsampled) qCDebug(vxCharts, "Target::saveForProfile: a patch without sampled values");
    if (!ok) dataError = true;
    return ok;
}
