// The pixel buffer: set-up, copies, accessors, extreme values and exposure.
#include "RawImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

std::unique_ptr<RawImageIF> make(uint32_t w, uint32_t h, uint16_t c, uint16_t bits, uint32_t ow = 0,
                                 uint32_t oh = 0)
{
    return std::unique_ptr<RawImageIF>(RawImageIF::create(w, h, c, bits, "Make", "Model", "Unique", ow, oh));
}

// An 8-bit RGB buffer of two pixels whose channel maxima are 200, 180 and 100.
std::unique_ptr<RawImageIF> rgb8Maxima()
{
    auto img = make(2, 1, 3, 8);
    const unsigned char samples[] = {200, 90, 100, 100, 180, 50};
    img->insert(samples);
    return img;
}

} // namespace

TEST(RawImage, SetupSizesAndTypes)
{
    struct Case { uint16_t bits; int type; uint16_t bytes; };
    for (const Case& c : {Case{8, 1, 1}, Case{16, 2, 2}, Case{32, 3, 4}}) {
        auto img = make(100, 50, 3, c.bits);
        ASSERT_TRUE(img);
        EXPECT_EQ(img->type(), c.type);
        EXPECT_EQ(img->bits(), c.bits);
        EXPECT_EQ(img->bytes(), c.bytes);
        EXPECT_EQ(img->scanLineSize(), 300u * c.bytes);
        EXPECT_EQ(img->orgWidth(), 100u);
        EXPECT_EQ(img->orgHeight(), 50u);
        // Samples start zeroed.
        for (uint32_t i = 0; i < img->scanLineSize(); ++i)
            ASSERT_EQ(img->scanLine8(49)[i], 0);
    }
    auto reduced = make(2000, 1333, 3, 16, 6000, 4000);
    EXPECT_EQ(reduced->orgWidth(), 6000u);
    EXPECT_EQ(reduced->orgHeight(), 4000u);
    EXPECT_EQ(reduced->getInfo(), "image width=2000, height=1333, channels=3, bits=16\n");
}

TEST(RawImage, RefusedDepthLeavesItEmpty)
{
    EXPECT_EQ(RawImageIF::create(4, 4, 3, 12, nullptr, nullptr, nullptr, 0, 0), nullptr);
    RawImage img;
    img.setup(4, 4, 3, 16, "a", "b", "c", 0, 0);
    img.setup(4, 4, 3, 12, "a", "b", "c", 0, 0);
    EXPECT_EQ(img.type(), 0);
    EXPECT_EQ(img.width(), 0u);
    // A buffer too large to allocate is refused, not half made.
    img.setup(0xffffffffu, 0xffffffffu, 4, 32, nullptr, nullptr, nullptr, 0, 0);
    EXPECT_EQ(img.type(), 0);
    EXPECT_EQ(RawImageIF::create(0x7fffffffu, 0x7fffffffu, 3, 16, nullptr, nullptr, nullptr, 0, 0), nullptr);
}

TEST(RawImage, Texts)
{
    const std::string longMake(70, 'm');
    RawImage img;
    img.setup(1, 1, 1, 8, longMake.c_str(), nullptr, "U", 0, 0);
    EXPECT_EQ(std::string(img.make()), longMake.substr(0, 63));
    EXPECT_STREQ(img.model(), "");
    EXPECT_STREQ(img.uniqueCameraModel(), "U");
}

TEST(RawImage, EmptyAndDestroy)
{
    std::unique_ptr<RawImageIF> empty(RawImageIF::create());
    EXPECT_EQ(empty->type(), 0);
    EXPECT_EQ(empty->bits(), 8);
    EXPECT_EQ(empty->bytes(), 1);
    EXPECT_FALSE(empty->destroy());
    EXPECT_FALSE(empty->autoExposure(false));
    EXPECT_FALSE(empty->adjustExposure(nullptr, 0));

    auto img = make(4, 3, 3, 16);
    EXPECT_TRUE(img->destroy());
    EXPECT_EQ(img->type(), 0);
    EXPECT_EQ(img->width() + img->height() + img->orgWidth() + img->orgHeight() + img->channels(), 0u);
    EXPECT_STREQ(img->make(), "Make");
    EXPECT_STREQ(img->model(), "Model");
    EXPECT_STREQ(img->uniqueCameraModel(), "Unique");
}

TEST(RawImage, Accessors)
{
    auto img = make(5, 4, 3, 16);
    img->set(2, 3, 1, static_cast<unsigned short>(0x1234));
    EXPECT_EQ(img->at(2, 3, 1), 0x1234);
    EXPECT_EQ(img->atto8(2, 3, 1), 0x12);
    EXPECT_EQ(img->at((2 + 3 * 5) * 3 + 1), 0x1234);
    EXPECT_EQ(img->at(2, 3)[1], 0x1234);
    EXPECT_EQ(img->scanLine(3)[2 * 3 + 1], 0x1234);
    EXPECT_EQ(img->scanLine8(3), reinterpret_cast<unsigned char*>(img->scanLine(3)));

    auto f = make(3, 2, 2, 32);
    f->set(1, 1, 1, 0.25f);
    EXPECT_FLOAT_EQ(f->atFP(1, 1, 1), 0.25f);
    EXPECT_FLOAT_EQ(f->scanLineFP(1)[3], 0.25f);
}

