// The loupe: magnification, centre, colour text and value texts of a picked piece, pieces of the
// wrong size, fewer values, out-of-range values, and its registration with the host.
#include "ChartItemTestSupport.h"
#include "CppZoomedArea.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QSignalSpy>

namespace {

class LoupeHost : public FakeHost
{
public:
    void registerLoupe(CppZoomedArea* loupe) override { this->loupe = loupe; }
    void unregisterLoupe(CppZoomedArea* loupe) override
    {
        if (this->loupe == loupe)
            this->loupe = nullptr;
    }
    CppZoomedArea* loupe = nullptr;
};

// A piece whose pixel (x, y) has red x * 8 and green y * 8.
QImage piece(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 8 % 256, y * 8 % 256, 77));
    return image;
}

QStringList texts(const CppZoomedArea& loupe)
{
    QStringList out;
    for (const char* key : {"pixelColor", "pixelRed", "pixelGreen", "pixelBlue"})
        out << loupe.property(key).toString();
    return out;
}

} // namespace

TEST(Loupe, SizesBeforeAnyPiece)
{
    CppZoomedArea loupe;
    EXPECT_EQ(loupe.property("sampleWidth").toInt(), 256);
    EXPECT_EQ(loupe.property("sampleHeight").toInt(), 256);
    EXPECT_EQ(loupe.property("pixelSize").toInt(), 8);
    EXPECT_EQ(loupe.sampleSize(), QSize(32, 32));
    EXPECT_EQ(texts(loupe), QStringList({"", "", "", ""}));
}

TEST(Loupe, APieceOfTheSampleSize)
{
    CppZoomedArea loupe;
    QSignalSpy changed(&loupe, &CppZoomedArea::signalPixelChanged);
    loupe.setPixels(piece(32, 32), {0.2, 0.4, 0.6}, {0.2, 0.4, 0.6});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(texts(loupe), QStringList({"#ff336699", " 20.0%", " 40.0%", " 60.0%"}));
    EXPECT_EQ(loupe.property("centerPixelx").toInt(), 128);
    EXPECT_EQ(loupe.property("centerPixely").toInt(), 128);
    // Every source pixel is one solid 8 x 8 block.
    const QImage& big = loupe.magnifiedImage();
    ASSERT_EQ(big.size(), QSize(256, 256));
    for (int y : {0, 7, 128, 135, 255})
        for (int x : {0, 7, 128, 135, 255})
            EXPECT_EQ(QColor(big.pixel(x, y)), QColor(qRgb(x / 8 * 8, y / 8 * 8, 77))) << x << "," << y;
}

TEST(Loupe, AWrongSizeChangesNothing)
{
    CppZoomedArea loupe;
    loupe.setPixels(piece(32, 32), {1.0, 0.456, 0.0}, {0.5, 1.0, 0.0});
    EXPECT_EQ(texts(loupe), QStringList({"#ff80ff00", "100.0%", " 45.6%", "  0.0%"}));
    {
        // in German with the decimal comma
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::German));
        CppZoomedArea german;
        german.setPixels(piece(32, 32), {1.0, 0.456, 0.0}, {0.5, 1.0, 0.0});
        QLocale::setDefault(previous);
        EXPECT_EQ(texts(german), QStringList({"#ff80ff00", "100,0%", " 45,6%", "  0,0%"}));
    }
    const QImage before = loupe.magnifiedImage();
    QSignalSpy changed(&loupe, &CppZoomedArea::signalPixelChanged);
    loupe.setPixels(piece(31, 32), {0.1}, {0.1});
    loupe.setPixels(QImage(), {0.1}, {0.1});
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(texts(loupe), QStringList({"#ff80ff00", "100.0%", " 45.6%", "  0.0%"}));
    EXPECT_EQ(loupe.magnifiedImage(), before);
}

TEST(Loupe, FewerValuesAndValuesOutOfRange)
{
    CppZoomedArea loupe;
    loupe.setPixels(piece(32, 32), {0.5}, {0.5});
    EXPECT_EQ(texts(loupe), QStringList({"#ff800000", " 50.0%", "", ""}));
    // A channel past either end is written as the end, not spilled into its neighbour.
    loupe.setPixels(piece(32, 32), {1.5, -0.2, 0.0}, {1.5, -0.2, 0.0});
    EXPECT_EQ(texts(loupe), QStringList({"#ffff0000", "150.0%", "-20.0%", "  0.0%"}));
}

TEST(Loupe, RegistersWithTheHostAndWithdrawsWhenGone)
{
    LoupeHost host;
    auto first = std::make_unique<CppZoomedArea>();
    EXPECT_EQ(host.loupe, first.get());
    auto second = std::make_unique<CppZoomedArea>();
    EXPECT_EQ(host.loupe, second.get());
    first.reset(); // not the registered one: the host keeps the second
    EXPECT_EQ(host.loupe, second.get());
    second.reset();
    EXPECT_EQ(host.loupe, nullptr);
}
