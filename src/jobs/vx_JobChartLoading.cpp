// Loading the current target's chart model from its reference and definition texts, with the
// repairs chart files from other sources need: quoted spreadsheet exports and patch lists in
// column order.

#include "vx_Job.h"

#include "ISO12642_Parser.h"
#include "Patch.h"
#include "vx_RunRecords.h"
#include "vx_targetInfo.h"

#include <QRegularExpression>
#include <QVector>

#include <algorithm>

namespace {

QStringList splitLines(const QString& text)
{
    static const QRegularExpression lineEnd(QStringLiteral("[\r\n]|\r\n"));
    return text.split(lineEnd, Qt::SkipEmptyParts);
}

QRegularExpression wildcard(const char* pattern)
{
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(QLatin1String(pattern)),
                              QRegularExpression::CaseInsensitiveOption);
}

// The lines of a CGATS text without comment lines, and where its data lines lie.
struct DataBlock
{
    QStringList lines;
    int first = -1;  // first data line
    int end = -1;    // the END_DATA line

    explicit DataBlock(const QString& text)
    {
        for (const QString& line : splitLines(text))
            if (!line.startsWith(QLatin1Char('#')))
                lines.append(line);
        static const QRegularExpression formatBegin = wildcard("*BEGIN_DATA_*");
        static const QRegularExpression dataBegin = wildcard("*BEGIN_DATA*");
        static const QRegularExpression dataEnd = wildcard("*END_DATA*");
        // BEGIN_DATA_FORMAT contains BEGIN_DATA: the data block begins after the last of those.
        int from = 0;
        for (int i = lines.size() - 1; i >= 0; --i)
            if (formatBegin.match(lines[i]).hasMatch()) {
                from = i + 1;
                break;
            }
        int begin = -1;
        for (int i = from; i < lines.size() && begin < 0; ++i)
            if (dataBegin.match(lines[i]).hasMatch())
                begin = i;
        if (begin < 0)
            return;
        for (int i = begin + 2; i < lines.size(); ++i)
            if (dataEnd.match(lines[i]).hasMatch()) {
                first = begin + 1;
                end = i;
                return;
            }
    }

    bool found() const { return first >= 0; }
    int count() const { return found() ? end - first : 0; }
    // The data lines replaced by reordered, joined into text.
    void writeBack(const QStringList& reordered, QString& text)
    {
        for (int i = 0; i < reordered.size(); ++i)
            lines[first + i] = reordered[i];
        text = lines.join(QLatin1Char('\n'));
    }
};

// A chart loader's code as loadTarget reports it: the loader's "rejected" (2) and "does not
// parse" (5) get numbers of their own per loader; other codes pass unchanged.
int loaderResult(int code, int rejected, int unparsed)
{
    return code == 2 ? rejected : code == 5 ? unparsed : code;
}

} // namespace

void vx_Job::cleanupCGATS(QString& text)
{
    // Only a spreadsheet puts a whole line in quotes; a valid CGATS line such as ORIGINATOR "X"
    // ends with a quote but does not begin with one, and stays as it is. A text without such a
    // line is left exactly as it came.
    auto isQuotedLine = [](const QString& line) {
        return line.size() >= 2 && line.startsWith(QLatin1Char('"')) && line.endsWith(QLatin1Char('"'));
    };
    QStringList lines = splitLines(text);
    if (std::none_of(lines.cbegin(), lines.cend(), isQuotedLine))
        return;
    for (QString& line : lines)
        if (isQuotedLine(line)) {
            line = line.mid(1, line.size() - 2);
            line.replace(QLatin1String("\"\""), QLatin1String("\""));
        }
    text = lines.join(QLatin1Char('\n'));
}

bool vx_Job::convertDefToTLC(const QString& order, QString& text) const
{
    const bool fromLeft = order == QLatin1String("TLR");
    if (!fromLeft && order != QLatin1String("TRR"))
        return false;
    const vx_targetInfo* info = currentTargetInfo();
    if (!info)
        return false;
    DataBlock block(text);
    const int rows = info->mRows, columns = info->mColumns, patches = info->mPatches;
    if (!block.found() || block.count() != patches || qint64(rows) * columns != patches || rows <= 0)
        return false;
    QStringList reordered;
    reordered.reserve(patches);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            reordered.append(block.lines[block.first + (fromLeft ? j : columns - 1 - j) * rows + i]);
    block.writeBack(reordered, text);
    return true;
}

