// Dual-light DNG camera profiles (D65 + Std. Illuminant A) from a pair of shots of the simulated
// camera (SimulatedCamera.h) one of which is clipped past measuring: the other light's side of the
// profile is what it would be beside a measurable shot, judged by this test's own converter.

#include "SimulatedCameraRun.h"
#include "vx_test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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
// clipped), the other 0.85 EV over (its white clipped, the chart measurable); Photography (an
// exposure of each shot's own) and Art Repro (one tone curve for both). The run says which shot is
// past measuring and tells it no exposure; the measurable shot keeps the exposure it has beside a
// well exposed shot of the other light, and the run's figure is that shot's alone.
TEST(DcpDualShots, AShotPastMeasuringLeavesTheOtherLightsSideAsItWas)
{
    const Chart chart;
    if (!chart.ok) GTEST_SKIP() << "argyll-ref is not installed";
    const IlluminantIndex lights[2] = {kIlluminantD65, kIlluminantA};
    const char* const names[2] = {"D65", "A"};
    const struct
    {
        int past;  // the shot past measuring: 0 under D65, 1 under A
        int method;
        const char* type;
    } cases[] = {{1, 1, "Photography"}, {0, 1, "Photography"}, {1, 0, "Art Repro"}, {0, 0, "Art Repro"}};
    for (const auto& c : cases) {
        const int ok = 1 - c.past;
        SCOPED_TRACE(std::string(c.type) + ", past measuring under " + names[c.past]);
        Shot shots[2], baseline[2];
        shots[ok] = baseline[ok] = heldShot(chart, lights[ok], std::exp2(0.85));
        shots[c.past] = heldShot(chart, lights[c.past], 3.2);
        baseline[c.past] = heldShot(chart, lights[c.past], 0.8);
        ASSERT_GT(clippedPatches(shots[c.past]), 8) << "more than a third of the patches clipped";
        ASSERT_LT(clippedPatches(shots[ok]), 8) << "the other shot can be measured";
        const std::string name = std::string("dual ") + c.type + " past " + names[c.past];
        const Made m = makeDcp(chart, {&shots[0], &shots[1]}, c.method, kIlluminantD65, name);
        const Made base = makeDcp(chart, {&baseline[0], &baseline[1]}, c.method, kIlluminantD65, name + " baseline");
        ASSERT_EQ(m.status, 0);
        ASSERT_EQ(base.status, 0);
        ASSERT_NE(m.dcp.lightSource2, 0u) << "a dual-light profile";
        EXPECT_EQ(m.report.overexposed, c.past == 0) << "the shot under D65";
        EXPECT_EQ(m.report.second_overexposed, c.past == 1) << "the shot under A";
        EXPECT_FALSE(base.report.overexposed || base.report.second_overexposed);
        const float told[2] = {m.report.exposure_ev, m.report.second_exposure_ev};
        const float baseTold[2] = {base.report.exposure_ev, base.report.second_exposure_ev};
        EXPECT_EQ(told[c.past], 0.0f) << "no exposure renders a chart past measuring right";
        EXPECT_NEAR(told[ok], baseTold[ok], 0.05) << "the measurable shot's own exposure";
        const Converter made(m.dcp), without(base.dcp);
        const Rendered r = render(made, shots[ok], std::exp2(double(told[ok])));
        const Rendered b = render(without, shots[ok], std::exp2(double(baseTold[ok])));
        std::printf("%s, past under %s: the shot under %s %.3f at %+.2f EV (beside a measurable shot %.3f at "
                    "%+.2f EV), run's mean %.3f\n",
                    c.type, names[c.past], names[ok], r.mean, told[ok], b.mean, baseTold[ok], m.report.mean);
        // One tone curve for both shots renders the measurable shot at least as well as the curve
        // shared with a well exposed shot.
        if (c.method == 0) EXPECT_LT(r.mean, b.mean + 0.05) << "the tone curve is not bent by the shot past measuring";
        EXPECT_NEAR(m.report.mean, r.mean, 0.2) << "the run's figure is the measurable shot's";
    }
}
