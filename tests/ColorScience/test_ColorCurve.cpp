// Colour curves and their XML curve files: channel naming, the byte layout of a film curve,
// damaged tables, round trips of every channel naming, and saving that never loses the old file.

#include "qmrk_ColorCurve.h"
#include "qmrk_XmlFile.h"
#include "vx_test_env.h"
#include "vx_wait.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The ASSERT macros return from this helper alone, so a failed write marks the test as failed but
// the caller goes on. The file is closed and flushed when f leaves scope, which lets the caller
// load the path straight after the call.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// xmllint (libxml2) as an independent judge of well-formedness.
void expectWellFormed(const QString& path)
{
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // The skip leaves this helper and not the calling test, so the checks after the call still run
    // on machines without the tool.
    if (xmllint.isEmpty())
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    QProcess p;
    p.start(xmllint, {QStringLiteral("--noout"), path});
    // The exit code means something only once the process has ended. A timeout or a failed start
    // returns false here, and p is then destroyed on the way out.
    ASSERT_TRUE(p.waitForFinished(kVxWaitMs));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// The type comes first because it decides which channels exist; the ranges and points then go into
// channel 0. The ranges are passed as xMin, xMax, yMin, yMax. The middle point lies off the
// diagonal, so x and y cannot be swapped unnoticed.
qmrk_ColorCurve filmCurve()
{
    qmrk_ColorCurve c;
    c.setType(QStringLiteral("n"));
    c.setRanges(0, 1, 0, 1, 0);
    c.addPoint(0, 0, 0);
    c.addPoint(0.5, 0.4, 0);
    c.addPoint(1, 1, 0);
    return c;
}

} // namespace

TEST(ColorCurve, ChannelCountsAndNamesOfTypes)
{
    struct Case
    {
        const char* type;
        int channels;
        const char* lastName;
    };
    // Each row gives a type, its channel count and the name of its last channel. Multi-channel
    // names count from zero, so multiChannel4 ends with "3", and the prefix matches in either
    // case. A suffix that is missing, not a number, negative or too large gives no channels.
    const Case cases[] = {
        {"rgb", 3, "b"},           {"n", 1, "n"},
        {"multiChannel4", 4, "3"}, {"MULTICHANNEL2", 2, "1"},
        {"", 0, ""},               {"multiChannel", 0, ""},
        {"multiChannelx", 0, ""},  {"multiChannel-3", 0, ""},
        // Counts from files are bounded: no type may make millions of channel records.
        {"multiChannel999999999", 0, ""},
    };
    for (const Case& c : cases) {
        const QString type = QString::fromLatin1(c.type);
        EXPECT_EQ(qmrk_ColorCurve::channels(type), c.channels) << c.type;
        // For the types without channels the index is -1, so these rows also require an empty name
        // for an index out of range.
        EXPECT_EQ(qmrk_ColorCurve::channelName(type, c.channels - 1), QString::fromLatin1(c.lastName))
            << c.type;
        // A new curve starts as rgb with three channels, so the rows expecting 0 also show that
        // setType drops the channels it had.
        qmrk_ColorCurve curve;
        curve.setType(type);
        EXPECT_EQ(curve.channels(), c.channels) << c.type;
    }
    // A plain type has one channel per letter. One letter above the limit gives 0 channels, not a
    // count cut down to the limit.
    EXPECT_EQ(qmrk_ColorCurve::channels(QString(qmrk_ColorCurve::kMaxChannels + 1, QLatin1Char('c'))), 0);
    EXPECT_EQ(qmrk_ColorCurve().type(), QStringLiteral("rgb"));
    EXPECT_EQ(qmrk_ColorCurve().channels(), 3);
}

