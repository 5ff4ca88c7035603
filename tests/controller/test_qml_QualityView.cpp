// The quality view's patch read-out: its place beside the patch, the signal dots of grey and
// colour patches against the limits of "qaPatchInfo" (a value equal to its limit passes), the
// limits' fallbacks, its showing in the quality stage only, and the colour-class check box.
#include <gtest/gtest.h>

#include <QColor>
#include <QLocale>
#include <QTest>

#include "QuickItems.h"
#include "CppZoomedArea.h"
#include "qml_harness.h"

#include <QQmlEngine>

namespace {

QColor dot(QQuickItem* info, const char* which)
{
    // A missing dot gives an invalid colour, which equals none of the three expected ones, so the
    // comparison fails without a crash.
    QQuickItem* d = findItem(info, QString("dot") + which);
    return d ? d->property("color").value<QColor>() : QColor();
}

// The helpers build small QML scenes in the window's engine, and the tests then feed them through
// the property maps qaPatchInfo and qaColorPicker, as the controller would. TearDown reports QML
// problems for every test.
struct QualityFixture : ::testing::Test
{
    QmlWindow w{false};
    void TearDown() override { EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString(); }
    QQuickItem* readOut()
    {
        return w.create("import QtQuick 2.5\nItem { width: 800; height: 600\n"
                        "  QAPatchInfo { objectName: \"info\" } }");
    }
    // The colour picker, hidden until the controller shows it at the point given; null when it
    // is not made or not hidden before.
    QQuickItem* pickerAt(int x, int y)
    {
        // Has to come before the scene is created, as the picker contains an item of this type and
        // could not be loaded without it.
        qmlRegisterType<CppZoomedArea>("CppZoomedArea", 1, 0, "CppZoomedArea");
        QQuickItem* root = w.create("import QtQuick 2.5\nItem { width: 800; height: 600\n  ColorPicker { } }");
        QQuickItem* picker = root ? findItem(root, "colorPicker") : nullptr;
        // Checked before "visible" is inserted, so that a picker showing without being asked to is
        // noticed.
        if (!picker || picker->isVisible()) return nullptr;
        w.qaColorPicker.insert("visible", true);
        w.qaColorPicker.insert("x", x);
        w.qaColorPicker.insert("y", y);
        return picker;
    }
    // The limits ending in G apply to grey patches. For colour patches limE1 ends green and limE2
    // ends yellow.
    void limits()
    {
        w.qaPatchInfo.insert("limLG", 2.0);
        w.qaPatchInfo.insert("limCG", 2.0);
        w.qaPatchInfo.insert("limEG", 2.828);
        w.qaPatchInfo.insert("limE1", 5.0);
        w.qaPatchInfo.insert("limE2", 10.0);
    }
};

const QColor kGreen("light green"), kYellow("yellow"), kRed("red");

TEST_F(QualityFixture, ColourPatchDots)
{
    limits();
    QQuickItem* root = readOut();
    ASSERT_NE(root, nullptr);
    QQuickItem* info = findItem(root, "info");
    ASSERT_NE(info, nullptr);
    w.qaPatchInfo.insert("isGrey", false);
    // The figures are texts, as the read-out displays them. At 5.0 and 10.0 the value equals its
    // limit and keeps the better colour; a tenth more moves it on to yellow or red.
    const struct { const char* delE; QColor colour; } cases[] = {
        {"5.0", kGreen}, {"5.1", kYellow}, {"10.0", kYellow}, {"10.1", kRed}, {"0.0", kGreen}};
    for (const auto& c : cases) {
        w.qaPatchInfo.insert("delE", c.delE);
        EXPECT_EQ(dot(info, "E"), c.colour) << c.delE;
    }
    EXPECT_FALSE(findItem(info, "dotL")->isVisible());

    // The figures as the German read-out shows them, with the decimal comma: read whole, not up to it.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German));
    // Reading up to the comma would take "5,1" as 5 and give green, and "10,1" as 10 and give
    // yellow. A text that is no number must give red and not pass as zero.
    const struct { const char* delE; QColor colour; } german[] = {
        {"5,0", kGreen}, {"5,1", kYellow}, {"10,1", kRed}, {"2,8", kGreen}, {"abc", kRed}};
    for (const auto& c : german) {
        w.qaPatchInfo.insert("delE", c.delE);
        EXPECT_EQ(dot(info, "E"), c.colour) << c.delE;
    }
    // The default locale belongs to the whole process, so later tests would otherwise run with the
    // German one.
    QLocale::setDefault(previous);
}

TEST_F(QualityFixture, GreyPatchDotsPassAtTheirLimits)
{
    limits();
    QQuickItem* root = readOut();
    ASSERT_NE(root, nullptr);
    QQuickItem* info = findItem(root, "info");
    // isVisible() also depends on the parents, so the read-out itself must be showing for the
    // check of dotL at the end.
    w.qaPatchInfo.insert("visible", true);
    w.qaPatchInfo.insert("isGrey", true);
    w.qaPatchInfo.insert("delL", "-2.0");
    w.qaPatchInfo.insert("delC", "1.0");
    w.qaPatchInfo.insert("delE", "2.8");
    EXPECT_EQ(dot(info, "L"), kGreen);
    EXPECT_EQ(dot(info, "C"), kGreen);
    EXPECT_EQ(dot(info, "E"), kGreen);
    w.qaPatchInfo.insert("delL", "2.1");
    EXPECT_EQ(dot(info, "L"), kRed);
    // delE is still 2.8 and within 2.828, yet its dot turns red: on a grey patch it also depends
    // on the lightness difference.
    EXPECT_EQ(dot(info, "E"), kRed);
    // With the lightness back in range, the red that follows comes from delE alone, as 2.9 exceeds
    // 2.828.
    w.qaPatchInfo.insert("delL", "0.0");
    w.qaPatchInfo.insert("delE", "2.9");
    EXPECT_EQ(dot(info, "E"), kRed);
    EXPECT_TRUE(findItem(info, "dotL")->isVisible());
}

TEST_F(QualityFixture, MissingLimitsFallBack)
{
    // limits() is deliberately not called here, so the dots have to work from the built-in limits.
    QQuickItem* root = readOut();
    ASSERT_NE(root, nullptr);
    QQuickItem* info = findItem(root, "info");
    EXPECT_FALSE(info->isVisible());
    w.qaPatchInfo.insert("isGrey", true);
    w.qaPatchInfo.insert("delL", "2.0");
    w.qaPatchInfo.insert("delC", "2.0");
    w.qaPatchInfo.insert("delE", "2.8"); // within the neutral delta E limit of 2.828
    // Green needs all three differences to pass, so the fallbacks must accept 2.0 for lightness
    // and chroma as well.
    EXPECT_EQ(dot(info, "E"), kGreen);
    w.qaPatchInfo.insert("isGrey", false);
    w.qaPatchInfo.insert("delE", "7.0");
    // Yellow shows that 7.0 lies between two fallback limits: with a single limit or none it could
    // not come out.
    EXPECT_EQ(dot(info, "E"), kYellow);
}

TEST_F(QualityFixture, ReadOutStandsBesideThePatch)
{
    QQuickItem* root = readOut();
    ASSERT_NE(root, nullptr);
    QQuickItem* info = findItem(root, "info");
    w.qaPatchInfo.insert("visible", true);
    w.qaPatchInfo.insert("x", 400);
    w.qaPatchInfo.insert("y", 100);
    EXPECT_TRUE(info->isVisible());
    // Centred on the patch: with a width of 350 the left edge is at 400 - 175 = 225.
    EXPECT_DOUBLE_EQ(info->x(), 400 - 350 / 2.0);
    EXPECT_DOUBLE_EQ(info->y(), 110);
    w.qaPatchInfo.insert("y", 500);
    // Below the patch the read-out would reach 500 + 10 + 140 = 650, beyond the scene's 600, so it
    // moves above and starts at 350.
    EXPECT_DOUBLE_EQ(info->y(), 500 - 140 - 10);
}

// The chart item leaves the read-out's keys as they were when the mouse last moved: the grid
// stage that follows the quality stage does not show them.
TEST_F(QualityFixture, ReadOutOnlyInTheQualityStage)
{
    w.eval("Script.goProfiling(true)");
    QQuickItem* info = w.item("qaPatchInfo");
    ASSERT_NE(info, nullptr);
    w.qaPatchInfo.insert("visible", true);
    w.qaPatchInfo.insert("x", 400);
    w.qaPatchInfo.insert("y", 100);
    EXPECT_TRUE(info->isVisible());
    w.eval("Script.goProfiling(false)");
    EXPECT_FALSE(info->isVisible());
    w.eval("Script.goProfiling(true)");
    // Nothing was inserted again, so leaving the quality stage hides the read-out without erasing
    // its keys.
    EXPECT_TRUE(info->isVisible());
    w.eval("Script.goFrontPage(false)");
    EXPECT_FALSE(info->isVisible());
}

TEST_F(QualityFixture, CheckboxFlipsAndTells)
{
    // The check box tells its parentItem by calling onClicked() there; the host counts the calls.
    QQuickItem* root = w.create("import QtQuick 2.5\nItem { width: 100; height: 100; property int heard: 0\n"
                                "  function onClicked() { heard++ }\n"
                                "  QaCheckbox { id: box; objectName: \"box\"; parentItem: parent } }");
    ASSERT_NE(root, nullptr);
    QQuickItem* box = findItem(root, "box");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->property("checked").toBool());
    // mouseClick() expects window coordinates, so the point inside the box is mapped first.
    QTest::mouseClick(box->window(), Qt::LeftButton, Qt::NoModifier, box->mapToScene(QPointF(10, 10)).toPoint());
    EXPECT_FALSE(box->property("checked").toBool());
    EXPECT_EQ(root->property("heard").toInt(), 1);
    EXPECT_FALSE(findItem(box, "tick")->isVisible());
}

