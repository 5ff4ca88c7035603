// Loading the current target's chart model from its reference and definition texts, with the
// repairs chart files from other sources need: quoted spreadsheet exports and patch lists in
// column order.

#include "vx_Job.h"

#include "CgatsWords.h"
#include "ISO12642_Parser.h"
#include "Patch.h"
#include "vx_RunRecords.h"
#include "vx_targetInfo.h"
#include "xmlhelper.h"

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

// The first data set of a CGATS text whose line holds another count of values than
// NUMBER_OF_FIELDS names (a value missing or one too many): its number (1 for the first set), its
// SAMPLE_LOC (else SAMPLE_ID, else first) value and its count. False when every line of the data
// holds its count.
struct ShortSet
{
    int set = 0;
    QString id;
    int count = 0;
    int fields = 0;
};

bool findShortSet(const QString& text, ShortSet& out)
{
    int fields = -1;
    bool inData = false, inFormat = false;
    QStringList names;
    int set = 0;
    // Words parted as the reader parts them: by spaces, tabs or both.
    for (const QString& raw : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList words = cgatsWords(line);
        if (inFormat) {
            if (line == QLatin1String("END_DATA_FORMAT"))
                inFormat = false;
            else
                names += words;
            continue;
        }
        if (!inData) {
            if (line == QLatin1String("BEGIN_DATA_FORMAT")) {
                inFormat = true;
            } else if (words.value(0) == QLatin1String("NUMBER_OF_FIELDS")) {
                bool ok = false;
                fields = words.value(1).toInt(&ok);
                if (!ok)
                    fields = -1;
            } else if (line == QLatin1String("BEGIN_DATA")) {
                inData = true;
            }
            continue;
        }
        if (line == QLatin1String("END_DATA"))
            break;
        ++set;
        const int named = std::max({0, int(names.indexOf(QStringLiteral("SAMPLE_LOC"))),
                                    names.contains(QStringLiteral("SAMPLE_LOC"))
                                        ? 0
                                        : int(names.indexOf(QStringLiteral("SAMPLE_ID")))});
        if (fields > 0 && words.size() != fields) {
            out = ShortSet{set, words.value(named), int(words.size()), fields};
            return true;
        }
    }
    return false;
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
    if (code == 0 || target < 0 || target >= mChartTargets.size())
        return QString();
    const vx_targetInfo* info = target < mTargets.mTargetInfos.size() ? mTargets.mTargetInfos[target] : nullptr;
    return faultText(code, mChartTargets[target],
                     info ? (info->mReferenceData.isEmpty() ? info->readRefData() : info->mReferenceData) : QString());
}

QString vx_Job::faultText(int code, const Target& chart, const QString& referenceText)
{
    const QString parsed = const_cast<Target&>(chart).parseError().section(QLatin1Char('\n'), 0, 0).trimmed();
    switch (code) {
    case 0:
        return QString();
    case 5:
        return tr("they are not measurement data in CGATS form");
    case 4:
    case 7:
        return tr("the chart's definition that goes with them cannot be read");
    case 6: {
        // A set with a value missing (or one too many) is named by its place in the data.
        ShortSet shortSet;
        if (findShortSet(referenceText, shortSet))
            return tr("the data set %1 ('%2') holds %3 values where NUMBER_OF_FIELDS names %4")
                .arg(shortSet.set)
                .arg(shortSet.id)
                .arg(shortSet.count)
                .arg(shortSet.fields);
        return parsed.isEmpty() ? tr("they cannot be read as CGATS text")
                                : tr("they cannot be read as CGATS text (%1)").arg(parsed);
    }
    case Target::kValueNotANumber: {
        const Target::ValueFault& fault = chart.valueFault();
        return fault.text.isEmpty()
                   ? tr("the data set %1 ('%2') holds no value for %3").arg(fault.set).arg(fault.sample, fault.column)
                   : tr("the data set %1 ('%2') holds '%3' for %4, which is no number a colour can have")
                         .arg(fault.set)
                         .arg(fault.sample, fault.text, fault.column);
    }
    case 9:
        return tr("they hold %1 data sets where the chart's definition has %2 patches")
            .arg(chart.referenceLines())
            .arg(chart.definitionLines());
    default:
        return tr("they hold no values of the chart's patches that can be used (Lab, XYZ or spectra)");
    }
}

QString vx_Job::referenceFileFault(const vx_targetInfo& target, const QString& path)
{
    QByteArray bytes;
    QString message;
    if (!vx_readJobModelFile(path, bytes, &message))
        return tr("it cannot be read (%1)").arg(message);
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    QString ref = QString::fromUtf8(bytes);
    cleanupCGATS(ref);
    // The file is loaded with the target's chart as a job loads it, into a chart of its own; a
    // target without a readable definition has its file checked for colour columns alone.
    Target chart;
    chart.rows(target.mRows);
    chart.columns(target.mColumns);
    int code = chart.refIsISO12642(ref) ? loaderResult(chart.loadReferenceFromISO12642(ref, 1), 3, 6) : 5;
    if (code == 0) {
        // A file of no colour values is told so before any count of its sets.
        Target bare;
        if (const int colours = bare.loadReferenceFromISO12642(ref, 2))
            return faultText(colours, bare, ref);
        code = loaderResult(chart.loadDefFromISO12642(target.mTargetDefinition), 4, 7);
        if (code == 4 || code == 7) {
            chart = Target();
            code = 0;
        }
    }
    if (code == 0)
        code = chart.loadReferenceFromISO12642(ref, 2);
    return faultText(code, chart, ref);
}