TEST(ColorCurve, EditingTransposeAndConversions)
{
    qmrk_ColorCurve c;
    c.addPoint(0, 0, 0);
    c.addPoint(0.3, 0.5, 0);
    c.addPoint(1, 1, 0);
    c.addPoint(0.5, 0.5, 7); // out of range: ignored
    EXPECT_EQ(c.size(0), 3);
    EXPECT_EQ(c.size(7), 0);
    EXPECT_TRUE(c.isEmpty(7));
    EXPECT_TRUE(c.isEmpty(1));
    // Without an argument the question covers the whole curve: points in channel 0 are enough for
    // false, although channels 1 and 2 are empty. Those empty channels do not spoil the monotonic
    // check below either.
    EXPECT_FALSE(c.isEmpty());
    EXPECT_TRUE(c.isMonotonicallyInc());
    // The two ranges differ so that transpose must swap them along with the points: yMax 2 becomes
    // xMax 2, and (0.3, 0.5) becomes (0.5, 0.3). The points are keyed by x, so two equal y values
    // could not both become keys.
    c.setRanges(0, 1, 0, 2, 0);
    c.transpose(0);
    const QMap<double, double> expected{{0, 0}, {0.5, 0.3}, {1, 1}};
    EXPECT_EQ(c.channel(0)->points, expected);
    EXPECT_EQ(c.channel(0)->yMax, 1.0);
    EXPECT_EQ(c.channel(0)->xMax, 2.0);

    qmrk_ColorCurve f = filmCurve();
    // The Bezier table is in percent: the point (0.5, 0.4) turns into (50, 40). The spline below
    // keeps the curve's own units.
    const qmrk_BezierLut lut = f.toBezierLut(0);
    ASSERT_EQ(lut.size(), 3);
    EXPECT_EQ(lut.x(1), 50.0);
    EXPECT_EQ(lut.y(1), 40.0);
    EXPECT_EQ(lut.x(2), 100.0);
    EXPECT_TRUE(f.toBezierLut(5).isEmpty());
    const qmrk_Spline1 spline = f.toSpline1(0);
    EXPECT_EQ(spline.size(), 3);
    // 0.5 is one of the spline's own points, so the stored y must come back.
    EXPECT_DOUBLE_EQ(spline.apply(0.5, 1.0), 0.4);
    EXPECT_TRUE(f.toSpline1(-1).isEmpty());

    // At x 0.7 the curve falls from 0.4 to 0.2, which breaks the rise. Removal finds the point by
    // its x key, so the same literal must be passed.
    f.addPoint(0.7, 0.2, 0);
    EXPECT_FALSE(f.isMonotonicallyInc(0));
    f.removePoint(0.7, 0);
    // Setting the type the curve already has keeps its three points; changing to another type
    // below starts with empty channels.
    f.setType(QStringLiteral("n"));
    EXPECT_EQ(f.size(0), 3);
    f.setType(QStringLiteral("rgb"));
    EXPECT_EQ(f.channels(), 3);
    EXPECT_TRUE(f.isEmpty());
    // A cleared curve has no type and no channels, unlike a new one, which starts as rgb.
    f.clear();
    EXPECT_EQ(f.channels(), 0);
    EXPECT_TRUE(f.type().isEmpty());
}

TEST(ColorCurve, FilmCurveFileIsByteExactAndWellFormed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("film.xml"));
    ASSERT_TRUE(filmCurve().save(path));
    // Point lines: 12 blanks, x left-aligned in 25 characters, a blank, y; then 8 blanks so the
    // closing tag sits under the opening one. Keys in ascending order, four blanks per level.
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<qmrk_ColorCurve>\n"
        "    <curveType>n</curveType>\n"
        "    <nCurve>\n"
        "        <curveMode>table</curveMode>\n"
        "        <table>\n"
        "            0                         0\n"
        "            0.5                       0.4\n"
        "            1                         1\n"
        "        </table>\n"
        "        <tableParameters>\n"
        "            <numTablePoints>3</numTablePoints>\n"
        "            <xMax>1</xMax>\n"
        "            <xMin>0</xMin>\n"
        "            <yMax>1</yMax>\n"
        "            <yMin>0</yMin>\n"
        "        </tableParameters>\n"
        "    </nCurve>\n"
        "</qmrk_ColorCurve>\n";
    // In the point lines "0.5" fills 3 of the 25 characters, so 22 blanks of padding and the
    // separating one put 23 blanks before "0.4". Comparing as std::string lets a failure print
    // readable text.
    EXPECT_EQ(vxReadFile(path).toStdString(), expected.toStdString());
    expectWellFormed(path);

    qmrk_ColorCurve back(path);
    EXPECT_EQ(back.type(), QStringLiteral("n"));
    // This has to stop the test on a mismatch, since the pointer to channel 0 is dereferenced
    // next.
    ASSERT_EQ(back.channels(), 1);
    const qmrk_ColorCurve::tableT* t = back.channel(0);
    EXPECT_EQ(t->points, filmCurve().channel(0)->points);
    EXPECT_EQ(t->xMax, 1.0);
    EXPECT_EQ(t->yMax, 1.0);
}

TEST(ColorCurve, PointTextKeepsFifteenDigits)
{
    // Fifteen significant digits turn 123456.789012345678 into 123456.789012346, rounded up at the
    // end. The x text has 17 characters, so 8 blanks of padding and the separator follow it.
    const QString text = qmrk_ColorCurve::pointText({{1.0 / 3.0, 123456.789012345678}});
    EXPECT_EQ(text, QStringLiteral("\n            0.333333333333333         123456.789012346\n        "));
    // A long x is not cut to the field.
    EXPECT_EQ(qmrk_ColorCurve::pointText({{-1.23456789012345e-300, 2}}),
              QStringLiteral("\n            -1.23456789012345e-300    2\n        "));
}

