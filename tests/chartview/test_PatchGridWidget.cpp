// The patch-grid overlay object: its flags, the grid's extended mode, the colour matches it keeps
// for measuring, and the markers from the resource tree.
#include "ChartViewTestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>

TEST(PatchGridWidget, ConstructedState)
{
    TestView view;
    EXPECT_FALSE(view.isGridMovable());
    EXPECT_FALSE(view.isLightnessControlVisible());
    EXPECT_FALSE(view.isSideBySide());
    EXPECT_FALSE(view.isMaskExtended());
    EXPECT_EQ(view.m_renderingIntentToLab, qmrk_ColorWorldIF::eRenderingIntent_AbsoluteColorimetric);
    EXPECT_EQ(view.m_selectedPoint, -1);
    EXPECT_FALSE(view.m_lightningPixmap.isNull());
    EXPECT_FALSE(view.m_reflectionPixmap.isNull());
    EXPECT_EQ(view.m_lightningPixmap.size(), QSize(128, 128));
    EXPECT_EQ(view.m_reflectionPixmap.size(), QSize(64, 64));
    // The markers are drawn over class colours: transparent around the symbol.
    EXPECT_EQ(qAlpha(view.m_lightningPixmap.toImage().pixel(0, 0)), 0);
    EXPECT_GT(qAlpha(view.m_reflectionPixmap.toImage().pixel(32, 32)), 0);
}

TEST(PatchGridWidget, ColourFlags)
{
    TestView view;
    auto flags = [&] {
        return std::vector<bool>{view.m_greenDeltaColors, view.m_yellowDeltaColors, view.m_redDeltaColors,
                                 view.m_deltaColorsEnabled};
    };
    view.setGreenDeltaColorsEnabled(true);
    EXPECT_EQ(flags(), std::vector<bool>({true, false, false, true}));
    view.setGreenDeltaColorsEnabled(false);
    view.setYellowDeltaColorsEnabled(true);
    view.setYellowDeltaColorsEnabled(false);
    // Yellow off with green and red off: no class colours at all.
    EXPECT_EQ(flags(), std::vector<bool>({false, false, false, false}));

    view.setDeltaColorsEnabled(true);
    EXPECT_EQ(flags(), std::vector<bool>({true, true, true, true}));
    view.setRedDeltaColorsEnabled(false);
    EXPECT_EQ(flags(), std::vector<bool>({true, true, false, true}));
    view.setDeltaColorsEnabled(false);
    EXPECT_EQ(flags(), std::vector<bool>({false, false, false, false}));

    // A new show limit turns every class colour on, also those switched off before.
    view.setDeltaColorsLimitForShow(3.0);
    EXPECT_EQ(flags(), std::vector<bool>({true, true, true, true}));
    view.setGreenDeltaColorsEnabled(false);
    view.setDeltaColorsLimitForShow(3.0); // the same limit changes nothing
    EXPECT_EQ(flags(), std::vector<bool>({false, true, true, true}));
}

TEST(PatchGridWidget, PlainFlagsRepaintOnlyOnChange)
{
    TestView view;
    view.m_updatesBlocked = true;
    struct Case { void (vx_ImagePatchGridWidget::*set)(bool); bool (vx_ImagePatchGridWidget::*get)() const; };
    const Case cases[] = {{&vx_ImagePatchGridWidget::setGridMovable, &vx_ImagePatchGridWidget::isGridMovable},
                          {&vx_ImagePatchGridWidget::setLightnessControlVisible,
                           &vx_ImagePatchGridWidget::isLightnessControlVisible},
                          {&vx_ImagePatchGridWidget::setSideBySide, &vx_ImagePatchGridWidget::isSideBySide}};
    for (const Case& c : cases) {
        view.m_updatePending = false;
        (view.*c.set)(false);
        EXPECT_FALSE(view.m_updatePending);
        (view.*c.set)(true);
        EXPECT_TRUE((view.*c.get)());
        EXPECT_TRUE(view.m_updatePending);
    }
}