TEST(RawImage, CopiesAreIndependent)
{
    auto src = make(3, 2, 3, 16, 9, 6);
    src->set(1, 1, 2, static_cast<unsigned short>(777));
    std::unique_ptr<RawImageIF> copy(RawImageIF::create(*src));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->orgWidth(), 9u);
    EXPECT_STREQ(copy->uniqueCameraModel(), "Unique");
    EXPECT_EQ(copy->at(1, 1, 2), 777);
    copy->set(1, 1, 2, static_cast<unsigned short>(5));
    EXPECT_EQ(src->at(1, 1, 2), 777);

    std::unique_ptr<RawImageIF> emptyCopy(RawImageIF::create(RawImage()));
    ASSERT_TRUE(emptyCopy);
    EXPECT_EQ(emptyCopy->type(), 0);
}

TEST(RawImage, ExtremeValues)
{
    auto img = rgb8Maxima();
    int lo[3], hi[3];
    EXPECT_FALSE(img->extremeValues(lo, hi, 4));
    ASSERT_TRUE(img->extremeValues(lo, hi, 3));
    EXPECT_EQ(hi[0], 200);
    EXPECT_EQ(hi[1], 180);
    EXPECT_EQ(hi[2], 100);
    EXPECT_EQ(lo[0], 100);
    EXPECT_EQ(lo[2], 50);
    EXPECT_TRUE(img->extremeValues(nullptr, hi, 2));

    auto f = make(2, 2, 3, 32);
    ASSERT_TRUE(f->extremeValues(lo, hi, 3));
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(lo[c], 65535);
        EXPECT_EQ(hi[c], 0);
    }
}

TEST(RawImage, AutoExposureCommonAndPerChannel)
{
    auto common = rgb8Maxima();
    ASSERT_TRUE(common->autoExposure(false));
    // 255 / 200 = 1.275 for every channel.
    EXPECT_EQ(common->at8(0, 0, 0), 255);
    EXPECT_EQ(common->at8(1, 0, 0), 128);  // 100 * 1.275 = 127.5
    EXPECT_EQ(common->at8(0, 0, 2), 128);
    EXPECT_EQ(common->at8(1, 0, 1), 230);  // 180 * 1.275 = 229.5

    auto per = rgb8Maxima();
    ASSERT_TRUE(per->autoExposure(true));
    EXPECT_EQ(per->at8(0, 0, 0), 255);
    EXPECT_EQ(per->at8(1, 0, 1), 255);
    EXPECT_EQ(per->at8(0, 0, 2), 255);
    EXPECT_EQ(per->at8(0, 0, 1), 128);  // 90 * 255 / 180 = 127.5
    EXPECT_EQ(per->at8(1, 0, 2), 128);  // 50 * 2.55 = 127.5

    // CMYK: all four channels count.
    auto cmyk = make(1, 1, 4, 16);
    cmyk->set(0, 0, 3, static_cast<unsigned short>(30000));
    cmyk->set(0, 0, 0, static_cast<unsigned short>(15000));
    ASSERT_TRUE(cmyk->autoExposure(false));
    EXPECT_EQ(cmyk->at(0, 0, 3), 65535);
    EXPECT_EQ(cmyk->at(0, 0, 0), 32768);  // 15000 * 65535 / 30000 = 32767.5
}

TEST(RawImage, AutoExposureWithoutScaleChangesNothing)
{
    auto black = make(2, 2, 3, 16);
    EXPECT_FALSE(black->autoExposure(false));
    EXPECT_FALSE(black->autoExposure(true));

    auto f = make(1, 1, 3, 32);
    f->set(0, 0, 0, 0.5f);
    EXPECT_FALSE(f->autoExposure(false));
    EXPECT_FLOAT_EQ(f->atFP(0, 0, 0), 0.5f);

    // Per channel, a channel whose maximum is 0 keeps its samples (factor 1).
    auto partly = make(1, 1, 3, 8);
    partly->set(0, 0, 0, static_cast<unsigned char>(51));
    ASSERT_TRUE(partly->autoExposure(true));
    EXPECT_EQ(partly->at8(0, 0, 0), 255);
    EXPECT_EQ(partly->at8(0, 0, 1), 0);
}

TEST(RawImage, AdjustExposure)
{
    auto img = make(1, 1, 3, 16);
    img->set(0, 0, 0, static_cast<unsigned short>(1000));
    img->set(0, 0, 2, static_cast<unsigned short>(1000));
    const double factors[] = {1.5, 2.0, 3.0};
    EXPECT_FALSE(img->adjustExposure(factors, 4));
    ASSERT_TRUE(img->adjustExposure(factors, 2));
    EXPECT_EQ(img->at(0, 0, 0), 1500);
    EXPECT_EQ(img->at(0, 0, 2), 1000);  // beyond count: untouched

    auto f = make(1, 1, 1, 32);
    f->set(0, 0, 0, 0.25f);
    ASSERT_TRUE(f->adjustExposure(factors, 1));
    EXPECT_FLOAT_EQ(f->atFP(0, 0, 0), 0.375f);
}
