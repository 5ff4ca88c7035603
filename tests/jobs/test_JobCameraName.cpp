// Camera names: the normalising table in both variants, the Hasselblad sizes, the Leaf families,
// the characters a file name cannot hold, and names a file system would hide.
#include <gtest/gtest.h>

#include "vx_Job.h"
#include "vx_FileName.h"

namespace {

struct NameCase
{
    const char* make;
    const char* model;
    QSize size;
    const char* dcpName;
    const char* iccName;
};

} // namespace

TEST(CameraName, TableRowsInBothVariants)
{
    const QSize any(4000, 3000);
    const NameCase cases[] = {
        {"Canon", "Canon EOS 5D Mark III", any, "Canon EOS 5D Mark III", "Canon EOS 5D Mk3"},
        {"Canon", "Canon EOS-1D Mark IV", any, "Canon EOS-1D Mark IV", "CanonEOS1D Mk4"},
        {"Canon", "Canon PowerShot G1 X Mark II", any, "Canon PowerShot G1 X Mark II", "Canon G1 X mkII"},
        {"NIKON CORPORATION", "NIKON D800", any, "Nikon D800", "Nikon D800"},
        {"SONY", "ILCE-7RM2", any, "Sony ILCE-7RM2", "Sony A7RM2"},
        {"Hasselblad", "Hasselblad H4D", QSize(6132, 8176), "Hasselblad H4D-50", "Hasselblad H4D-50"},
        {"Hasselblad", "Hasselblad H4D", QSize(6708, 8956), "Hasselblad H4D-60", "Hasselblad H4D-60"},
        {"", "X/Y", any, "X_Y", "X_Y"},
        {"Canon", "CANON EOS", any, "Canon CANON EOS", "Canon CANON EOS"},
        // Beyond the table's examples: the other rows of the normalising table.
        {"Hasselblad", "H5D", QSize(6500, 9000), "Hasselblad H5D-60", "Hasselblad H5D-60"},
        {"Hasselblad", "H5D", QSize(9000, 6499), "Hasselblad H5D-50", "Hasselblad H5D-50"},
        {"Leaf", "AFi-II 7 back 2", any, "Leaf AFi-II 7", "Leaf AFi-II 7"},
        {"Leaf", "Aptus-II 10R-x", any, "Leaf Aptus-II 10R", "Leaf Aptus-II 10R"},
        {"Leica Camera AG", "LEICA M (Typ 240)", any, "Leica M240", "Leica M240"},
        {"Sinar", "eShutter/ Sinarback eVolution", any, "Sinarback eVolution", "Sinarback eVolution"},
        {"SONY", "NEX-7", any, "Sony NEX-7", "Sony NEX7"},
        {"SONY", "ILCA-77M2", any, "Sony ILCA-77M2", "Sony A77M2"},
        {"Fujifilm", "X100S", any, "Fujifilm FinePix X100S", "Fujifilm FinePix X100S"},
        {"Canon", "EOS 5D Mark II", any, "Canon EOS 5D Mark II", "Canon EOS 5D Mk2"},
        {"Canon", "EOS-1Ds Mark III", any, "Canon EOS-1Ds Mark III", "CanonEOS1Ds MKIII"},
        {"Canon", "PowerShot G5 X Mark III", any, "Canon PowerShot G5 X Mark III", "Canon G5 X mkIII"},
        {"Phase One", "IQ3 100MP", any, "Phase One IQ3 100MP", "Phase One IQ3 100MP"},
        {"A:B", "C*D?E\"F<G>H|I\\J", any, "A_B C_D_E_F_G_H_I_J", "A_B C_D_E_F_G_H_I_J"},
        {"", "", any, "", ""},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(std::string(c.make) + " / " + c.model);
        EXPECT_EQ(vx_Job::cameraName(c.make, c.model, c.size, true), QString(c.dcpName));
        EXPECT_EQ(vx_Job::cameraName(c.make, c.model, c.size, false), QString(c.iccName));
    }
}

TEST(CameraName, NamesAFileSystemWouldMisreadBecomeSafe)
{
    const QSize any(100, 100);
    struct Case
    {
        QString make, model, want;
    } cases[] = {
        {"", QString("EOS") + QChar(0x01) + "5D", "EOS_5D"},
        {"Cam", QString("M") + QChar('\n') + "1", "Cam M_1"},
        {"", ".hidden", "_hidden"},
        {".", "..", "_."},
        {"", "../../etc", "_._.._etc"},
    };
    for (const Case& c : cases) {
        for (bool dcp : {true, false}) {
            const QString name = vx_Job::cameraName(c.make, c.model, any, dcp);
            EXPECT_EQ(name, c.want) << c.model.toStdString();
            EXPECT_TRUE(vx_isSafeFileName(name)) << name.toStdString();
        }
    }
}

// The safe-name step cut one character at a time and encoded the whole name again each time: a
// make of 900,000 characters took half a minute. Whatever the length, the name fits a file name.
TEST(CameraName, AnyLengthIsCutToAFileNameInLinearTime)
{
    const QSize any(100, 100);
    const QString pair = QString::fromUtf8("\xF0\x9F\x8E\xA8");  // two code units, four bytes
    struct Case
    {
        const char* what;
        QString make, model;
        QString want;
    } cases[] = {
        {"900,000 ASCII", QString(900000, 'M'), "X", QString(cMaxFileNameBytes, 'M')},
        {"long model", "", QString(500000, 'x'), QString(cMaxFileNameBytes, 'x')},
        {"pairs", "", pair.repeated(300000), pair.repeated(cMaxFileNameBytes / 4)},
        {"two-byte characters", "", QString(400000, QChar(0xE9)), QString(cMaxFileNameBytes / 2, QChar(0xE9))},
    };
    for (const Case& c : cases) {
        const QString name = vx_Job::cameraName(c.make, c.model, any, true);
        EXPECT_EQ(name, c.want) << c.what;
        EXPECT_TRUE(vx_isSafeFileName(name)) << c.what;
    }
    // A suffix takes its room first; a pair is never cut in half.
    EXPECT_EQ(vx_safeFileName(QString(1000, 'a'), ".xml"), QString(cMaxFileNameBytes - 4, 'a'));
    EXPECT_EQ(vx_safeFileName("a" + pair.repeated(1000), ".xml"), "a" + pair.repeated((cMaxFileNameBytes - 5) / 4));
}

TEST(CameraName, OfAJobWithoutChartImageIsEmpty)
{
    vx_Job job("", "");
    EXPECT_TRUE(job.cameraName().isEmpty());
    EXPECT_TRUE(job.cameraUniqueName().isEmpty());
}