TEST(PatchGridWidget, MaskExtendedFollowsTheJobsGrid)
{
    CountingJob job;
    TestView view;
    view.setMaskExtended(true); // no job: nothing
    EXPECT_FALSE(view.isMaskExtended());
    view.setJob(&job);
    PatchGrid* grid = job.patchGrid();
    grid->setImageSize(QSize(400, 300));
    grid->setTargetSize(4, 6);
    grid->setCorners(QPoint(10, 20), QPoint(390, 20), QPoint(10, 280), QPoint(390, 280));
    view.setMaskExtended(true);
    EXPECT_TRUE(view.isMaskExtended());
    EXPECT_TRUE(grid->stateTwo());
    // In the extended mode the midpoints and the centre were moved off the lines.
    grid->setPos(1, QPoint(150, 5));
    grid->setPos(3, QPoint(395, 170));
    grid->setPos(8, QPoint(220, 140));
    view.setMaskExtended(false);
    EXPECT_FALSE(view.isMaskExtended());
    EXPECT_EQ(grid->pos(1), QPoint(200, 20));
    EXPECT_EQ(grid->pos(3), QPoint(390, 150));
    EXPECT_EQ(grid->pos(5), QPoint(200, 280));
    EXPECT_EQ(grid->pos(7), QPoint(10, 150));
    EXPECT_EQ(grid->pos(8), QPoint(200, 150));
}

TEST(PatchGridWidget, PixmapSizesTheJobsGrid)
{
    CountingJob job;
    TestView view;
    view.setJob(&job);
    const QPixmap pixmap = solidPixmap(321, 123, Qt::gray);
    view.setPixmap(&pixmap);
    EXPECT_EQ(job.patchGrid()->width(), 321);
    EXPECT_EQ(job.patchGrid()->height(), 123);
    EXPECT_EQ(view.m_selectedPoint, -1);
    EXPECT_TRUE(view.m_startupMode);
}

TEST(PatchGridWidget, ImageProfileBringsBothLabMatches)
{
    TestView view;
    EXPECT_EQ(view.colorMatchToLab(), nullptr);
    const std::unique_ptr<qmrk_ColorProfileIF> adobe(qmrk_ColorProfileIF::createAdobeRGBProfile());
    view.setImageProfile(*adobe);
    ASSERT_TRUE(view.m_colorMatchToLabAbsolute);
    ASSERT_TRUE(view.m_colorMatchToLabRelative);
    EXPECT_EQ(view.colorMatchToLab(), view.m_colorMatchToLabAbsolute);

    // Adobe RGB white through the relative match is Lab (100, 0, 0).
    qmrk_ColorimetryIF::rgbColor white{1.0, 1.0, 1.0};
    qmrk_ColorimetryIF::LabColor lab{};
    ASSERT_TRUE(view.m_colorMatchToLabRelative->matchColors(&white, &lab, 1));
    EXPECT_NEAR(lab.L, 100.0, 0.1);
    EXPECT_NEAR(lab.a, 0.0, 0.1);
    EXPECT_NEAR(lab.b, 0.0, 0.1);

    view.setRenderingIntentToLab(qmrk_ColorWorldIF::eRenderingIntent_RelativeColorimetric);
    EXPECT_EQ(view.colorMatchToLab(), view.m_colorMatchToLabRelative);
    view.setRenderingIntentToLab(qmrk_ColorWorldIF::eRenderingIntent_Perceptual);
    EXPECT_EQ(view.colorMatchToLab(), view.m_colorMatchToLabRelative);

    view.clearImageProfile();
    EXPECT_FALSE(view.m_colorMatchToLabAbsolute);
    EXPECT_FALSE(view.m_colorMatchToLabRelative);
    EXPECT_EQ(view.imageProfile(), nullptr);
}

TEST(PatchGridWidget, SameIntentTwiceRecomputesNothing)
{
    TestView view;
    view.m_updatesBlocked = true;
    view.m_updatePending = false;
    view.setRenderingIntentToLab(qmrk_ColorWorldIF::eRenderingIntent_AbsoluteColorimetric);
    EXPECT_FALSE(view.m_updatePending);
    view.setRenderingIntentToLab(qmrk_ColorWorldIF::eRenderingIntent_RelativeColorimetric);
    EXPECT_TRUE(view.m_updatePending);
    view.m_updatePending = false;
    view.setRenderingIntentToLab(qmrk_ColorWorldIF::eRenderingIntent_RelativeColorimetric);
    EXPECT_FALSE(view.m_updatePending);
}

