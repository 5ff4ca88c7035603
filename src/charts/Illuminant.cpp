/*
 * Turns a CGATS text into one evenly spaced spectrum and answers questions about it. loadFromFile
 * lets a scanner feed the parser, derives a wavelength grid from the column names, checks that the
 * grid points have their columns, and then averages the data sets per wavelength. The samples and
 * the three grid numbers are replaced together at the end, so a failed load leaves an earlier
 * spectrum in place. The accessors answer 0 while there are no samples.
 */
#include "Illuminant.h"
#include "vx_ChartsLog.h"

#include "ISO12642_Scanner.h"
#include "QuellmarkeFile_Parser.h"

#include <QDebug>
#include <QFile>
#include <set>

namespace {

// The wavelength in nm after a column prefix: plain decimal digits only. Anything else (R_AVG,
// SPECTRAL_NM, R_380.5) is no spectral column. Five digits are more than any spectrum needs and
// keep the grid walk below small.
bool wavelengthOf(const QString& column, const QString& prefix, int& nm)
{
    // nm is written only on success. With the prefix "nm", the column "nm400" gives 400, while a
    // bare "nm" leaves an empty rest and is refused.
    if (!column.startsWith(prefix)) return false;
    const QStringRef rest = column.midRef(prefix.size());
    if (rest.isEmpty() || rest.size() > 5) return false;
    for (const QChar c : rest)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    nm = rest.toInt();
    return true;
}

} // namespace

IlluminantIF::~IlluminantIF() = default;

IlluminantIF* IlluminantIF::create() { return new Illuminant(); }

IlluminantIF* IlluminantIF::create(const IlluminantIF& other)
{
    // Callers only ever hold Illuminant objects behind this interface.
    return new Illuminant(static_cast<const Illuminant&>(other));
}

Illuminant::Illuminant() = default;

Illuminant::Illuminant(const Illuminant& other) : m_name(other.m_name)
{
    // Copies just the samples the grid describes: 380 to 730 in steps of 10 gives 350 / 10 + 1 =
    // 36. If the other grid is unusable or has fewer samples than that, the copy keeps the name
    // but stays without a spectrum.
    if (!other.m_samples.empty() && other.m_spmax >= other.m_spmin && other.m_spinc > 0) {
        const size_t count = size_t((other.m_spmax - other.m_spmin) / other.m_spinc) + 1;
        if (count <= other.m_samples.size()) {
            m_samples.assign(other.m_samples.begin(), other.m_samples.begin() + long(count));
            m_spmin = other.m_spmin;
            m_spmax = other.m_spmax;
            m_spinc = other.m_spinc;
        }
    }
    qCDebug(vxCharts, "Name des Illuminant: %s", m_name.toLocal8Bit().constData());
}

Illuminant::~Illuminant() { qCDebug(vxCharts, "Name des Illuminant: %s", m_name.toLocal8Bit().constData()); }

void Illuminant::getIlluminantSpectrum(int& first, int& last, int& step) const
{
    first = spmin();
    last = spmax();
    step = spinc();
}

double Illuminant::band(int i) const
{
    if (i < 0 || m_samples.empty() || m_spinc <= 0) return 0.0;
    // Computed in 64 bits so that a large index cannot overflow the product. On a 380-730/10 grid,
    // i = 35 gives 730 and passes, while i = 36 gives 740 and answers 0.
    if (static_cast<long long>(m_spmin) + static_cast<long long>(i) * m_spinc > m_spmax) return 0.0;
    if (static_cast<size_t>(i) >= m_samples.size()) return 0.0;
    return m_samples[size_t(i)];
}

int Illuminant::spmin() const { return m_samples.empty() ? 0 : m_spmin; }
int Illuminant::spmax() const { return m_samples.empty() ? 0 : m_spmax; }
int Illuminant::spinc() const { return m_samples.empty() ? 0 : m_spinc; }

int Illuminant::loadFromFile(const QString& path, QString& message)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 1;
    // Refused before a byte is scanned; the parser would stop at the same limit.
    if (file.size() > ISO12642_Scanner::kMaxTextBytes) {
        message = ISO12642_Scanner::tooLargeMessage();
        return 2;
    }

    ISO12642_QFile_Scanner scanner(file);
    QuellmarkeFile_Parser parser(scanner);
    const int parsed = parser.parse();
    file.close();
    if (parsed != 0) {
        message = parser.errorText;
        return 2;
    }
    if (parser.numberOfSets < 1) return 3;

    const QStringList columns = parser.getDefinedColumns();
    qCDebug(vxCharts, "columns: %s", columns.join(QLatin1Char(',')).toLocal8Bit().constData());

    static const char* const kPrefixes[] = {"R_", "nm", "SPECTRAL_"};
    QString prefix;
    // Sorted: files list their wavelengths in either order.
    std::set<int> wavelengths;
    for (const QString& column : columns) {
        if (parser.columnIndex(column) == -1) continue;
        int nm = 0;
        // The first column that fits a prefix fixes it for the whole file. Columns with another
        // prefix are then passed over, so two families of spectral columns never mix in one grid.
        if (prefix.isEmpty()) {
            for (const char* p : kPrefixes) {
                if (wavelengthOf(column, QLatin1String(p), nm)) {
                    prefix = QLatin1String(p);
                    break;
                }
            }
        }
        if (!prefix.isEmpty() && wavelengthOf(column, prefix, nm)) wavelengths.insert(nm);
    }
    if (wavelengths.empty()) return 4;

    // The two smallest wavelengths set the step: 380, 390, 400 gives 10. The set holds distinct
    // values, so the step is at least 1 and the walk below ends.
    const int minimum = *wavelengths.begin();
    const int maximum = *wavelengths.rbegin();
    // A single wavelength has no step of its own; 1000 nm makes it a one-sample spectrum.
    const int step = wavelengths.size() > 1 ? *std::next(wavelengths.begin()) - minimum : 1000;

    QString missing;
    // Each grid point must exist as a column under the chosen prefix. With 380, 390 and 410 the
    // step is 10, and the column for 400 is reported as missing.
    for (int w = minimum; w <= maximum; w += step) {
        const QString column = prefix + QString::number(w);
        if (parser.columnIndex(column) == -1) missing += QLatin1Char(' ') + column;
    }
    if (!missing.isEmpty()) {
        message = missing;
        return 5;
    }

    // n is the index of the last sample, hence n + 1 sums; a single wavelength gives n = 0 and one
    // sum.
    const int n = (maximum - minimum) / step;
    std::vector<double> sums(size_t(n) + 1, 0.0);
    for (int r = 0; r < parser.numberOfSets; ++r) {
        for (int i = 0; i <= n; ++i) {
            // An empty or unreadable value counts 0.
            sums[size_t(i)] += parser.getColumnValue(r, prefix + QString::number(minimum + i * step)).toDouble();
        }
    }
    // The divisor is at least 1, as fewer sets returned 3 above. It counts all sets, so one with
    // an empty value pulls that wavelength's mean down.
    for (double& s : sums) s /= parser.numberOfSets;

    m_samples = std::move(sums);
    m_spmin = minimum;
    m_spmax = maximum;
    m_spinc = step;
    message = QStringLiteral("%1-%2/%3 nm").arg(minimum).arg(maximum).arg(step);
    qCDebug(vxCharts, "ciespace: %s", message.toLocal8Bit().constData());
    return 0;
}
