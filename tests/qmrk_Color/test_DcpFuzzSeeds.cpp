// The seed corpus of the DNG camera profile fuzz target (src/qmrk_Color/fuzz/corpus_dcp): small
// profiles of every layout the reader knows, written here and read back. With VX_DCP_SEED_DIR set,
// the files are also written into that folder for the fuzzer.

#include "DcpProfile.h"
#include "DcpTestWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using R = qmrk_DcpReader;

namespace {

std::vector<std::pair<QString, QByteArray>> dcpSeeds()
{
    const double cm[3][3] = {{0.7058, -0.1129, -0.0798}, {-0.4498, 1.2382, 0.2563}, {-0.0903, 0.2038, 0.6464}};
    const double fm[3][3] = {{0.7585, 0.1138, 0.0921}, {0.2797, 0.9104, -0.1901}, {0.0235, -0.2677, 1.0693}};
    std::vector<std::pair<QString, QByteArray>> out;
    for (bool big : {false, true}) {
        // Dual illuminant with a 2.5-D map blended from two tables, and a tone curve.
        DcpTestWriter w(big);
        w.addMatrix(R::eTag_ColorMatrix1, cm);
        w.addMatrix(R::eTag_ColorMatrix2, fm);
        w.addShort(R::eTag_CalibrationIlluminant1, 17);
        w.addShort(R::eTag_CalibrationIlluminant2, 21);
        w.addText(R::eTag_ProfileName, "Seed dual");
        w.addData(R::eTag_DNGPrivateData, 1, 11, QByteArray("Quellmarke\0", 11));
        w.addLongs(R::eTag_ProfileHueSatMapDims, {6, 2, 1});
        std::vector<float> map1, map2;
        for (int i = 0; i < 12; ++i) {
            map1.insert(map1.end(), {float(i * 5), 1.0f + i * 0.02f, 1.0f});
            map2.insert(map2.end(), {float(-i), 0.9f, 1.05f});
        }
        w.addFloats(R::eTag_ProfileHueSatMapData1, map1);
        w.addFloats(R::eTag_ProfileHueSatMapData2, map2);
        std::vector<float> curve;
        for (int i = 0; i <= 16; ++i)
            curve.insert(curve.end(), {i / 16.0f, std::sqrt(i / 16.0f)});
        w.addFloats(R::eTag_ProfileToneCurve, curve);
        w.addLong(R::eTag_ProfileEmbedPolicy, 1);
        out.emplace_back(big ? "dual_mm.dcp" : "dual_ii.dcp", w.bytes());
    }
    {
        // Single illuminant, forward matrix, a 3-D map with sRGB value encoding, a look table.
        DcpTestWriter w;
        w.addMatrix(R::eTag_ColorMatrix1, cm);
        w.addShort(R::eTag_CalibrationIlluminant1, 23);
        w.addMatrix(R::eTag_ForwardMatrix1, fm);
        w.addText(R::eTag_ProfileName, "Seed single");
        w.addLongs(R::eTag_ProfileHueSatMapDims, {4, 3, 3});
        std::vector<float> map;
        for (int i = 0; i < 36; ++i)
            map.insert(map.end(), {float(i % 7) - 3.0f, 1.1f, 0.95f});
        w.addFloats(R::eTag_ProfileHueSatMapData1, map);
        w.addLong(R::eTag_ProfileHueSatMapEncoding, 1);
        w.addLongs(R::eTag_ProfileLookTableDims, {2, 2, 1});
        w.addFloats(R::eTag_ProfileLookTableData, std::vector<float>(12, 1.0f));
        w.addLong(R::eTag_DefaultBlackRender, 1);
        out.emplace_back("single_3d.dcp", w.bytes());
    }
    {
        // A grey profile: a name and a tone curve only.
        DcpTestWriter w;
        w.addText(R::eTag_ProfileName, "Seed grey");
        w.addFloats(R::eTag_ProfileToneCurve, {0, 0, 0.5f, 0.6f, 1, 1});
        out.emplace_back("grey.dcp", w.bytes());
    }
    return out;
}

} // namespace

TEST(DcpFuzzSeeds, SeedsReadBackWhole)
{
    const QString dir = qEnvironmentVariable("VX_DCP_SEED_DIR");
    if (!dir.isEmpty())
        QDir().mkpath(dir);
    for (const auto& seed : dcpSeeds()) {
        qmrk_DcpData d;
        const R::Report rep = R::read(seed.second, d);
        EXPECT_EQ(rep.result, R::eRead) << qPrintable(seed.first);
        EXPECT_EQ(rep.skipped, 0) << qPrintable(seed.first);
        EXPECT_TRUE(d.profileName.startsWith("Seed")) << qPrintable(seed.first);
        if (!dir.isEmpty()) {
            QFile f(dir + "/" + seed.first);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(seed.second);
        }
    }
}