TEST(ColorCurve, DamagedTablesEmptyTheirChannel)
{
    QTemporaryDir dir;
    struct Case
    {
        const char* name;
        const char* numTablePoints;
        const char* lines;
        int points;
    };
    // A line counts when it holds exactly two finite numbers; other lines are passed over. The
    // points left must match the declared count, or the channel is emptied. In
    // threeNumbersSkipped, three lines lose one and the remaining 2 match the declared 2, while
    // declaresFour finds 3 against 4 and keeps none.
    const Case cases[] = {
        {"exact", "3", "0 0\n0.5 0.4\n1 1", 3},
        {"declaresFour", "4", "0 0\n0.5 0.4\n1 1", 0},
        {"threeNumbersSkipped", "2", "0 0\n0.5 0.4 7\n1 1", 2},
        {"oneNumberSkipped", "2", "0 0\n0.5\n1 1", 2},
        {"tabsAndBlanks", "2", "  0\t\t0  \n1 1", 2},
        {"notANumber", "2", "0 0\nnan 0.5\n0.5 inf\n1 1", 2},
        {"missingCount", "", "0 0\n1 1", 0},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".xml"));
        // The text is put together by hand because a saved curve would carry a matching count. The
        // unreadable yMin must be taken as 0.
        QByteArray doc = "<?xml version=\"1.0\"?><qmrk_ColorCurve><curveType>n</curveType><nCurve>"
                         "<curveMode>table</curveMode><table>\n";
        doc += c.lines;
        doc += "\n</table><tableParameters><xMin>0</xMin><xMax>1</xMax><yMin>bad</yMin>";
        // An empty string in the row leaves the count element out altogether, which is not the
        // same as declaring 0.
        if (*c.numTablePoints)
            doc += QByteArray("<numTablePoints>") + c.numTablePoints + "</numTablePoints>";
        doc += "</tableParameters></nCurve></qmrk_ColorCurve>";
        writeAll(path, doc);
        qmrk_ColorCurve curve;
        // The result tells whether the file could be read, not whether its table was usable: rows
        // with an emptied channel return true too.
        EXPECT_TRUE(curve.load(path)) << c.name;
        ASSERT_EQ(curve.channels(), 1) << c.name;
        EXPECT_EQ(curve.size(0), c.points) << c.name;
        // Emptying a channel resets its ranges as well, so xMax is 0 there although the file says
        // 1.
        EXPECT_EQ(curve.channel(0)->xMax, c.points ? 1.0 : 0.0) << c.name;
        EXPECT_EQ(curve.channel(0)->yMin, 0.0) << c.name;
    }
}

TEST(ColorCurve, UnreadableFilesGiveAnEmptyCurve)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.xml"));
    writeAll(broken, "<qmrk_ColorCurve><curveType>n</curveType><nCurve>");
    const QString noType = dir.filePath(QStringLiteral("notype.xml"));
    writeAll(noType, "<qmrk_ColorCurve><nCurve><curveMode>table</curveMode></nCurve></qmrk_ColorCurve>");
    const QString noMode = dir.filePath(QStringLiteral("nomode.xml"));
    writeAll(noMode, "<qmrk_ColorCurve><curveType>n</curveType><nCurve><table>0 0\n1 1</table>"
                     "<tableParameters><numTablePoints>2</numTablePoints></tableParameters>"
                     "</nCurve></qmrk_ColorCurve>");
    // One object takes every file in turn. It starts as rgb, so the first failed load must already
    // have cleared it.
    qmrk_ColorCurve c;
    EXPECT_FALSE(c.load(dir.filePath(QStringLiteral("missing.xml"))));
    EXPECT_EQ(c.channels(), 0);
    EXPECT_TRUE(c.isEmpty(0));
    EXPECT_FALSE(c.load(broken));
    EXPECT_EQ(c.channels(), 0);
    // Well-formed XML without a curve type loads successfully, but no channel can be made from it.
    EXPECT_TRUE(c.load(noType));
    EXPECT_EQ(c.channels(), 0);
    // Here the type creates the channel, but its table is not taken without a curveMode, even
    // though the points and their count agree.
    EXPECT_TRUE(c.load(noMode));
    ASSERT_EQ(c.channels(), 1);
    EXPECT_TRUE(c.isEmpty(0));
}

