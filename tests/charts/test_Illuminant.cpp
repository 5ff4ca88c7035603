// Custom illuminant files: every result code from a fixture that shows it, the published CIE D65
// table, the column prefixes, descending columns, and copies.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <memory>

#include "CgatsTestSupport.h"
#include "Illuminant.h"
#include "vx_test_env.h"

namespace {

QString fixture(const char* name) { return QString(VX_TEST_DATA_DIR "/") + name; }

// Returns the object even when loading fails, so a caller can check both the code and the state a
// failed load leaves behind. result and message are written through the references.
std::unique_ptr<IlluminantIF> load(const QString& path, int& result, QString& message)
{
    std::unique_ptr<IlluminantIF> ill(IlluminantIF::create());
    result = ill->loadFromFile(path, message);
    return ill;
}

// A copy of a fixture with its "R_" column prefix replaced.
QString withPrefix(const char* name, const QString& prefix)
{
    QFile in(fixture(name));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray text = in.readAll();
    // Replaces every "R_" in the text, wherever it stands, so the fixture must not use these two
    // characters for anything but column names. With the prefix "R_" the copy equals the fixture.
    text.replace("R_", prefix.toLatin1());
    // The prefix is part of the file name, so copies made for different prefixes do not overwrite
    // each other. QFile creates no directories: tmp must already exist in the sandbox.
    const QString path = QString::fromStdString(vxTestSandbox()) + "/tmp/" + prefix + name;
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    // The destructor of out flushes and closes the file on return, so the caller can load the
    // complete copy at once.
    return path;
}

} // namespace

TEST(Illuminant, ResultCodes)
{
    const struct
    {
        QString path;
        int result;
        QString message; // expected message; null: left unchanged
    } cases[] = {
        {fixture("no_such_illuminant.txt"), 1, QString()},
        {fixture("illuminant_count_mismatch.txt"), 2, "illegal number of data sets\n"},
        {fixture("illuminant_no_sets.txt"), 3, QString()},
        {fixture("illuminant_lab_only.txt"), 4, QString()},
        {fixture("illuminant_missing_550.txt"), 5, " R_550"},
        {fixture("illuminant_R_380_730_10.txt"), 0, "380-730/10 nm"},
    };
    for (const auto& c : cases) {
        // Both start values differ from every expected outcome: -1 is no code in the table, and
        // "unchanged" shows whether the load wrote to the message at all.
        int result = -1;
        QString message = "unchanged";
        auto ill = load(c.path, result, message);
        EXPECT_EQ(result, c.result) << c.path.toStdString();
        // isNull() is true for a default QString() but not for an empty literal, so a null entry
        // can stand for "message not touched".
        EXPECT_EQ(message, c.message.isNull() ? QString("unchanged") : c.message) << c.path.toStdString();
        // A failed load into a new object leaves it without a spectrum: range and step are zero
        // and band() answers 0.0.
        if (result != 0) {
            EXPECT_EQ(ill->spmin(), 0);
            EXPECT_EQ(ill->spinc(), 0);
            EXPECT_EQ(ill->band(0), 0.0);
        }
    }
}

TEST(Illuminant, MeanOfSetsForEveryPrefix)
{
    for (const QString& prefix : {QString("R_"), QString("nm"), QString("SPECTRAL_")}) {
        int result = -1;
        QString message;
        auto ill = load(withPrefix("illuminant_R_380_730_10.txt", prefix), result, message);
        ASSERT_EQ(result, 0) << prefix.toStdString() << ": " << message.toStdString();
        EXPECT_EQ(message, "380-730/10 nm");
        int first = 0, last = 0, step = 0;
        ill->getIlluminantSpectrum(first, last, step);
        EXPECT_EQ(first, 380);
        EXPECT_EQ(last, 730);
        EXPECT_EQ(step, 10);
        // Set 1 holds 100 + i, set 2 holds 102 + i: the mean is 101 + i, for all 36 samples.
        for (int i = 0; i < 36; ++i) EXPECT_DOUBLE_EQ(ill->band(i), 101.0 + i) << i;
        // 380 to 730 in steps of 10 gives (730 - 380) / 10 + 1 = 36 samples, indices 0 to 35. One
        // past either end reads as 0.0.
        EXPECT_EQ(ill->band(36), 0.0);
        EXPECT_EQ(ill->band(-1), 0.0);
    }
}

