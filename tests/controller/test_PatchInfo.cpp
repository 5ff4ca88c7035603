// The quality view's read-outs: the patch under the cursor into "qaPatchInfo" (colour texts,
// one-decimal figures, the overall figures only above 0), the QA limits, and the picker's state.
#include "ControllerTestSupport.h"

#include "vx_Settings.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>

namespace {

// A report of a patch with only its position and reference lightness set.
void report(vexaQt& c, bool show, int x, int y, double refL)
{
    // The 17 zeros fill every figure after the reference lightness, so both overall figures stay
    // at 0. A test can then tell by refL alone whether a report's values arrived.
    c.catchPatchInfo(show, x, y, false, QColor(1, 2, 3), QColor(1, 2, 3), refL, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                     0, 0, 0, 0, 0);
}

} // namespace

TEST_F(ControllerTest, PatchReadOutTexts)
{
    vexaQt& c = start();
    c.initColorPicker();
    // The figures 1 to 9 differ from one another so that a value landing under the wrong key
    // shows: profH must read the last of them, 9. The closing pair, 0 and 0.04, lies on either
    // side of the bound for the overall figures.
    c.catchPatchInfo(true, 11, 12, true, QColor(10, 171, 255), QColor(0, 0, 0), 52.449, 1, 2, 3, 4, 5, 6, 7, 8, 9,
                     -0.05, 0, 0, 0, 0, 3, 0, 0.04);
    // A reference to the live map, not a copy, so the checks further down see what each later
    // report wrote.
    const QQmlPropertyMap& m = c.m_qaPatchInfo;
    EXPECT_TRUE(m.value("visible").toBool());
    EXPECT_EQ(m.value("x").toInt(), 11);
    EXPECT_EQ(m.value("y").toInt(), 12);
    EXPECT_TRUE(m.value("isGrey").toBool());
    EXPECT_EQ(m.value("refColor").toString(), "#0aabff");
    EXPECT_EQ(m.value("profColor").toString(), "#000000");
    EXPECT_EQ(m.value("refL").toString(), "52.4");
    EXPECT_EQ(m.value("profH").toString(), "9.0");
    EXPECT_EQ(m.value("delL").toString(), "-0.1");
    EXPECT_EQ(m.value("delE").toString(), "3.0");
    EXPECT_EQ(m.value("avgDE").toString(), "");
    // The bound applies to the figure before rounding: 0.04 is above 0 and is shown, although its
    // one decimal reads 0.0.
    EXPECT_EQ(m.value("maxDE").toString(), "0.0");

    // NaN compares false with everything, so it must leave the text empty just as 0 does, not
    // print "nan".
    c.catchPatchInfo(true, 1, 1, false, QColor(), QColor(), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                     std::nan(""), 2.24);
    EXPECT_EQ(m.value("avgDE").toString(), "");
    EXPECT_EQ(m.value("maxDE").toString(), "2.2");

    // Hidden: only the flag and the anchor change.
    report(c, false, 30, 40, 99.0);
    EXPECT_FALSE(m.value("visible").toBool());
    EXPECT_EQ(m.value("x").toInt(), 30);
    // The 99.0 just reported is not taken over; 0.0 is left from the report before it.
    EXPECT_EQ(m.value("refL").toString(), "0.0");

    // In German with the decimal comma.
    const QLocale previous;
    // The default locale holds for the whole process, so it is put back right after the call,
    // before a check can fail. The texts are made during the call and keep their comma.
    QLocale::setDefault(QLocale(QLocale::German));
    c.catchPatchInfo(true, 11, 12, true, QColor(10, 171, 255), QColor(0, 0, 0), 52.449, 1, 2, 3, 4, 5, 6, 7, 8, 9,
                     -0.05, 0, 0, 0, 0, 3, 27.46, 1234.5);
    QLocale::setDefault(previous);
    EXPECT_EQ(m.value("refL").toString(), "52,4");
    EXPECT_EQ(m.value("delL").toString(), "-0,1");
    EXPECT_EQ(m.value("delE").toString(), "3,0");
    EXPECT_EQ(m.value("avgDE").toString(), "27,5");
    // No thousands separator: 1234,5 and not 1.234,5, as German grouping would give.
    EXPECT_EQ(m.value("maxDE").toString(), "1234,5");
}

TEST_F(ControllerTest, PickerShownHidesTheReadOutAndKeepsItsValues)
{
    vexaQt& c = start();
    c.initColorPicker();
    EXPECT_FALSE(c.m_qaColorPicker.value("visible").toBool());
    EXPECT_EQ(c.m_qaColorPicker.value("x").toInt(), 0);
    report(c, true, 1, 2, 50.0);
    c.toggleColorPicker(true);
    EXPECT_TRUE(c.m_qaColorPicker.value("visible").toBool());
    report(c, true, 5, 6, 60.0);
    // The report asked for a visible read-out, but the shown picker overrides that. The anchor
    // still moves to 5, while refL keeps the 50.0 of the earlier report instead of 60.0.
    EXPECT_FALSE(c.m_qaPatchInfo.value("visible").toBool());
    EXPECT_EQ(c.m_qaPatchInfo.value("x").toInt(), 5);
    EXPECT_EQ(c.m_qaPatchInfo.value("refL").toString(), "50.0");
    // The same argument a second time hides the picker: true flips the state rather than setting
    // it.
    c.toggleColorPicker(true);
    EXPECT_FALSE(c.m_qaColorPicker.value("visible").toBool());
    c.toggleColorPicker(false);
    c.hideColorPicker();
    EXPECT_FALSE(c.m_qaColorPicker.value("visible").toBool());
    // Without a loupe the picker only records where it is.
    c.toggleColorPicker(false);
    c.catchColorPicker(17, 18);
    EXPECT_EQ(c.m_qaColorPicker.value("x").toInt(), 17);
    EXPECT_EQ(c.m_qaColorPicker.value("y").toInt(), 18);
}

TEST_F(ControllerTest, LimitsFollowTheSettings)
{
    vexaQt& c = start();
    c.initPatchInfo();
    const QQmlPropertyMap& m = c.m_qaPatchInfo;
    EXPECT_DOUBLE_EQ(m.value("limLG").toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(m.value("limCG").toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(m.value("limEG").toDouble(), 2.828);
    EXPECT_DOUBLE_EQ(m.value("limE1").toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(m.value("limE2").toDouble(), 10.0);
    vx_Settings::instance()->setNeutralLightThreshold(1.5);
    vx_Settings::instance()->setColorDeltaEThresholdUpper(8.0);
    // Called directly here, this carries the changed settings into the map that initPatchInfo
    // filled.
    c.catchDeltaEThresholdsChanged();
    EXPECT_DOUBLE_EQ(m.value("limLG").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(m.value("limE2").toDouble(), 8.0);
    c.catchPickerValuesChanged(); // no chart item: nothing to reach
}
