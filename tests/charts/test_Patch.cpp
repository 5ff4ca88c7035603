// Patch: a plain holder, so the cases are about what it keeps and when: the sample arrays
// across channel-count changes, the reference colour across its setters and the spectrum
// resampling that deliberately keeps the old Lab until another context arrives.
#include <gtest/gtest.h>

#include "Patch.h"

#include "ColorScience/CIEColor.h"
#include "ColorScience/csContext.h"
#include "ColorScience/csSpectrum.h"

#include <memory>
#include <vector>

namespace {

std::vector<double> flat(int count, double value) { return std::vector<double>(size_t(count), value); }

TEST(Patch, NewPatchAnswersEmpty)
{
    Patch p;
    EXPECT_TRUE(p.name().isEmpty());
    EXPECT_TRUE(p.control().isEmpty());
    EXPECT_EQ(p.type(), PatchIF::PatchNormal);
    EXPECT_EQ(p.primary(), PatchIF::PrimaryNone);
    EXPECT_EQ(p.numInputChannels(), 0u);
    EXPECT_FALSE(p.hasSpectrum());
    EXPECT_EQ(p.spectrum(), nullptr);
    EXPECT_EQ(p.spMin(), 0);
    EXPECT_EQ(p.spMax(), 0);
    EXPECT_EQ(p.spInc(), 0);
    EXPECT_EQ(p.lab(0), 0.0);
    EXPECT_EQ(p.xyz(1), 0.0);
    EXPECT_EQ(p.sampledColor(0), 0.0);
    EXPECT_EQ(p.sampledC1Tif(0), 0.0);
    EXPECT_EQ(p.sampledShading(0), 0.0);
    EXPECT_EQ(p.devColor(0), 0);
    EXPECT_EQ(p.stddev(), 0.0);
    EXPECT_EQ(p.stddevC1Tif(), 0.0);
    EXPECT_EQ(p.stddevShading(), 0.0);
    // Setting values without arrays changes nothing and does not crash.
    p.setSampledColor(0, 5.0);
    p.setDevColor(0, 7);
    EXPECT_EQ(p.sampledColor(0), 0.0);
    EXPECT_EQ(p.devColor(0), 0);
}

TEST(Patch, ChannelGrowthKeepsValuesBelowTheCurrentCount)
{
    Patch p;
    p.setNumInputChannels(3);
    p.setSampledColor(1, 1000.0);
    p.setSampledC1Tif(2, 2000.0);
    p.setSampledShading(0, 3000.0);
    p.setNumInputChannels(5);
    EXPECT_EQ(p.sampledColor(1), 1000.0);
    EXPECT_EQ(p.sampledC1Tif(2), 2000.0);
    EXPECT_EQ(p.sampledShading(0), 3000.0);
    EXPECT_EQ(p.sampledColor(3), 0.0);
    EXPECT_EQ(p.sampledColor(4), 0.0);

    // A smaller count hides channel 2; the next growth copies only what lies below the count.
    p.setSampledColor(2, 42.0);
    p.setNumInputChannels(2);
    EXPECT_EQ(p.sampledColor(2), 0.0);
    p.setNumInputChannels(3);
    EXPECT_EQ(p.sampledColor(2), 0.0);
    EXPECT_EQ(p.sampledColor(1), 1000.0);

    // Outside the channels: ignored, read as 0.
    p.setSampledColor(5, 9.0);
    p.setSampledColor(-1, 9.0);
    EXPECT_EQ(p.sampledColor(5), 0.0);
    EXPECT_EQ(p.sampledColor(-1), 0.0);
}

TEST(Patch, DeviceColourAndSecondAllocation)
{
    Patch p;
    p.setNumDevChannels(3);
    p.setDevColor(0, 10);
    p.setDevColor(2, 255);
    p.setDevColor(3, 99);
    EXPECT_EQ(p.devColor(0), 10);
    EXPECT_EQ(p.devColor(1), 0);
    EXPECT_EQ(p.devColor(2), 255);
    EXPECT_EQ(p.devColor(3), 0);
    // A second call replaces the array (zeros); under ASan a leak would show here.
    p.setNumDevChannels(4);
    EXPECT_EQ(p.devColor(0), 0);
    p.setDevColor(3, 99);
    EXPECT_EQ(p.devColor(3), 99);
}

TEST(Patch, LabColourUsesTheStandardContext)
{
    Patch p;
    p.setLab(50.0, 10.0, -10.0);
    EXPECT_NEAR(p.lab(0), 50.0, 1e-5);
    EXPECT_NEAR(p.lab(1), 10.0, 1e-5);
    EXPECT_NEAR(p.lab(2), -10.0, 1e-5);
    float X = 0, Y = 0, Z = 0;
    CIEColor::stdContext()->lab2xyz(50.0f, 10.0f, -10.0f, &X, &Y, &Z);
    EXPECT_NEAR(p.xyz(0), X, 1e-4);
    EXPECT_NEAR(p.xyz(1), Y, 1e-4);
    EXPECT_NEAR(p.xyz(2), Z, 1e-4);
    EXPECT_NEAR(p.xyz(1), 18.42, 0.01); // L* 50 is Y 18.42 whatever the white
    EXPECT_FALSE(p.hasSpectrum());
    EXPECT_EQ(p.spMin(), -1);
    EXPECT_EQ(p.spMax(), -1);
    EXPECT_EQ(p.spInc(), -1);
    EXPECT_EQ(p.lab(3), 0.0);
    EXPECT_EQ(p.xyz(-1), 0.0);

    p.setXYZ(20.0, 30.0, 40.0);
    EXPECT_NEAR(p.xyz(0), 20.0, 1e-5);
    EXPECT_NEAR(p.lab(0), 61.65, 0.01); // 116 * 0.3^(1/3) - 16
}

TEST(Patch, SpectrumRangeResamplingAndScaling)
{
    auto context = std::make_shared<const csContext>();
    Patch p;
    std::vector<double> values(36);
    for (int i = 0; i < 36; ++i) values[size_t(i)] = 0.2 + 0.6 * i / 35.0;
    p.setSpect(values.data(), 36, 380, 10, context);
    ASSERT_TRUE(p.hasSpectrum());
    EXPECT_EQ(p.spMin(), 380);
    EXPECT_EQ(p.spMax(), 730);
    EXPECT_EQ(p.spInc(), 10);
    const double L = p.lab(0), a = p.lab(1), b = p.lab(2);

    p.normSpect(31, 400, 10);
    EXPECT_EQ(p.spMin(), 400);
    EXPECT_EQ(p.spMax(), 700);
    EXPECT_EQ(p.spInc(), 10);
    EXPECT_EQ(p.spectrum()->numEntries(), 31u);
    // Resampled in place: sample 0 is the old 400 nm value, and Lab is still that of 380..730.
    EXPECT_NEAR(p.spectrum()->samples()[0], values[2], 1e-5);
    EXPECT_EQ(p.lab(0), L);
    EXPECT_EQ(p.lab(1), a);
    EXPECT_EQ(p.lab(2), b);

    // Another context recomputes from the resampled spectrum.
    csContext other;
    p.setContext(&other);
    EXPECT_NE(p.lab(2), b);
    p.setContext(nullptr);
}

TEST(Patch, ScaleSpectRecomputesTheColour)
{
    auto context = std::make_shared<const csContext>();
    Patch p;
    const std::vector<double> fifty = flat(36, 50.0);
    p.setSpect(fifty.data(), 36, 380, 10, context);
    p.scaleSpect(0.01);
    ASSERT_TRUE(p.hasSpectrum());
    for (uint32_t i = 0; i < p.spectrum()->numEntries(); ++i) EXPECT_NEAR(p.spectrum()->samples()[i], 0.5, 1e-6);
    EXPECT_EQ(p.spMin(), 380);
    EXPECT_EQ(p.spInc(), 10);
    // A flat 50 % remission is 50 % of the white: Y 50, L* 76.07.
    EXPECT_NEAR(p.xyz(1), 50.0, 0.01);
    EXPECT_NEAR(p.lab(0), 76.07, 0.01);

    // Without a spectrum both are no-ops.
    Patch lab;
    lab.setLab(40.0, 1.0, 2.0);
    lab.scaleSpect(0.01);
    lab.normSpect(31, 400, 10);
    EXPECT_NEAR(lab.lab(0), 40.0, 1e-5);
    EXPECT_FALSE(lab.hasSpectrum());
}

TEST(Patch, SpectralContextLivesAsLongAsThePatch)
{
    // The loader's context goes out of scope right after the load; the colours must still be
    // able to recompute (ASan reports a use after free otherwise).
    auto p = std::make_unique<Patch>();
    {
        auto context = std::make_shared<csContext>();
        context->setObserver(csContext::CIE1964_10);
        const std::vector<double> values = flat(36, 0.3);
        p->setSpect(values.data(), 36, 380, 10, context);
    }
    p->scaleSpect(2.0);
    EXPECT_NEAR(p->xyz(1), 60.0, 0.05);
    csContext other;
    p->setContext(&other);
    p->setContext(nullptr);
    EXPECT_NEAR(p->xyz(1), 60.0, 0.05);
}

} // namespace
