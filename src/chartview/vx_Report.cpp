// The report's labels and the values of its "$" symbols.

#include "vx_Report.h"
#include "vx_ChartviewLog.h"
#include "vx_LocaleNumbers.h"

#include <QDate>
#include <QDebug>
#include <QLocale>
#include <QStringList>

#include <cmath>
#include <cstdint>

namespace {

// The report's figures are read by people: written as the interface language writes numbers
// ("28,12" in German), without group separators.
QString fixed2(double v) { return vx_numberText(v, 2); }

// printf's %g with 6 significant digits.
QString general(double v) { return vx_generalNumberText(v, 6); }

// At most one decimal: 4 for 4.0, 5.7 for 5.657.
QString oneDecimal(double v) { return vx_shortNumberText(v, 1); }

// A valid rational: the numerator alone for a denominator of 1, else the quotient.
QString quotientText(const ExifInfo::Rational& r)
{
    return r.denominator == 1 ? QString::number(r.numerator) : general(r.toDouble());
}

// An exposure time as cameras show it: a fraction up to 1/9999, the quotient beyond.
QString exposureText(const ExifInfo::Rational& r)
{
    if (r.denominator == 1 || r.denominator > 9999) return quotientText(r);
    return QStringLiteral("%1/%2").arg(r.numerator).arg(r.denominator);
}

// The EXIF shutter speed value is an APEX value Tv, the exposure time t = 2^-Tv seconds: shown
// "1/n" below a second, else with at most one decimal ("?" when t is out of any range).
QString apexExposureText(const ExifInfo::Rational& tv)
{
    const double t = std::exp2(-tv.toDouble());
    if (!std::isfinite(t) || t <= 0.0) return QStringLiteral("?");
    if (t >= 1e6) return general(t);
    if (t < 1.0) {
        const double n = std::round(1.0 / t);
        if (n > 1e9) return general(t);
        if (n >= 2.0) return QStringLiteral("1/%1").arg(qint64(n));
    }
    return oneDecimal(t);
}

// The EXIF aperture value is an APEX value Av, the f-number N = 2^(Av/2).
QString apexFNumberText(const ExifInfo::Rational& av)
{
    const double n = std::exp2(av.toDouble() / 2.0);
    if (!std::isfinite(n) || n <= 0.0) return QStringLiteral("?");
    return n >= 1e6 ? general(n) : oneDecimal(n);
}

// 0..1 to 0..255, halves away from zero; out-of-range values are clamped.
long channel255(double v)
{
    if (!(v > 0.0)) return 0;
    if (v >= 1.0) return 255;
    return std::lround(v * 255.0);
}

QString rgbText(const double color[3])
{
    return QStringLiteral("rgb(%1,%2,%3)").arg(channel255(color[0])).arg(channel255(color[1])).arg(channel255(color[2]));
}

// The one symbol whose value is markup and is inserted unescaped.
const QString toleranceBarSymbol = QStringLiteral("PATCH_TOLERANCEBAR_COLOR_FULL");

} // namespace

vx_Report::vx_Report() : QObject(nullptr)
{
    initReportSymbols();
}

vx_Report::~vx_Report() = default;

