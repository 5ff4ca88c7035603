// The pixel buffer: set-up, copies, accessors, extreme values and exposure.
#include "Image.h"
#include "RawImage.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>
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

// Copies share one sample array until a buffer is written through any of its writing calls;
// that buffer then has an array of its own with the same samples, and no other buffer sees the
// write. Set-up and destroy of one buffer leave the others' samples alone.
TEST(RawImage, CopiesShareSamplesUntilOneIsWritten)
{
    using Write = std::function<void(RawImageIF&)>;
    const std::pair<const char*, Write> writes[] = {
        {"set", [](RawImageIF& r) { r.set(1, 1, 2, static_cast<unsigned short>(5)); }},
        {"scanLine", [](RawImageIF& r) { r.scanLine(1)[5] = 5; }},
        {"scanLine8", [](RawImageIF& r) { r.scanLine8(1)[10] = 5; r.scanLine8(1)[11] = 0; }},
        {"at (x, y)", [](RawImageIF& r) { r.at(1, 1)[2] = 5; }},
        // at8 counts bytes from byte (x + y * width) * channels: sample (1, 1, 2) is at byte 28.
        {"at8 (x, y)", [](RawImageIF& r) { r.at8(0, 1)[19] = 5; r.at8(0, 1)[20] = 0; }},
        {"adjustExposure", [](RawImageIF& r) { const double f[3] = {1, 1, 5.0 / 777}; r.adjustExposure(f, 3); }},
        {"insert", [](RawImageIF& r) {
             std::vector<unsigned short> s(18, 0);
             s[3 * 4 + 2] = 5;
             r.insert(s.data());
         }},
    };
    for (const auto& [what, write] : writes) {
        for (bool writeTheCopy : {true, false}) {
            SCOPED_TRACE(std::string(what) + (writeTheCopy ? " on the copy" : " on the source"));
            auto src = make(3, 2, 3, 16);
            src->set(1, 1, 2, static_cast<unsigned short>(777));
            std::unique_ptr<RawImageIF> copy(RawImageIF::create(*src));
            std::unique_ptr<RawImageIF> third(RawImageIF::create(*copy));
            const RawImageIF& s = *src;
            const RawImageIF& k = *copy;
            EXPECT_EQ(k.scanLine8(0), s.scanLine8(0)) << "shared before any write";
            RawImageIF& written = writeTheCopy ? *copy : *src;
            const RawImageIF& kept = writeTheCopy ? s : k;
            write(written);
            EXPECT_EQ(written.at(1, 1, 2), 5);
            EXPECT_EQ(kept.at(1, 1, 2), 777);
            EXPECT_EQ(third->at(1, 1, 2), 777);
            EXPECT_NE(static_cast<const RawImageIF&>(written).scanLine8(0), kept.scanLine8(0));
            EXPECT_EQ(static_cast<const RawImageIF&>(*third).scanLine8(0), kept.scanLine8(0)) << "the others still share";
        }
    }

    // A written buffer that shares nothing keeps its array.
    auto alone = make(3, 2, 3, 16);
    const unsigned char* before = static_cast<const RawImageIF&>(*alone).scanLine8(0);
    alone->set(0, 0, 0, static_cast<unsigned short>(1));
    EXPECT_EQ(static_cast<const RawImageIF&>(*alone).scanLine8(0), before);

    // Set-up and destroy give up only the buffer's own share.
    auto src = make(3, 2, 3, 16);
    src->set(2, 1, 0, static_cast<unsigned short>(4242));
    std::unique_ptr<RawImageIF> a(RawImageIF::create(*src)), b(RawImageIF::create(*src));
    a->setup(1, 1, 1, 8, nullptr, nullptr, nullptr, 0, 0);
    b->destroy();
    src.reset();
    std::unique_ptr<RawImageIF> c(RawImageIF::create(*a));
    EXPECT_EQ(a->at8(0, 0, 0), 0);

    // An Image copy shares its pixels the same way.
    Image image;
    image.rawChartImage().setup(2, 2, 1, 16, nullptr, nullptr, nullptr, 0, 0);
    image.rawChartImage().set(1, 1, 0, static_cast<unsigned short>(9));
    Image copied(image);
    EXPECT_EQ(static_cast<const Image&>(copied).rawChartImage().scanLine8(0),
              static_cast<const Image&>(image).rawChartImage().scanLine8(0));
    copied.rawChartImage().set(1, 1, 0, static_cast<unsigned short>(10));
    EXPECT_EQ(image.rawChartImage().at(1, 1, 0), 9);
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
    // The factor is kept, and goes with a new set-up.
    EXPECT_DOUBLE_EQ(common->autoExposureFactor(), 1.275);
    EXPECT_DOUBLE_EQ(rgb8Maxima()->autoExposureFactor(), 1.0);
    common->setup(2, 1, 3, 8, "", "", "", 0, 0);
    EXPECT_DOUBLE_EQ(common->autoExposureFactor(), 1.0);

    auto per = rgb8Maxima();
    ASSERT_TRUE(per->autoExposure(true));
    EXPECT_EQ(per->at8(0, 0, 0), 255);
    EXPECT_EQ(per->at8(1, 0, 1), 255);
    EXPECT_EQ(per->at8(0, 0, 2), 255);
    EXPECT_EQ(per->at8(0, 0, 1), 128);  // 90 * 255 / 180 = 127.5
    EXPECT_EQ(per->at8(1, 0, 2), 128);  // 50 * 2.55 = 127.5
    EXPECT_DOUBLE_EQ(per->autoExposureFactor(), 1.0);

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

// The white level a buffer's samples are clipped at: the top of the scale until a decode sets it;
// copies keep it, a new setup or a destroy forgets it, and exposure factors move it with the
// samples, so that a sample at the level stays at it.
TEST(RawImage, WhiteLevelsFollowTheSamples)
{
    auto img = make(2, 1, 3, 16);
    for (uint32_t c = 0; c < 4; ++c) EXPECT_EQ(img->whiteLevel(c), 65535.0) << c;
    EXPECT_EQ(make(1, 1, 1, 8)->whiteLevel(0), 255.0);
    EXPECT_EQ(make(1, 1, 1, 32)->whiteLevel(0), 1.0);

    const double levels[3] = {65534.0, 65534.0, 62000.0};
    EXPECT_FALSE(img->setWhiteLevels(levels, 4));
    EXPECT_EQ(img->whiteLevel(0), 65535.0);
    ASSERT_TRUE(img->setWhiteLevels(levels, 3));
    EXPECT_EQ(img->whiteLevel(2), 62000.0);
    EXPECT_EQ(img->whiteLevel(3), 65535.0) << "a channel beyond the buffer's";
    std::unique_ptr<RawImageIF> copy(RawImageIF::create(*img));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->whiteLevel(2), 62000.0);
    RawImage assigned;
    assigned = *static_cast<RawImage*>(img.get());
    EXPECT_EQ(assigned.whiteLevel(0), 65534.0);

    // Sample 62000 at the level of channel 2 and 31000 in channel 0, scaled by 1.05 and 0.5.
    img->set(0, 0, 2, static_cast<unsigned short>(62000));
    img->set(0, 0, 0, static_cast<unsigned short>(31000));
    const double factors[3] = {0.5, 1.0, 1.05};
    ASSERT_TRUE(img->adjustExposure(factors, 3));
    EXPECT_EQ(img->whiteLevel(2), double(img->at(0, 0, 2)));
    EXPECT_EQ(img->whiteLevel(2), 65100.0);
    EXPECT_EQ(img->whiteLevel(0), 32767.0);
    EXPECT_EQ(copy->whiteLevel(2), 62000.0) << "the copy keeps its own";

    img->setup(1, 1, 3, 16, nullptr, nullptr, nullptr, 0, 0);
    EXPECT_EQ(img->whiteLevel(2), 65535.0);
    copy->destroy();
    EXPECT_EQ(copy->whiteLevel(2), 255.0) << "an empty buffer's scale";
    EXPECT_FALSE(copy->setWhiteLevels(levels, 1));
}

