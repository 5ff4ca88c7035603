// Our camera-profile reader against ExifTool (an independent TIFF/DNG reader) on the camera
// profiles that Debian's rawtherapee-data ships: matrices, calibration illuminants and profile
// name of every file must agree. Both are installed by scripts/install-deps.sh for this test.

#include "DcpProfile.h"
#include "qmrk_ColorProfileIF.h"
#include "vx_wait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <memory>

namespace {

const char* kRawTherapeeDcpDir = "/usr/share/rawtherapee/dcpprofiles";

// ExifTool's -n form of a matrix: nine numbers separated by blanks; empty when absent.
std::vector<double> numbers(const QJsonValue& v)
{
    std::vector<double> out;
    for (const QString& s : v.toString().split(' ', Qt::SkipEmptyParts))
        out.push_back(s.toDouble());
    return out;
}

void expectExiftoolMatrix(const QJsonObject& o, const char* key, const double m[3][3], const QString& file)
{
    const std::vector<double> ref = numbers(o.value(key));
    if (ref.empty()) {
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(m[i / 3][i % 3], 0.0) << qPrintable(file) << " " << key;
        return;
    }
    ASSERT_EQ(ref.size(), 9u) << qPrintable(file) << " " << key;
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m[i / 3][i % 3], ref[size_t(i)], 1e-9 + 1e-9 * std::fabs(ref[size_t(i)]))
            << qPrintable(file) << " " << key << " " << i;
}

} // namespace

TEST(DcpExiftool, RawTherapeeProfilesReadAsExifToolReadsThem)
{
    const QString exiftool = QStandardPaths::findExecutable("exiftool");
    const QStringList files = QDir(kRawTherapeeDcpDir).entryList({"*.dcp"}, QDir::Files, QDir::Name);
    if (exiftool.isEmpty() || files.isEmpty())
        GTEST_SKIP() << "exiftool or rawtherapee-data is not installed";

    QProcess p;
    p.setWorkingDirectory(kRawTherapeeDcpDir);
    p.start(exiftool, QStringList{"-j", "-n", "-ColorMatrix1", "-ColorMatrix2", "-ForwardMatrix1",
                                  "-ForwardMatrix2", "-CalibrationIlluminant1",
                                  "-CalibrationIlluminant2", "-ProfileName"} + files);
    ASSERT_TRUE(p.waitForFinished(kVxWaitMs));
    const QJsonArray all = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    ASSERT_EQ(all.size(), files.size());

    int dual = 0;
    for (const QJsonValue& v : all) {
        const QJsonObject o = v.toObject();
        const QString file = o.value("SourceFile").toString();
        QFile f(QString(kRawTherapeeDcpDir) + "/" + file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(file);
        qmrk_DcpData d;
        const qmrk_DcpReader::Report rep = qmrk_DcpReader::read(f.readAll(), d);
        ASSERT_EQ(rep.result, qmrk_DcpReader::eRead) << qPrintable(file);
        EXPECT_EQ(rep.skipped, 0) << qPrintable(file);
        expectExiftoolMatrix(o, "ColorMatrix1", d.colorMatrix1, file);
        expectExiftoolMatrix(o, "ColorMatrix2", d.colorMatrix2, file);
        expectExiftoolMatrix(o, "ForwardMatrix1", d.forwardMatrix1, file);
        expectExiftoolMatrix(o, "ForwardMatrix2", d.forwardMatrix2, file);
        EXPECT_EQ(d.lightSource1, o.value("CalibrationIlluminant1").toInt(0)) << qPrintable(file);
        EXPECT_EQ(d.lightSource2, o.value("CalibrationIlluminant2").toInt(0)) << qPrintable(file);
        EXPECT_EQ(d.profileName, o.value("ProfileName").toString()) << qPrintable(file);
        if (d.lightSource2 != 0)
            ++dual;
        // The same file through the profile factory: a camera profile named as ExifTool names it.
        std::unique_ptr<qmrk_ColorProfileIF> p(qmrk_ColorProfileIF::createProfile(f.fileName()));
        ASSERT_TRUE(p) << qPrintable(file);
        EXPECT_TRUE(p->isDCP());
        EXPECT_EQ(p->description(), o.value("ProfileName").toString()) << qPrintable(file);
        EXPECT_EQ(p->lightSource1(), d.lightSource1);
    }
    // The set holds single- and dual-illuminant profiles; both kinds were compared.
    EXPECT_GT(dual, 0);
    EXPECT_LT(dual, all.size());
}