TEST(ColorCurve, DeeplyNestedFileGivesAnEmptyCurve)
{
    // A film-curve file of the templates' folder nested 20,000 levels deep: refused as
    // unreadable, as a broken one is.
    QTemporaryDir dir;
    const QString deep = dir.filePath(QStringLiteral("deep.xml"));
    writeAll(deep, "<qmrk_ColorCurve><curveType>n</curveType>" + QByteArray("<nCurve>").repeated(20000));
    qmrk_ColorCurve c;
    EXPECT_FALSE(c.load(deep));
    EXPECT_EQ(c.channels(), 0);
    // The first text also lacked its closing tags. This one is well formed, so the depth alone
    // must lead to the refusal.
    writeAll(deep, "<qmrk_ColorCurve><curveType>n</curveType>" + QByteArray("<nCurve>").repeated(20000)
                       + QByteArray("</nCurve>").repeated(20000) + "</qmrk_ColorCurve>");
    EXPECT_FALSE(c.load(deep));
    EXPECT_EQ(c.channels(), 0);
}

TEST(ColorCurve, EveryChannelNamingRoundTrips)
{
    QTemporaryDir dir;
    // Multi-channel groups ("0Curve" ...) begin with a digit, and "a:b" holds a name character
    // that XML reserves for namespaces: both must be written so that they read back.
    for (const char* type : {"multiChannel3", "rgb", "cmyk", "a:b", "x<y"}) {
        qmrk_ColorCurve c;
        c.setType(QString::fromLatin1(type));
        const int n = c.channels();
        // The odd channels stay empty, so the trip also has to bring back channels without points.
        // Ranges and first y depend on i, so channels that changed places would be noticed:
        // channel 2 has xMax 3 and starts at y 0.02.
        for (int i = 0; i < n; i += 2) {
            c.setRanges(0, 1 + i, -0.5, 2, i);
            c.addPoint(0, 0.01 * i, i);
            c.addPoint(0.25, 0.3, i);
            // The file keeps 15 significant digits.
            c.addPoint(0.333333333333333, 0.100000000001, i);
            // This point lies below xMin and above yMax, so values outside the declared ranges
            // make the trip too. It is added late but sorts first by x.
            c.addPoint(-1.5e-7, 123456.789, i);
            c.addPoint(1, 1, i);
        }
        // Types with equal channel counts share a file name: multiChannel3 and rgb both use
        // c3.xml, so the later save must replace the earlier one.
        const QString path = dir.filePath(QStringLiteral("c%1.xml").arg(n));
        ASSERT_TRUE(c.save(path)) << type;
        expectWellFormed(path);
        qmrk_ColorCurve back(path);
        EXPECT_EQ(back.type(), c.type()) << type;
        ASSERT_EQ(back.channels(), n) << type;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(back.channel(i)->points, c.channel(i)->points) << type << " channel " << i;
            EXPECT_EQ(back.channel(i)->xMax, c.channel(i)->xMax) << type;
            EXPECT_EQ(back.channel(i)->yMin, c.channel(i)->yMin) << type;
        }
    }
}

TEST(ColorCurve, SavingReplacesTheWholeFileOrNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("curve.xml"));
    qmrk_ColorCurve rgb;
    rgb.addPoint(0, 0, 1);
    rgb.addPoint(1, 1, 1);
    ASSERT_TRUE(rgb.save(path));
    EXPECT_TRUE(vxReadFile(path).contains("<gCurve>"));
    // A new save keeps nothing of the old curve.
    ASSERT_TRUE(filmCurve().save(path));
    const QByteArray film = vxReadFile(path);
    EXPECT_FALSE(film.contains("gCurve"));
    EXPECT_EQ(qmrk_ColorCurve(path).type(), QStringLiteral("n"));

    // A curve that cannot be written as XML (a control character in its type) is refused, and
    // the old file stays as it was.
    qmrk_ColorCurve bad;
    // XML 1.0 has no way to write this character, not even as a numeric reference, so escaping
    // cannot help.
    bad.setType(QStringLiteral("n\x01"));
    bad.addPoint(0, 0, 0);
    EXPECT_FALSE(bad.save(path));
    EXPECT_EQ(vxReadFile(path), film);
    // A folder that cannot exist (a file bears its name).
    EXPECT_FALSE(filmCurve().save(path + QStringLiteral("/curve.xml")));
    EXPECT_EQ(vxReadFile(path), film);
    // A damaged old file is replaced.
    writeAll(path, "<qmrk_ColorCurve><curveT");
    ASSERT_TRUE(filmCurve().save(path));
    // The same curve must give the same bytes again, whatever stood in the file before.
    EXPECT_EQ(vxReadFile(path), film);
}