// The as-shot neutral a raw decode gives the buffer: none until it is set (from three positive
// values, on a buffer of three channels), largest component 1; copies keep it, a new setup or a
// destroy forgets it, and exposure factors move it with the samples.
TEST(RawImage, AsShotNeutralFollowsTheSamples)
{
    auto img = make(2, 1, 3, 16);
    double n[3] = {};
    EXPECT_FALSE(img->asShotNeutral(n));
    const double refused[3] = {0.5, 0.0, 0.7};
    EXPECT_FALSE(img->setAsShotNeutral(refused));
    EXPECT_FALSE(make(1, 1, 1, 16)->setAsShotNeutral(std::array<double, 3>{0.5, 1.0, 0.7}.data()));
    const double given[3] = {0.25, 0.5, 0.35};
    ASSERT_TRUE(img->setAsShotNeutral(given));
    ASSERT_TRUE(img->asShotNeutral(n));
    EXPECT_DOUBLE_EQ(n[0], 0.5);
    EXPECT_DOUBLE_EQ(n[1], 1.0);
    EXPECT_DOUBLE_EQ(n[2], 0.7);
    std::unique_ptr<RawImageIF> copy(RawImageIF::create(*img));
    ASSERT_TRUE(copy && copy->asShotNeutral(n));
    EXPECT_DOUBLE_EQ(n[2], 0.7);

    const double factors[3] = {2.0, 0.5, 1.0};
    ASSERT_TRUE(img->adjustExposure(factors, 3));
    ASSERT_TRUE(img->asShotNeutral(n));
    EXPECT_DOUBLE_EQ(n[0], 1.0);
    EXPECT_DOUBLE_EQ(n[1], 0.5);
    EXPECT_DOUBLE_EQ(n[2], 0.7);
    ASSERT_TRUE(copy->asShotNeutral(n));
    EXPECT_DOUBLE_EQ(n[0], 0.5) << "the copy keeps its own";

    img->setup(1, 1, 3, 16, nullptr, nullptr, nullptr, 0, 0);
    EXPECT_FALSE(img->asShotNeutral(n));
    copy->destroy();
    EXPECT_FALSE(copy->asShotNeutral(n));
}
