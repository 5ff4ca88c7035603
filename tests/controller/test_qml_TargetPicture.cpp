// The waving target picture as drawn by OpenGL: the half tone and tint of its colours, and where
// its corners land (against perspective_reference.txt, computed with NumPy from the plane's
// matrices by make_perspective_reference.py). The wave is held at phase 0.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <map>

#include "qml_harness.h"
#include "vx_wait.h"

namespace {

// Maps each point name to its position. simplified() trims the line and folds runs of blanks into
// one, so split(' ') yields no empty fields. Lines without exactly three fields, or with a first
// field that starts with #, are skipped. Callers read the map with at(), which throws for a name
// the file lacks, so a missing point fails the test instead of counting as (0, 0).
std::map<std::string, QPointF> reference()
{
    std::map<std::string, QPointF> points;
    QFile f(VX_TEST_DATA_DIR "/perspective_reference.txt");
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    while (!f.atEnd()) {
        const QStringList fields = QString::fromUtf8(f.readLine()).simplified().split(' ');
        if (fields.size() != 3 || fields[0].startsWith('#')) continue;
        points[fields[0].toStdString()] = QPointF(fields[1].toDouble(), fields[2].toDouble());
    }
    return points;
}

// Gives each test its own window and temporary folder. draw() has to run first, because onScreen()
// looks up the item "wave" that draw() creates.
class TargetPicture : public ::testing::Test
{
protected:
    QmlWindow w{false};
    QTemporaryDir dir;
    QQuickItem* render = nullptr;

    // Applies to every test of the fixture: a problem the window has collected fails a test whose
    // own checks all passed.
    void TearDown() override { EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString(); }

    // A flat picture of one colour, drawn on black at (300, 150) with the given tint and half tone.
    QImage draw(const QColor& colour, const QString& tint, bool halftone)
    {
        // name() gives "#2878c8" for (40, 120, 200), and mid(1) drops the #, so the file is
        // 2878c8.png. Cases with the same colour write the same file again.
        const QString path = dir.path() + "/" + colour.name().mid(1) + ".png";
        QImage picture(500, 300, QImage::Format_RGB32);
        picture.fill(colour);
        EXPECT_TRUE(picture.save(path));
        // Removes the scene of the previous call, so that only one object named "wave" is left for
        // w.item() to find. On the first call this deletes a null pointer, which does nothing.
        delete render;
        render = w.create(QString("import QtQuick 2.5\n"
                                  "Rectangle { width: 1200; height: 800; color: 'black'\n"
                                  "  TargetPerspectiveRender { objectName: 'wave'; x: 300; y: 150; holdWave: true;"
                                  "    ticon: '%1'; ttint: '%2'; halftone: %3 } }")
                              .arg(QUrl::fromLocalFile(path).toString(), tint, halftone ? "true" : "false")
                              .toUtf8());
        // A scene that could not be created comes back as a null image; tests that use the image
        // assert on that before reading pixels.
        if (!render) return QImage();
        QQuickItem* wave = w.item("wave");
        EXPECT_TRUE(QTest::qWaitFor([&] { return wave->property("pictureStatus").toInt() == 1; }, kVxWaitMs));
        return w.window->grabWindow();
    }
    QPointF onScreen(const QPointF& layerPoint) const
    {
        // Converts a point of the layer to scene coordinates, which includes the item's offset of
        // (300, 150) in the rectangle. The tests use the result directly as a pixel position in
        // the grabbed image.
        return w.item("wave")->mapToScene(layerPoint);
    }
};

struct ColourCase
{
    QColor picture;
    const char* tint;
    bool halftone;
    QColor expected;
};

TEST_F(TargetPicture, HalfToneAndTintAtTheCentre)
{
    const QPointF centre = reference().at("centre");
    // With half tone on, black rises to 128 and white stays at 255, as in an even mix with white.
    // On black a tint adds 25 to its own channels: blue gives 153 in blue, yellow gives 153 in red
    // and green. With half tone off, the tint changes nothing.
    const ColourCase cases[] = {
        {Qt::black, "blue", true, QColor(128, 128, 153)},
        {Qt::black, "yellow", true, QColor(153, 153, 128)},
        {Qt::black, "", true, QColor(128, 128, 128)},
        {Qt::white, "blue", true, QColor(255, 255, 255)},
        {Qt::white, "", true, QColor(255, 255, 255)},
        {QColor(40, 120, 200), "blue", false, QColor(40, 120, 200)},
        {QColor(40, 120, 200), "yellow", false, QColor(40, 120, 200)},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.picture.name(), c.tint).arg(c.halftone).toStdString());
        const QImage image = draw(c.picture, c.tint, c.halftone);
        ASSERT_FALSE(image.isNull());
        const QColor seen = image.pixel(onScreen(centre).toPoint());
        // Two steps per channel leave room for rounding while drawing, yet are far below the 25
        // steps that a tint adds.
        EXPECT_NEAR(seen.red(), c.expected.red(), 2);
        EXPECT_NEAR(seen.green(), c.expected.green(), 2);
        EXPECT_NEAR(seen.blue(), c.expected.blue(), 2);
    }
}