TEST_F(QualityFixture, ColorPickerFollowsThePositionAndShowsTheLoupe)
{
    QQuickItem* picker = pickerAt(300, 200);
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_DOUBLE_EQ(picker->width(), 256);
    // The picker is centred on the point given: half of 256 is 128, which puts its corner at 172
    // and 72.
    EXPECT_DOUBLE_EQ(picker->x(), 300 - 128);
    EXPECT_DOUBLE_EQ(picker->y(), 200 - 128);
    auto* loupe = qobject_cast<CppZoomedArea*>(findItem(picker, "loupe"));
    ASSERT_NE(loupe, nullptr);
    QImage piece(32, 32, QImage::Format_RGB32);
    piece.fill(Qt::gray);
    loupe->setPixels(piece, {0.2, 0.4, 0.6}, {0.2, 0.4, 0.6});
    // The parts from 0 to 1 are scaled to 255: 0.2 gives 51 or hex 33, 0.4 gives 102 or 66, and
    // 0.6 gives 153 or 99.
    EXPECT_EQ(findItem(picker, "swatch")->property("color").value<QColor>(), QColor("#336699"));
    EXPECT_DOUBLE_EQ(findItem(picker, "centreFrame")->x(), 126);
    QTest::mouseClick(picker->window(), Qt::LeftButton, Qt::NoModifier, picker->mapToScene(QPointF(40, 128)).toPoint());
    EXPECT_EQ(w.controller.callsOf("toggleColorPicker"), QStringList({"toggleColorPicker(true)"}));
}