TEST(Illuminant, PublishedD65)
{
    int result = -1;
    QString message;
    auto ill = load(fixture("illuminant_cie_d65_300_830_5.txt"), result, message);
    ASSERT_EQ(result, 0) << message.toStdString();
    EXPECT_EQ(message, "300-830/5 nm");
    // CIE 15:2004 Table T.1: D65 is normalised to 100 at 560 nm.
    EXPECT_DOUBLE_EQ(ill->band((560 - 300) / 5), 100.0);
    EXPECT_DOUBLE_EQ(ill->band((380 - 300) / 5), 49.9755);
    EXPECT_DOUBLE_EQ(ill->band(0), 0.0341);
    EXPECT_DOUBLE_EQ(ill->band((830 - 300) / 5), 60.3125);

    // Independently: colord's copy of the same CIE table, on a 0..1 scale.
    QFile colord("/usr/share/colord/illuminant/CIE-D65.sp");
    // GTEST_SKIP leaves the test here, so the checks against the published values above run even
    // where colord is missing.
    if (!colord.open(QIODevice::ReadOnly)) GTEST_SKIP() << "colord reference data not installed";
    const QByteArray text = colord.readAll();
    // 11 is the length of "BEGIN_DATA\n", which puts begin on the first character of the values.
    const int begin = text.indexOf("BEGIN_DATA\n") + 11;
    // simplified() turns line breaks and repeated blanks into single spaces; without it split(' ')
    // would return empty or joined entries and the count below would be wrong.
    const QList<QByteArray> values = text.mid(begin, text.indexOf("END_DATA", begin) - begin).simplified().split(' ');
    ASSERT_EQ(values.size(), 107);
    for (int i = 0; i < values.size(); ++i) EXPECT_NEAR(ill->band(i), values[i].toDouble() * 100.0, 1e-9) << 300 + 5 * i;
}

TEST(Illuminant, DescendingColumnsAndNonNumericSuffix)
{
    // Columns nmAVG, nm730, nm720 ... nm380: the wavelengths are sorted; nmAVG is no wavelength.
    int result = -1;
    QString message;
    auto ill = load(fixture("illuminant_descending_nm.txt"), result, message);
    ASSERT_EQ(result, 0) << message.toStdString();
    EXPECT_EQ(message, "380-730/10 nm");
    // The fixture's values are a tenth of the wavelength, so index 0 must hold 38.0 for 380 nm
    // although that column comes last in the file.
    EXPECT_DOUBLE_EQ(ill->band(0), 38.0);
    EXPECT_DOUBLE_EQ(ill->band(35), 73.0);
}

TEST(Illuminant, FailedLoadKeepsSpectrumAndCopiesAreIndependent)
{
    int result = -1;
    QString message;
    auto ill = load(fixture("illuminant_R_380_730_10.txt"), result, message);
    ASSERT_EQ(result, 0);
    ill->setName("lamp");
    // The second load goes into an object that already holds a spectrum. It fails with 5, and the
    // earlier range and samples must survive: band(1) is still 101 + 1 = 102.
    EXPECT_EQ(ill->loadFromFile(fixture("illuminant_missing_550.txt"), message), 5);
    EXPECT_EQ(ill->spmin(), 380);
    EXPECT_DOUBLE_EQ(ill->band(1), 102.0);

    std::unique_ptr<IlluminantIF> copy(IlluminantIF::create(*ill));
    EXPECT_EQ(copy->name(), "lamp");
    EXPECT_EQ(copy->spmax(), 730);
    EXPECT_DOUBLE_EQ(copy->band(35), 136.0);
    // Reloading the source with a table that starts at 300 nm would show up in the copy if the two
    // shared their samples.
    ASSERT_EQ(ill->loadFromFile(fixture("illuminant_cie_d65_300_830_5.txt"), message), 0);
    EXPECT_EQ(copy->spmin(), 380); // the copy keeps its own samples
    EXPECT_DOUBLE_EQ(copy->band(0), 101.0);

    // Copying an object that was never loaded must work too, and gives zero range, zero samples
    // and a null name.
    std::unique_ptr<IlluminantIF> empty(IlluminantIF::create());
    std::unique_ptr<IlluminantIF> emptyCopy(IlluminantIF::create(*empty));
    EXPECT_EQ(emptyCopy->spmin(), 0);
    EXPECT_EQ(emptyCopy->band(0), 0.0);
    EXPECT_TRUE(emptyCopy->name().isNull());
}