bool vx_Job::convertRefToTLC(const QString& order, QString& text)
{
    if (order != QLatin1String("TLR"))
        return false;
    const vx_targetInfo* info = currentTargetInfo();
    // The layout comes from a job file: a table larger than any chart is refused.
    if (!info || info->mRows <= 0 || info->mColumns <= 0
        || qint64(info->mRows) * info->mColumns > ISO12642_Parser::kMaxSets)
        return false;
    const int rows = info->mRows, columns = info->mColumns;
    Target& chart = mChartTargets[mCurrentTarget];
    // Ignored patches ("I" in the chart definition) have no reference line.
    QVector<bool> listed(rows * columns, false);
    int count = 0;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            const PatchIF* patch = chart.patch(unsigned(c), unsigned(r));
            if (patch && patch->type() != PatchIF::PatchIgnored) {
                listed[r * columns + c] = true;
                ++count;
            }
        }
    DataBlock block(text);
    if (!block.found() || block.count() != count)
        return false;
    // Column order in, row order out.
    QVector<QString> cells(rows * columns);
    int next = block.first;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            if (listed[r * columns + c])
                cells[r * columns + c] = block.lines[next++];
    QStringList reordered;
    reordered.reserve(count);
    for (int cell = 0; cell < cells.size(); ++cell)
        if (listed[cell])
            reordered.append(cells[cell]);
    block.writeBack(reordered, text);
    return true;
}

int vx_Job::loadTarget(bool convertReference)
{
    // What went wrong is kept for the target until a load of it succeeds: a run asked for later
    // names the reference data instead of failing on the files it cannot write from them.
    const int result = loadTargetData(convertReference);
    if (result == 0)
        mReferenceFaults.remove(mCurrentTarget);
    else
        mReferenceFaults.insert(mCurrentTarget, result);
    return result;
}

int vx_Job::loadTargetData(bool convertReference)
{
    const vx_targetInfo* info = currentTargetInfo();
    Target& chart = mChartTargets[mCurrentTarget];
    QString ref;
    if (info)
        ref = info->mReferenceData.isEmpty() ? info->readRefData() : info->mReferenceData;
    cleanupCGATS(ref);
    if (!chart.refIsISO12642(ref))
        return 5;
    if (const int r = loaderResult(chart.loadReferenceFromISO12642(ref, 1), 3, 6))
        return r;

    QString def = info->mTargetDefinition;
    if (info->mFieldOrder == QLatin1String("TRR") || info->mFieldOrder == QLatin1String("TLR"))
        convertDefToTLC(info->mFieldOrder, def);
    if (const int r = loaderResult(chart.loadDefFromISO12642(def), 4, 7))
        return r;

    if (convertReference)
        convertRefToTLC(QStringLiteral("TLR"), ref);
    if (const int r = chart.loadReferenceFromISO12642(ref, 2))
        return r;

    // As loaded, the reference is the chart's; the job's profile type decides its lift until a
    // run or the quality view asks with the type it uses.
    matchReferenceToProfileType(expertSettingsForRun(*this).method);
    return 0;
}

void vx_Job::matchReferenceToProfileType(int method)
{
    for (Target& chart : mChartTargets)
        chart.setLightnessLifted(referenceLiftForRun(*this, method, chart.hasSpectralReference()) == ReferenceLift::Chart);
}

int vx_Job::unusableReferenceTarget() const
{
    for (int i = 0; i < mTargets.mTargetInfos.size(); ++i)
        if (mReferenceFaults.contains(i))
            return i;
    return -1;
}

QString vx_Job::referenceFaultText(int target) const
{
    const int code = mReferenceFaults.value(target, 0);
    const QString parsed = target >= 0 && target < mChartTargets.size()
                               ? const_cast<Target&>(mChartTargets[target]).parseError().section(QLatin1Char('\n'), 0, 0).trimmed()
                               : QString();
    switch (code) {
    case 0:
        return QString();
    case 5:
        return tr("they are not measurement data in CGATS form");
    case 4:
    case 7:
        return tr("the chart's definition that goes with them cannot be read");
    case 6:
        return parsed.isEmpty() ? tr("they cannot be read as CGATS text")
                                : tr("they cannot be read as CGATS text (%1)").arg(parsed);
    default:
        return tr("they hold no values of the chart's patches that can be used (Lab, XYZ or spectra)");
    }
}
