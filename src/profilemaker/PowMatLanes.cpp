// The camera model's per-patch terms at both pack widths.
#include "PowMatLanes.h"

#include <cfloat>
#include <cmath>

#include "ColorScience/ColorConversions.h"
#include "ColorScience/DeltaE.h"
#include "ColorScience/Lanes.h"

namespace {

namespace sse2 {
using Pack = Sse2Lanes;
#include "ColorScience/LanePacks.inc"
using Lanes = TwoPacks;
#include "ColorScience/LaneMath.inc"
#include "PowMatLanes.inc"
} // namespace sse2

#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
using Pack = Avx2Lanes;
#include "ColorScience/LanePacks.inc"
using Lanes = ThreePacks;
#include "ColorScience/LaneMath.inc"
#include "PowMatLanes.inc"
void patches(const PowMatLaneJob& job, int first, int last)
{
    patchesLanes(job, first, last);
}
} // namespace avx2
#pragma GCC pop_options

} // namespace

// Width 4 must only be passed on a processor with AVX2, since the choice here rests on width
// alone.
void PowMatLanes(const PowMatLaneJob& job, int width, int first, int last)
{
    // Every width other than 4, not just 2, takes the SSE2 path.
    if (width == 4)
        avx2::patches(job, first, last);
    else
        sse2::patchesLanes(job, first, last);
}