TEST_F(TargetPicture, CornersLieWhereTheMatricesPutThem)
{
    // White on black without half tone or tint makes the red channel alone enough to tell the
    // shape from the background.
    const QImage image = draw(Qt::white, "", false);
    ASSERT_FALSE(image.isNull());
    QList<QPoint> lit;
    QPointF sum;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qRed(image.pixel(x, y)) > 128) {
                lit << QPoint(x, y);
                sum += QPointF(x, y);
            }
    // Guards the division below against an empty list, and rejects a picture that is mostly
    // missing. Undistorted it would cover 500 x 300 = 150000 pixels.
    ASSERT_GT(lit.size(), 10000);
    const QPointF middle = sum / lit.size();
    const auto points = reference();
    for (const char* corner : {"topLeft", "topRight", "bottomRight", "bottomLeft"}) {
        SCOPED_TRACE(corner);
        // the shape reaches the corner: a lit pixel within 2 px of it ...
        const QPointF expected = onScreen(points.at(corner));
        double nearest = 1e9;
        for (const QPoint& p : lit) {
            // Distance from the corner to the pixel's square, not to its origin. Pixel x = 10
            // covers 10 to 11: a corner at 12.5 gives max(-2.5, 0, 1.5) = 1.5, one at 10.4 gives
            // 0.
            const double dx = std::max({p.x() - expected.x(), 0.0, expected.x() - (p.x() + 1)});
            const double dy = std::max({p.y() - expected.y(), 0.0, expected.y() - (p.y() + 1)});
            nearest = std::min(nearest, std::hypot(dx, dy));
        }
        EXPECT_LE(nearest, 2.0) << expected.x() << "," << expected.y();
        // ... and goes no further than 2 px beyond it, away from the middle
        QPointF away = expected - middle;
        // Scales the direction to length 1, so that the dot product below is a distance in pixels.
        away /= std::hypot(away.x(), away.y());
        double beyond = -1e9;
        // Projects each pixel centre on the outward direction. With a corner at (700, 450) and the
        // middle at (500, 300), away is (0.8, 0.6); pixel (701, 451) lies (1.5, 1.5) off the
        // corner, so 1.2 + 0.9 = 2.1 and the check fails.
        for (const QPoint& p : lit) beyond = std::max(beyond, QPointF::dotProduct(QPointF(p) + QPointF(0.5, 0.5) - expected, away));
        EXPECT_LE(beyond, 2.0) << expected.x() << "," << expected.y();
    }
}

TEST_F(TargetPicture, AnimationsMoveInFadeAndReturnToIdle)
{
    draw(Qt::white, "", true);
    QQuickItem* wave = w.item("wave");
    EXPECT_EQ(wave->property("state").toString(), "IDLE");
    wave->setProperty("moveInTime", 200);
    QMetaObject::invokeMethod(wave, "nextTargetAnimation");
    EXPECT_EQ(wave->property("state").toString(), "MOVEIN");
    QQuickItem* picture = nullptr;
    for (QQuickItem* i : itemsBelow<QQuickItem>(wave))
        if (i->objectName() == "pictureLayer") picture = i;
    ASSERT_NE(picture, nullptr);
    // on the way in from the right and from above
    EXPECT_TRUE(QTest::qWaitFor([&] { return picture->x() > 0 && picture->y() < 0; }, kVxWaitMs));
    EXPECT_GT(picture->x(), 0);
    EXPECT_LT(picture->y(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return wave->property("state").toString() == "IDLE"; }, kVxWaitMs));
    EXPECT_EQ(picture->x(), 0);
    EXPECT_EQ(picture->y(), 0);

    QMetaObject::invokeMethod(wave, "fadeAway");
    EXPECT_EQ(wave->property("state").toString(), "FADE");
    bool between = false;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // The wait calls this repeatedly, and the flag stays set once a half-faded opacity was
        // seen. The final opacity is 0, so checking only afterwards could not tell a fade from a
        // sudden switch.
        between = between || (picture->opacity() > 0.1 && picture->opacity() < 0.9);
        return wave->property("state").toString() == "IDLE";
    }, kVxWaitMs));
    EXPECT_TRUE(between);
    // IDLE after a fade does not mean visible: the opacity stays at 0 until setOpacity is called.
    EXPECT_EQ(picture->opacity(), 0);
    // the job card shows the picture again
    QMetaObject::invokeMethod(wave, "setOpacity", Q_ARG(QVariant, 1));
    EXPECT_EQ(picture->opacity(), 1);
}

} // namespace
