// Dual-light DNG camera profiles (D65 + Std. Illuminant A) from a pair of shots of the simulated
// camera (SimulatedCamera.h) one of which is clipped past measuring, the other measurable though
// its white is clipped.

#include "SimulatedCameraRun.h"
#include "patchdata/ProfileTypes.h"
#include "vx_test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

using namespace simcam;

namespace {

// The shot under the light with its white's largest raw value at white (1 the raw white level), as
// the raw file holds it: every value held at the white level.
Shot heldShot(const Chart& chart, IlluminantIndex light, double white)
{
    const Vec w = chart.shoot(light, 1.0).camera[18];
    Shot shot = chart.shoot(light, white / std::max({w[0], w[1], w[2]}));
    for (Vec& v : shot.camera)
        for (double& x : v) x = std::min(x, 1.0);
    return shot;
}

int clippedPatches(const Shot& shot)
{
    int n = 0;
    for (const Vec& v : shot.camera) n += std::max({v[0], v[1], v[2]}) >= 1.0;
    return n;
}

} // namespace

// Either light's shot 3.2 times over the raw white level (more than a third of the chart's patches
// clipped), the other 0.85 EV over (its white clipped, the chart measurable); Photography and Art
// Repro. A converter blends the two lights' matrices to find a shot's white, so a matrix of the shot
// past measuring would move the other shot's white too (the D65 shot's from 6500 K to 5700 K, its
// rendering from 1.8 to 4.6): the run writes no profile and names the shot past measuring, and
// that shot only.
TEST(DcpDualShots, AShotPastMeasuringIsNamedAndGivesNoProfile)
{
    const Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const IlluminantIndex lights[2] = {kIlluminantD65, kIlluminantA};
    const char* const names[2] = {"D65", "A"};
    for (const int method : {kProfileTypePhotography, kProfileTypeArtRepro}) {
        for (const int past : {0, 1}) {
            const int ok = 1 - past;
            SCOPED_TRACE(std::string(method == kProfileTypePhotography ? "Photography" : "Art Repro")
                         + ", past measuring under " + names[past]);
            Shot shots[2];
            shots[ok] = heldShot(chart, lights[ok], std::exp2(0.85));
            shots[past] = heldShot(chart, lights[past], 3.2);
            ASSERT_GT(clippedPatches(shots[past]), 8) << "more than a third of the patches clipped";
            ASSERT_LT(clippedPatches(shots[ok]), 8) << "the other shot can be measured";
            const std::string name = "dual " + std::to_string(method) + " past " + names[past];
            std::remove((vxTestSandbox() + "/" + name + ".dcp").c_str());
            const Made m = makeDcp(chart, {&shots[0], &shots[1]}, method, kIlluminantD65, name);
            EXPECT_EQ(m.status, kScanPowOverexposed);
            EXPECT_TRUE(m.report.dual_light);
            EXPECT_EQ(m.report.overexposed, past == 0) << "the shot under D65";
            EXPECT_EQ(m.report.second_overexposed, past == 1) << "the shot under A";
            EXPECT_FALSE(std::ifstream(vxTestSandbox() + "/" + name + ".dcp").good()) << "no profile written";
        }
    }
}