void vx_Report::initReportSymbols()
{
    symbols[QStringLiteral("PAGE_HEADING_CTRL")] =
        tr("Quellmarke vexa Profile Report") + QStringLiteral(" - ") +
        QLocale().toString(QDate::currentDate(), QLocale::LongFormat);
    symbols[QStringLiteral("CAMERA_HEADER_LABEL")] = tr("Camera Model:");
    symbols[QStringLiteral("TARGET_HEADER_LABEL")] = tr("Target File Name:");
    symbols[QStringLiteral("EXPTIM_HEADER_LABEL")] = tr("Exposure Time:");
    symbols[QStringLiteral("F_STOP_HEADER_LABEL")] = tr("f-stop:");
    symbols[QStringLiteral("ISOSPD_HEADER_LABEL")] = tr("ISO Speed:");
    symbols[QStringLiteral("FOCLEN_HEADER_LABEL")] = tr("Focal Length:");
    symbols[QStringLiteral("PROFILE_HEADER_LABEL")] = tr("Profile Name:");
    symbols[QStringLiteral("PROFTYPE_HEADER_LABEL")] = tr("Profile Type:");
    symbols[QStringLiteral("DELTAE_DELTAE_HEADER_LABEL")] = tr("DeltaE");
    symbols[QStringLiteral("AVERAGE_DELTAE_HEADER_LABEL")] = tr("Average");
    symbols[QStringLiteral("PEAK_DELTAE_HEADER_LABEL")] = tr("Peak");
    symbols[QStringLiteral("STDDEV_DELTAE_HEADER_LABEL")] = tr("Std.Dev.");
    symbols[QStringLiteral("DELTAE_ALL_LABEL")] = tr("All");
    symbols[QStringLiteral("DELTAE_WHITE_LABEL")] = tr("Uniformity");
    symbols[QStringLiteral("DELTAE_BLACK_LABEL")] = tr("Reflection");
    symbols[QStringLiteral("TARGET_PTABLE_HEADER_LABEL")] = tr("Target");
    symbols[QStringLiteral("CAMERA_PTABLE_HEADER_LABEL")] = tr("Camera");
    symbols[QStringLiteral("MEAS_PTABLE_HEADER_LABEL")] = tr("Profile");
    symbols[QStringLiteral("COLDIFF_PTABLE_HEADER_LABEL")] = tr("Color Difference");
    symbols[QStringLiteral("FIELDID_PTABLE_HEADER_LABEL")] = tr("ID");
    symbols[QStringLiteral("FNAME_PTABLE_HEADER_LABEL")] = tr("Name");
    symbols[QStringLiteral("REF_PTABLE_HEADER_LABEL")] = tr("Reference");
    symbols[QStringLiteral("METAMORFOZE_PASSED_MESSAGE")] = tr("Metamorfoze passed");
    symbols[QStringLiteral("METAMORFOZE_FAILED_MESSAGE")] = tr("Metamorfoze failed");
}

QString vx_Report::exposureNote(double ev)
{
    // In hundredths of a stop, as raw converters set exposure: a camera profile's best figure lies
    // in a narrow dip (three hundredths off cost 0.2 in ΔE 2000 on a plain chart), so a note
    // rounded to tenths would name an exposure at which the figure does not hold.
    if (!(std::fabs(ev) >= 0.005)) return QString();
    return tr("at %1 EV").arg(vx_signedNumberText(ev, 2));
}

QString vx_Report::clippedPatchesText(int clipped)
{
    return clipped == 1 ? tr("1 of the chart's patches is clipped")
                        : tr("%1 of the chart's patches are clipped").arg(clipped);
}

QString vx_Report::clippedNote(int clipped)
{
    return clipped > 0 ? clippedPatchesText(clipped) : QString();
}

QString vx_Report::overexposedNote()
{
    return tr("the chart cannot be measured: the shot is overexposed");
}

QString vx_Report::whiteBalanceNote(const vx_ReportRecord& record, int decimals)
{
    if (!record.whiteBalanceOfAnotherLight()) return QString();
    return tr("with the raw file's white balance, another light's; %1 balanced on the chart's grey")
        .arg(vx_numberText(record.deltaEGreyBalanced.average, decimals));
}

void vx_Report::setRecord(const vx_ReportRecord& r)
{
    record = r;
}

bool vx_Report::isSymbolChar(const QChar& c) const
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
}

QString vx_Report::replaceVariableFields(const QString& text, int row, const vx_ReportPatch* patch) const
{
    QString out;
    out.reserve(text.size());
    const int n = text.size();
    int i = 0;
    while (i < n) {
        if (text.at(i) != QLatin1Char('$')) {
            out += text.at(i++);
            continue;
        }
        int end = i + 1;
        while (end < n && isSymbolChar(text.at(end))) ++end;
        if (end == i + 1) {
            out += text.at(i++);
            continue;
        }
        const QString name = text.mid(i + 1, end - i - 1);
        const QString value = lookupSymbol(name, row, patch);
        out += name == toleranceBarSymbol ? value : value.toHtmlEscaped();
        // The character that ended the name is scanned like any other: it may start a symbol.
        i = end;
    }
    return out;
}

