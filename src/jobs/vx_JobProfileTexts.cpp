// The two texts a profile made from the job carries in its private tags: the shooting data of the
// chart images ('Exif') and the job file itself ('wofl').

#include "vx_Job.h"

#include "xmlhelper.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// "125", "1/125", or the quotient with 6 significant digits for a denominator above 9999.
QString fractionText(const ExifInfo::Rational& r)
{
    if (r.denominator == 1)
        return QString::number(r.numerator);
    if (r.denominator <= 9999)
        return QStringLiteral("%1/%2").arg(r.numerator).arg(r.denominator);
    return QString::number(r.toDouble(), 'g', 6);
}

QString decimalText(const ExifInfo::Rational& r)
{
    if (r.denominator == 1)
        return QString::number(r.numerator);
    return QString::number(r.toDouble(), 'g', 6);
}

QString element(const char* tag, const QString& text)
{
    return QStringLiteral("\t\t<%1>%2</%1>\n").arg(QLatin1String(tag), text);
}

} // namespace

QString vx_Job::imageInfoXml() const
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<imageInfos>\n");
    for (int i = 0; i < mChartImages.size(); ++i) {
        const ExifInfo& exif = mChartImages[i].exifInfo();
        xml += QStringLiteral("\t<image>\n");
        if (i < mChartImageFilePaths.size() && !mChartImageFilePaths[i].isEmpty())
            xml += element("fileName", vx_xmlText(fileNameFromPath(mChartImageFilePaths[i])));
        if (exif.exposureTime.isValid())
            xml += element("exposureTime", fractionText(exif.exposureTime));
        if (exif.shutterSpeed.isValid())
            xml += element("shutterSpeed", fractionText(exif.shutterSpeed));
        if (exif.fNumber.isValid())
            xml += element("fNumber", decimalText(exif.fNumber));
        if (exif.aperture.isValid())
            xml += element("aperture", decimalText(exif.aperture));
        if (exif.isoSpeed != 0)
            xml += element("isoSpeed", QString::number(exif.isoSpeed));
        if (exif.focalLength.isValid())
            xml += element("focalLength", decimalText(exif.focalLength));
        xml += QStringLiteral("\t</image>\n");
    }
    xml += QStringLiteral("</imageInfos>\n");
    return xml;
}

QString vx_Job::jobDataXml(bool filtered) const
{
    QByteArray bytes;
    if (mJobFilePath.isEmpty() || !vx_readJobModelFile(mJobFilePath, bytes, nullptr))
        return QString();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    const QString text = QString::fromUtf8(bytes);
    if (!filtered)
        return text;

    // Profiles travel: the target pictures would only bloat them, and the job info (the user's
    // contact data) stays out of them.
    static const QRegularExpression emptyJobInfo(QStringLiteral("<JobInfo(\\s[^>]*)?/>"));
    static const QRegularExpression jobInfoStart(QStringLiteral("<JobInfo(\\s[^>]*)?>"));
    QStringList kept;
    bool inJobInfo = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!inJobInfo && !line.contains(emptyJobInfo) && line.contains(jobInfoStart))
            inJobInfo = true;
        if (inJobInfo) {
            if (line.contains(QLatin1String("</JobInfo>")))
                inJobInfo = false;
            continue;
        }
        if (line.contains(emptyJobInfo) || line.contains(QLatin1String("<targetimage>")))
            continue;
        kept.append(line);
    }
    return kept.join(QLatin1Char('\n'));
}

QString vx_Job::runJobDataXml() const
{
    QString text = jobDataXml(true);
    // The element's whole lines, from the start of its opening tag's line to the end of its
    // closing tag's; a file without one keeps its text.
    const int open = text.indexOf(QLatin1String("<ExpertSettings>"));
    const QLatin1String closeTag("</ExpertSettings>");
    const int close = open < 0 ? -1 : text.indexOf(closeTag, open);
    if (close < 0)
        return text;
    const int from = text.lastIndexOf(QLatin1Char('\n'), open) + 1;
    int to = close + closeTag.size();
    if (to < text.size() && text.at(to) == QLatin1Char('\n'))
        ++to;
    const QString run = mExpertSettings.makeExportXMLString(true);
    // The file's own bytes where the run took its values: a profile of an unchanged job carries
    // the job file as it is.
    if (text.midRef(from, to - from) != run)
        text.replace(from, to - from, run);
    return text;
}