// The picker's values lie whole on its panel, in English and German, the widest among them.
TEST_F(QualityFixture, ColorPickerValuesLieWholeOnThePanel)
{
    QQuickItem* picker = pickerAt(300, 200);
    ASSERT_NE(picker, nullptr);
    auto* loupe = qobject_cast<CppZoomedArea*>(findItem(picker, "loupe"));
    ASSERT_NE(loupe, nullptr);
    QQuickItem* panel = findItem(picker, "pickerPanel");
    ASSERT_NE(panel, nullptr);
    QImage piece(32, 32, QImage::Format_RGB32);
    piece.fill(Qt::gray);
    const QLocale before;
    const QLocale english(QLocale::English, QLocale::UnitedStates), german(QLocale::German, QLocale::Germany);
    for (const QLocale& locale : {english, german}) {
        SCOPED_TRACE(locale.name().toStdString());
        // Set before the values are handed over, so that they are written with this locale's
        // decimal sign.
        QLocale::setDefault(locale);
        loupe->setPixels(piece, {0.569, 1.0, 0.8888}, {0.569, 1.0, 0.8888});
        // as drawn: the values laid out
        ASSERT_TRUE(waitForFrame(picker->window()));
        for (int i = 0; i < 3; ++i) {
            QQuickItem* value = findItem(panel, QString("pickerValue%1").arg(i));
            ASSERT_NE(value, nullptr);
            // contentWidth is the width of the drawn text, which can exceed the item's own, so the
            // mapped point is where the last figure really ends.
            const double right = value->mapToItem(panel, QPointF(value->property("contentWidth").toReal(), 0)).x();
            // Keeps a margin of 6 to the panel's right edge.
            EXPECT_LE(right, panel->width() - 6) << value->property("text").toString().toStdString();
            EXPECT_GE(value->mapToItem(panel, QPointF(0, 0)).x(), 0.0);
        }
    }
    QLocale::setDefault(before);
}

} // namespace
