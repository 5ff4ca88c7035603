// Colour curves and the XML curve file.

#include "qmrk_ColorCurve.h"

#include "qmrk_XmlFile.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

// Keeps the points and ranges of each channel in m_channels, in step with the channel names
// spelled out by m_type, and stores them in a settings-style XML file. setType() sizes the channel
// list, so a type must be in place before points are added. Methods that work on one stored
// channel check its index first and ignore, or answer neutrally for, an index outside the list.
// save() and load() walk the same nested groups, and load() needs the type from the file before it
// can find the channel groups.
const QString qmrk_ColorCurve::cMultiChannelToken = QStringLiteral("multiChannel");

namespace {

const QString kRootGroup = QStringLiteral("qmrk_ColorCurve");
const QString kCurveType = QStringLiteral("curveType");
const QString kCurveMode = QStringLiteral("curveMode");
// The same word serves twice: here as the value of curveMode, below as the key of the point text.
const QString kModeTable = QStringLiteral("table");
const QString kTable = QStringLiteral("table");
const QString kTableParameters = QStringLiteral("tableParameters");
const QString kXMin = QStringLiteral("xMin");
const QString kXMax = QStringLiteral("xMax");
const QString kYMin = QStringLiteral("yMin");
const QString kYMax = QStringLiteral("yMax");
const QString kNumTablePoints = QStringLiteral("numTablePoints");

// A finite number from a file's text; NaN would break the ordering of the point map.
bool parseFinite(const QString& text, double* value)
{
    // Text such as "nan" can convert successfully, so ok alone is not enough. The output is
    // written only on success, which lets load() keep a range's default of 0 when its entry is
    // missing or malformed.
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// Walks the points in ascending x, and insert() overwrites an equal key: (0.2, 1) and (0.5, 1)
// leave the single point (1, 0.5). The result can be smaller than the input, and transposing twice
// need not restore it.
QMap<double, double> transposed(const QMap<double, double>& points)
{
    QMap<double, double> out;
    for (auto it = points.cbegin(); it != points.cend(); ++it)
        out.insert(it.value(), it.key());
    return out;
}

} // namespace

qmrk_ColorCurve::qmrk_ColorCurve()
    : m_type(QStringLiteral("rgb")), m_channels(3)
{
}

// The result of load() is not reported here; a caller that needs it calls load() itself.
qmrk_ColorCurve::qmrk_ColorCurve(const QString& path)
{
    load(path);
}

qmrk_ColorCurve::~qmrk_ColorCurve() = default;

// --- type and channels ---

bool qmrk_ColorCurve::isMultiChannel(const QString& type)
{
    // Only the prefix counts: "multiChannelX" is still a multi-channel type and gets no channels,
    // not one per letter.
    return type.startsWith(cMultiChannelToken, Qt::CaseInsensitive);
}

int qmrk_ColorCurve::channels(const QString& type)
{
    int n = 0;
    if (isMultiChannel(type)) {
        bool ok = false;
        n = type.mid(cMultiChannelToken.size()).toInt(&ok, 10);
        if (!ok)
            n = 0;
    } else {
        n = type.size();
    }
    // "multiChannel4" gives 4 and "rgb" gives 3, while "multiChannel-1" and "multiChannel65" parse
    // but fall outside the range and give 0.
    return n >= 0 && n <= kMaxChannels ? n : 0;
}

QString qmrk_ColorCurve::channelName(const QString& type, int channel)
{
    if (channel < 0 || channel >= channels(type))
        return QString();
    if (isMultiChannel(type))
        return QString::number(channel);
    return QString(type[channel]);
}

int qmrk_ColorCurve::channels() const
{
    // The smaller count keeps an index valid for both the channel's name and its entry in
    // m_channels.
    return std::min(channels(m_type), int(m_channels.size()));
}

bool qmrk_ColorCurve::validChannel(int channel) const
{
    return channel >= 0 && channel < channels();
}

void qmrk_ColorCurve::setType(const QString& type)
{
    if (type == m_type)
        return;
    // Resizing alone would carry the old points over to channels with new names, so even a change
    // from "rgb" to "cmy" starts empty.
    clear();
    m_type = type;
    m_channels.resize(channels(type));
}

QString qmrk_ColorCurve::type() const
{
    return m_type;
}

void qmrk_ColorCurve::clear()
{
    // Drops the type too, so later addPoint() calls do nothing until setType() or load() creates
    // channels again.
    m_type.clear();
    m_channels.clear();
}

void qmrk_ColorCurve::clear(int channel)
{
    if (!validChannel(channel))
        return;
    // Resets the ranges as well as the points; the channel itself stays.
    m_channels[channel] = tableT();
}

// --- queries ---

bool qmrk_ColorCurve::isEmpty() const
{
    for (const tableT& t : m_channels)
        if (!t.points.isEmpty())
            return false;
    return true;
}

bool qmrk_ColorCurve::isEmpty(int channel) const
{
    return !validChannel(channel) || m_channels[channel].points.isEmpty();
}

int qmrk_ColorCurve::size(int channel) const
{
    return validChannel(channel) ? m_channels[channel].points.size() : 0;
}

bool qmrk_ColorCurve::isMonotonicallyInc(int channel) const
{
    if (!validChannel(channel))
        return true;
    const QMap<double, double>& points = m_channels[channel].points;
    auto it = points.cbegin();
    if (it == points.cend())
        return true;
    // Equal neighbours pass: y values 0, 0.5, 0.5, 1 count as increasing, 0, 0.6, 0.5 do not.
    // Channels without points, or outside the list, pass as well.
    double previous = it.value();
    for (++it; it != points.cend(); ++it) {
        if (it.value() < previous)
            return false;
        previous = it.value();
    }
    return true;
}

bool qmrk_ColorCurve::isMonotonicallyInc() const
{
    for (int i = 0; i < channels(); ++i)
        if (!isMonotonicallyInc(i))
            return false;
    return true;
}

const qmrk_ColorCurve::tableT* qmrk_ColorCurve::channel(int channel) const
{
    // The pointer refers to an element of m_channels and must not be held across later changes to
    // the curve.
    return validChannel(channel) ? &m_channels[channel] : nullptr;
}

// --- editing ---

void qmrk_ColorCurve::setRanges(double xMin, double xMax, double yMin, double yMax, int channel)
{
    if (!validChannel(channel))
        return;
    // The ranges are stored as given and neither clip nor scale the points.
    tableT& t = m_channels[channel];
    t.xMin = xMin;
    t.xMax = xMax;
    t.yMin = yMin;
    t.yMax = yMax;
}

void qmrk_ColorCurve::addPoint(double x, double y, int channel)
{
    // A point already at this x gets the new y. The map orders by x, so x must not be NaN.
    if (validChannel(channel))
        m_channels[channel].points.insert(x, y);
}

void qmrk_ColorCurve::removePoint(double x, int channel)
{
    // The key must match exactly: a point added at 0.1 + 0.2 is not removed by 0.3.
    if (validChannel(channel))
        m_channels[channel].points.remove(x);
}

void qmrk_ColorCurve::transpose(int channel)
{
    if (!validChannel(channel))
        return;
    tableT& t = m_channels[channel];
    t.points = transposed(t.points);
    std::swap(t.xMin, t.yMin);
    std::swap(t.xMax, t.yMax);
}

void qmrk_ColorCurve::transpose()
{
    for (int i = 0; i < channels(); ++i)
        transpose(i);
}

// --- conversions ---

qmrk_BezierLut qmrk_ColorCurve::toBezierLut(int channel) const
{
    // Point (0.5, 0.25) becomes (50, 25). The channel's ranges play no part, so the points
    // themselves must be on 0..1 to fit the percent scale. An invalid channel gives a curve
    // without points.
    qmrk_BezierLut lut;
    if (validChannel(channel)) {
        const QMap<double, double>& points = m_channels[channel].points;
        for (auto it = points.cbegin(); it != points.cend(); ++it)
            lut.addPoint(100.0 * it.key(), 100.0 * it.value());
    }
    return lut;
}

qmrk_Spline1 qmrk_ColorCurve::toSpline1(int channel) const
{
    if (!validChannel(channel))
        return qmrk_Spline1();
    return qmrk_Spline1(m_channels[channel].points);
}

// --- files ---

QString qmrk_ColorCurve::pointText(const QMap<double, double>& points)
{
    // One point per line, indented so the lines sit one level inside the "table" element and
    // its closing tag lines up under the opening one.
    QString text = QStringLiteral("\n");
    const QString indent(12, QLatin1Char(' '));
    for (auto it = points.cbegin(); it != points.cend(); ++it) {
        text += indent;
        // The negative width pads x on the right to 25 characters, which lines up the y column.
        // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 is written as 0.3.
        text += QStringLiteral("%1").arg(it.key(), -25, 'g', 15);
        text += QLatin1Char(' ');
        text += QString::number(it.value(), 'g', 15);
        text += QLatin1Char('\n');
    }
    text += QString(8, QLatin1Char(' '));
    return text;
}

bool qmrk_ColorCurve::save(const QString& path) const
{
    // The old file stays in place until the new one is complete (QSettings writes through a
    // temporary file and renames it); clear() keeps none of its keys in the new one.
    qmrk_XmlFile file(path);
    file.clear();
    file.beginGroup(kRootGroup);
    file.setValue(kCurveType, m_type);
    for (int i = 0; i < channels(); ++i) {
        const tableT& t = m_channels[i];
        file.beginGroup(channelName(m_type, i) + QStringLiteral("Curve"));
        // An empty channel writes no keys, so its ranges are not kept; load() finds no curveMode
        // and leaves the channel at its defaults.
        if (!t.points.isEmpty()) {
            file.setValue(kCurveMode, kModeTable);
            file.beginGroup(kTableParameters);
            file.setValue(kXMin, t.xMin);
            file.setValue(kXMax, t.xMax);
            file.setValue(kYMin, t.yMin);
            file.setValue(kYMax, t.yMax);
            // load() compares this count with the points it parsed to detect a damaged table.
            file.setValue(kNumTablePoints, int(t.points.size()));
            file.endGroup();
            file.setValue(kTable, pointText(t.points));
        }
        file.endGroup();
    }
    file.endGroup();
    return file.sync();
}

bool qmrk_ColorCurve::load(const QString& path)
{
    // Without this, setType() would return early for a file of the same type, and old points would
    // survive in channels the file leaves empty.
    clear();
    qmrk_XmlFile file(path);
    // QSettings treats a missing file as an empty one without an error, hence the separate
    // isFile() test.
    const bool readable = QFileInfo(path).isFile() && file.status() == QSettings::NoError;
    file.beginGroup(kRootGroup);
    setType(file.value(kCurveType).toString());
    for (int i = 0; i < channels(); ++i) {
        file.beginGroup(channelName(m_type, i) + QStringLiteral("Curve"));
        if (file.value(kCurveMode).toString() == kModeTable) {
            tableT& t = m_channels[i];
            t = tableT();
            file.beginGroup(kTableParameters);
            parseFinite(file.value(kXMin).toString(), &t.xMin);
            parseFinite(file.value(kXMax).toString(), &t.xMax);
            parseFinite(file.value(kYMin).toString(), &t.yMin);
            parseFinite(file.value(kYMax).toString(), &t.yMax);
            // A missing count reads as 0, so a table with points but no count is rejected below.
            const int declared = file.value(kNumTablePoints).toInt();
            file.endGroup();

            const QStringList lines =
                file.value(kTable).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            static const QRegularExpression blank(QStringLiteral("\\s"));
            for (const QString& line : lines) {
                const QStringList parts = line.split(blank, Qt::SkipEmptyParts);
                double x = 0.0, y = 0.0;
                // Splitting at whitespace absorbs the indentation and padding of pointText(). A
                // skipped line, or a repeated x, leaves fewer points than a correct count of the
                // lines declares, and the check below then empties the channel.
                if (parts.size() == 2 && parseFinite(parts[0], &x) && parseFinite(parts[1], &y))
                    t.points.insert(x, y);
            }
            // A table that does not hold the points it declares is damaged: use none of it.
            if (declared != t.points.size())
                t = tableT();
        }
        file.endGroup();
    }
    file.endGroup();
    // A rejected table does not change this result; it shows only as an empty channel.
    return readable;
}