QString vx_Report::lookupSymbol(const QString& name, int row, const vx_ReportPatch* patch) const
{
    if (name == QLatin1String("COLUMN")) {
        QString c = row % 2 != 0 ? QStringLiteral("odd") : QStringLiteral("even");
        if (patch && record.metamorfozeActive && !patch->passed) c += QLatin1String("failed");
        return c;
    }

    // Report-wide values.
    if (name == QLatin1String("CAMERANAME")) return record.cameraName;
    if (name == QLatin1String("TARGETFILENAME")) return record.targetFileNames.join(QStringLiteral(", "));
    if (name == QLatin1String("PROFILENAME")) return record.profileName;
    if (name == QLatin1String("PROFILETYPE")) {
        if (record.profileType == QLatin1String("DNG")) return tr("DNG camera profile (DCP)");
        if (record.profileType == QLatin1String("ICC for Capture One")) return tr("ICC profile for Capture One");
        if (record.profileType == QLatin1String("ICC")) return tr("ICC profile");
        return record.profileType;
    }
    // The statistics and patches are those of one target: a job of several says which.
    if (name == QLatin1String("SHOWN_TARGET")) {
        if (record.targetCount < 2) return QString();
        QString text = tr("Values of target %1 of %2").arg(record.shownTarget + 1).arg(record.targetCount);
        if (!record.shownTargetName.isEmpty()) text += QStringLiteral(": ") + record.shownTargetName;
        if (!record.shownShotName.isEmpty()) text += QStringLiteral(" (%1)").arg(record.shownShotName);
        return text;
    }

    const bool exposure = name == QLatin1String("EXPOSURETIME");
    const bool fStops = name == QLatin1String("FSTOPS");
    const bool iso = name == QLatin1String("ISOSPEED");
    const bool focal = name == QLatin1String("FOCALLENGTH");
    if (exposure || fStops || iso || focal) {
        QStringList parts;
        for (const ExifInfo& e : record.exifInfos) {
            QString s = QStringLiteral("?");
            if (exposure) {
                if (e.exposureTime.isValid())
                    s = exposureText(e.exposureTime);
                else if (e.shutterSpeed.isValid())
                    s = apexExposureText(e.shutterSpeed);
            } else if (fStops) {
                if (e.fNumber.isValid())
                    s = quotientText(e.fNumber);
                else if (e.aperture.isValid())
                    s = apexFNumberText(e.aperture);
            } else if (iso) {
                if (e.isoSpeed > 0) s = QString::number(e.isoSpeed);
            } else if (e.focalLength.isValid()) {
                s = quotientText(e.focalLength);
            }
            parts << s;
        }
        // One value per shot. A semicolon keeps the shots apart where the decimal comma would
        // run into a comma ("6,3; 8" in German, not "6,3, 8"), and reads as a list in English too.
        return parts.join(QStringLiteral("; "));
    }

    struct Block
    {
        const char* suffix;
        const vx_ReportDeltaE& stats;
    };
    const Block blocks[] = {{"_DELTAE_ALL", record.deltaEAll},
                            {"_DELTAE_WHITE", record.deltaEWhite},
                            {"_DELTAE_BLACK", record.deltaEBlack}};
    for (const Block& b : blocks) {
        if (!name.endsWith(QLatin1String(b.suffix))) continue;
        const QStringRef kind = name.leftRef(name.size() - int(qstrlen(b.suffix)));
        const bool average = kind == QLatin1String("AVERAGE");
        if (!average && kind != QLatin1String("PEAK") && kind != QLatin1String("STDDEV")) continue;
        // A chart without patches of the group: zeros would read as a perfect result.
        if (b.stats.count == 0) {
            if (average && record.overexposed && &b.stats == &record.deltaEAll) return overexposedNote();
            return average ? tr("not measured") : QStringLiteral("\u2013");
        }
        if (average) {
            QStringList notes;
            if (&b.stats == &record.deltaEAll)
                notes << exposureNote(record.exposureEV) << clippedNote(record.clippedPatches)
                      << whiteBalanceNote(record, 2);
            notes.removeAll(QString());
            return notes.isEmpty() ? fixed2(b.stats.average)
                                   : fixed2(b.stats.average) + QLatin1Char(' ') + notes.join(QStringLiteral(", "));
        }
        if (kind == QLatin1String("PEAK")) return fixed2(b.stats.peak);
        return fixed2(b.stats.stdDev);
    }

    if (name == QLatin1String("DEVICECOLORNAME_1")) return tr("R %");
    if (name == QLatin1String("DEVICECOLORNAME_2")) return tr("G %");
    if (name == QLatin1String("DEVICECOLORNAME_3")) return tr("B %");
    if (name == QLatin1String("REF_MEASCOLORNAME_1")) return tr("L*");
    if (name == QLatin1String("REF_MEASCOLORNAME_2")) return tr("a*");
    if (name == QLatin1String("REF_MEASCOLORNAME_3")) return tr("b*");

    // A grey profile renders no colour: its differences are of lightness alone, and say so.
    if (name == QLatin1String("DELTAE_DELTAE_HEADER_LABEL") && record.lightnessOnly) return tr("DeltaE of lightness");

    if (name == QLatin1String("CDT")) {
        switch (record.colorToleranceModel) {
        case 0:
            return QStringLiteral("ab");
        case 1:
            return QStringLiteral("94");
        case 2:
        case 3:
            return QStringLiteral("00");
        default:
            qCDebug(vxChartview, "report: unknown color tolerance model!");
            return QStringLiteral("E?");
        }
    }

    const auto label = symbols.constFind(name);
    if (label != symbols.constEnd()) return label.value();

    if (!patch) return QString();

    // Values of one patch row.
    if (name == QLatin1String("PATCH_REFERENCE_DEVICECOLOR")) return rgbText(patch->referenceDeviceColor);
    if (name == QLatin1String("PATCH_MEASURED_DEVICECOLOR")) return rgbText(patch->measuredDeviceColor);
    if (name == QLatin1String("PATCH_INDEX")) return QString::number(patch->index);
    if (name == QLatin1String("PATCH_COLORNAME")) return patch->colorName;
    if (name == toleranceBarSymbol) {
        // An invalid colour gives 0, 0, 0.
        const QColor& c = patch->toleranceColor;
        const QString rgb = QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
        return QStringLiteral("<span style=\"background: %1; color: %1;\">").arg(rgb);
    }

    struct Number
    {
        const char* name;
        double value;
    };
    const Number numbers[] = {
        {"PATCH_DEVICECOLOR_1", patch->deviceColor[0] * 100.0},
        {"PATCH_DEVICECOLOR_2", patch->deviceColor[1] * 100.0},
        {"PATCH_DEVICECOLOR_3", patch->deviceColor[2] * 100.0},
        {"PATCH_REFERENCE_LAB_L", patch->referenceLab[0]},
        {"PATCH_REFERENCE_LAB_A", patch->referenceLab[1]},
        {"PATCH_REFERENCE_LAB_B", patch->referenceLab[2]},
        {"PATCH_MEASURED_LAB_L", patch->measuredLab[0]},
        {"PATCH_MEASURED_LAB_A", patch->measuredLab[1]},
        {"PATCH_MEASURED_LAB_B", patch->measuredLab[2]},
        {"PATCH_DELTA_E", patch->deltaE},
        {"PATCH_DELTA_L", patch->deltaL},
        {"PATCH_DELTA_A", patch->deltaA},
        {"PATCH_DELTA_B", patch->deltaB},
        {"PATCH_DELTA_C", patch->deltaC},
        {"PATCH_DELTA_H", patch->deltaH},
    };
    for (const Number& num : numbers)
        if (name == QLatin1String(num.name)) return fixed2(num.value);
    return QString();
}
