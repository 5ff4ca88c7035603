// The patch-grid restore file against the chart pixmap it was written for. QPixmap needs a GUI
// application, so these cases are a program of their own (the rest of the chart tests run
// without one, also under AddressSanitizer's leak check, which Qt's platform plugins fail).
#include <gtest/gtest.h>

#include "PatchGrid.h"
#include "vx_test_env.h"

#include <QFile>
#include <QPixmap>
#include <QSize>

namespace {

QString sandboxPath(const char* name) { return QString::fromStdString(vxTestSandbox()) + QLatin1Char('/') + name; }

TEST(PatchGrid, RestoreFileRoundTrip)
{
    PatchGrid g;
    g.setImageSize(QSize(640, 480));
    g.setTargetSize(4, 6);
    g.setCorners(QPoint(10, 12), QPoint(630, 14), QPoint(9, 470), QPoint(628, 468));
    g.setStateTwo();
    g.setPos(8, QPoint(321, 239));
    g.setSelected(8);
    const QString path = sandboxPath("grid.rst");
    const QString name = QString::fromUtf8("Tafel \xc3\xa4 1.tif");
    ASSERT_TRUE(g.saveToFile(path, name, 90, false));
    EXPECT_TRUE(vxReadFile(path).startsWith("FILENAME\tTafel \xc3\xa4 1.tif\nIMAGESIZE\t640\t480\nROTATIONANGLE\t90\n"
                                         "POSITION\t0\t10\t12\t1\n"));
    EXPECT_TRUE(vxReadFile(path).endsWith("POSITION\t8\t321\t239\t1\nSELECTIONSTATUS\tSTAGETWO\n"));

    QPixmap pixmap(640, 480);
    PatchGrid r;
    ASSERT_TRUE(r.loadFromFile(path, name, 90, &pixmap));
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(r.pos(i), g.pos(i)) << i;
        EXPECT_EQ(r.selected(i), g.selected(i)) << i;
    }
    EXPECT_TRUE(r.stateTwo());

    // Any file is taken without a name, a pixmap and a rotation to compare with.
    PatchGrid any;
    EXPECT_TRUE(any.loadFromFile(path, QString(), -1, nullptr));
    EXPECT_EQ(any.pos(8), QPoint(321, 239));
}

TEST(PatchGrid, RestoreFileMismatchesChangeNothing)
{
    PatchGrid g;
    g.setImageSize(QSize(640, 480));
    g.setCorners(QPoint(10, 12), QPoint(630, 14), QPoint(9, 470), QPoint(628, 468));
    g.setStateTwo();
    const QString path = sandboxPath("mismatch.rst");
    ASSERT_TRUE(g.saveToFile(path, QStringLiteral("a.tif"), 0, false));
    QPixmap same(640, 480), other(480, 640);
    struct Case
    {
        const char* what;
        QString name;
        int rotation;
        const QPixmap* pixmap;
    };
    const Case cases[] = {
        {"name", QStringLiteral("b.tif"), 0, &same},
        {"size", QStringLiteral("a.tif"), 0, &other},
        {"rotation", QStringLiteral("a.tif"), 90, &same},
    };
    for (const Case& c : cases) {
        PatchGrid r;
        r.setImageSize(QSize(100, 100));
        r.setInitialPositions();
        r.setOtherPositions(-1);
        EXPECT_FALSE(r.loadFromFile(path, c.name, c.rotation, c.pixmap)) << c.what;
        EXPECT_EQ(r.pos(4), QPoint(100, 100)) << c.what;
        EXPECT_TRUE(r.stateOne()) << c.what;
        EXPECT_TRUE(r.noneSelected()) << c.what;
    }

    // A file without IMAGESIZE never matches a pixmap; without ROTATIONANGLE never a rotation.
    PatchGrid unsized;
    ASSERT_TRUE(unsized.saveToFile(path, QStringLiteral("a.tif"), -1, false));
    PatchGrid r;
    EXPECT_FALSE(r.loadFromFile(path, QStringLiteral("a.tif"), -1, &same));
    EXPECT_FALSE(r.loadFromFile(path, QStringLiteral("a.tif"), 0, nullptr));
    EXPECT_TRUE(r.loadFromFile(path, QStringLiteral("a.tif"), -1, nullptr));

    EXPECT_FALSE(r.loadFromFile(sandboxPath("absent.rst"), QString(), -1, nullptr));
}

} // namespace