TEST(PatchGridWidget, JobBringsTheLabToMonitorMatch)
{
    CountingJob job;
    TestView view;
    view.m_shadingLevel = 80.0;
    view.m_shadingChannel = 2;
    view.setJob(&job);
    EXPECT_EQ(view.m_job, &job);
    EXPECT_EQ(view.m_shadingLevel, 0.0);
    EXPECT_EQ(view.m_shadingChannel, 0);
    ASSERT_TRUE(view.m_colorMatchLabToMonitor);
    // The monitor here is sRGB: Lab (50, 0, 0) is a middle grey near 119.
    qmrk_ColorimetryIF::LabColor grey{50.0, 0.0, 0.0};
    qmrk_ColorimetryIF::rgbColor rgb{};
    ASSERT_TRUE(view.m_colorMatchLabToMonitor->matchColors(&grey, &rgb, 1));
    EXPECT_NEAR(rgb.r * 255.0, 119.0, 1.5);
    EXPECT_NEAR(rgb.g, rgb.b, 0.01);
}

TEST(PatchGridWidget, StatisticsAccessorToleratesNullPointers)
{
    TestView view;
    const vx_Statistics* stats = nullptr;
    view.statistics(&stats, nullptr, nullptr);
    EXPECT_NE(stats, nullptr);
    bool passed = true, active = true;
    view.statistics(nullptr, &passed, &active);
    EXPECT_FALSE(passed);
    EXPECT_FALSE(active);
    EXPECT_EQ(view.reportRecord().colorToleranceModel, 2);
    float score = 0.0f;
    view.doMeasurement(&score);
    EXPECT_EQ(score, -1.0f);
    view.doMeasurement();
}

TEST(PatchGridWidget, SignalsCarryTheirArguments)
{
    TestView view;
    QSignalSpy info(&view, &vx_ImagePatchGridWidget::patchInfo);
    QSignalSpy picker(&view, &vx_ImagePatchGridWidget::pickerInfo);
    emit view.patchInfo(false, 3, 4);
    emit view.pickerInfo(7, 8);
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info.at(0).size(), 24);
    EXPECT_EQ(info.at(0).at(2).toInt(), 4);
    ASSERT_EQ(picker.count(), 1);
    EXPECT_EQ(picker.at(0).at(0).toInt(), 7);
}

TEST(PatchGridWidget, FactorsAndTemperatureRepaintOnlyWithAMatch)
{
    TestView view;
    view.m_updatesBlocked = true;
    view.setImageRGBFactor({1.0, 2.0, 3.0});
    view.setTemperature(5000.0);
    EXPECT_FALSE(view.m_updatePending);
    const std::unique_ptr<qmrk_ColorProfileIF> adobe(qmrk_ColorProfileIF::createAdobeRGBProfile());
    view.setImageProfile(*adobe);
    view.m_updatePending = false;
    view.setTemperature(5000.0);
    EXPECT_TRUE(view.m_updatePending);
    view.m_updatePending = false;
    // A NaN never equals the stored factor: the vector is taken.
    view.setImageRGBFactor({1.0, std::nan(""), 3.0});
    EXPECT_TRUE(std::isnan(view.imageRGBFactor()[1]));
    EXPECT_TRUE(view.m_updatePending);
}

TEST(PatchGridWidget, NewJobDropsTheQuickProfile)
{
    CountingJob job;
    TestView view;
    const std::unique_ptr<qmrk_ColorProfileIF> srgb(qmrk_ColorProfileIF::createSRGBProfile());
    view.m_quickColorMatchToMonitor = qmrk_ColorMatchIF::createColorMatch(
        srgb.get(), srgb.get(), qmrk_ColorWorldIF::eRenderingIntent_RelativeColorimetric);
    view.m_quickDeltaE = 1.5;
    view.m_measurementPending = false;
    view.setJob(&job);
    EXPECT_EQ(view.m_quickColorMatchToMonitor, nullptr);
    EXPECT_DOUBLE_EQ(view.m_quickDeltaE, vx_ImageWidget::c_quickDeltaELimit);
    EXPECT_TRUE(view.m_measurementPending);
    EXPECT_EQ(job.loadTargetCalls, 0);
}
