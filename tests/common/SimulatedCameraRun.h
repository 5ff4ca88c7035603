// The camera-profile run on the simulated camera's shots (SimulatedCamera.h): the sets the run
// takes (device values as measured, the chart's spectra as read from a chart file) fitted and
// written as a DNG camera profile, which is read back.
#pragma once

#include "SimulatedCamera.h"

#include "ColorScience/IccSignature.h"
#include "ScanPowProfile.h"
#include "ScanPrefs.h"
#include "patchdata/ProfileTypes.h"
#include "qmrk_Color/DcpProfile.h"
#include "vx_test_env.h"

#include <QByteArray>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace simcam {

struct Made
{
    short status = -1;
    DeltaE_Report report{};
    qmrk_DcpData dcp;
};

// A camera run of the DNG road: method Art Repro, Photography or Repro+ (ProfileTypes.h);
// two shots make the dual-light profile, one shot a single-light profile for the light given
// (the spectral reference seen under it; or under the custom light, on the chart's wavelengths,
// when one is given). The profile, with the baseline exposure offset given, goes to the test's
// folder as <name>.dcp. The patches of the first shot listed in ignored are those its user ignores.
inline Made makeDcp(const Chart& chart, const std::vector<const Shot*>& shots, int method, IlluminantIndex light,
                    const std::string& name, float exposureOffset = 0.0f,
                    const std::array<double, kBands>* custom = nullptr, const std::vector<int>& ignored = {})
{
    Made m;
    auto* device = new CollectData;
    auto* reference = new CollectData;
    chart.sets(shots, device, reference);
    for (const int j : ignored)
        if (j >= 0 && j < device->count) device->colors[j].control[0] = 'I', device->colors[j].control[1] = '\0';
    std::unique_ptr<PROF_STRUCTURE> profile(new PROF_STRUCTURE{});
    PROF_CREATION_FLAGS cf{};
    DATA_FLAGS flags{};
    CreateScanDefaults(0);
    GetScanDefaults(&flags);
    flags.white_L = 100.0f;
    cf.pcs = iccSignature("XYZ ");
    cf.dcp_output = true;
    cf.method = method;
    cf.delta_e_formula = 2;
    cf.camera_name = "Quellmarke Sim";
    cf.exposure_offset = exposureOffset;
    TARGET_DEFINITIONS targets{};
    if (shots.size() == 2) {
        cf.illuminant = 1;
        targets.count = 2;
        for (int t = 0; t < 2; ++t) {
            targets.first_patch[t] = 24 * t;
            targets.patches[t] = 24, targets.rows[t] = 4, targets.columns[t] = 6;
        }
        cf.targets = &targets;
    } else if (custom) {
        cf.illuminant_spectrum.start = kStart, cf.illuminant_spectrum.increment = kStep;
        cf.illuminant_spectrum.end = kStart + kStep * (kBands - 1);
        std::copy(custom->begin(), custom->end(), cf.illuminant_spectrum.samples);
    } else {
        Illu2Spectral(Illuminants[light], &cf.illuminant_spectrum);
    }
    float gamma[3] = {1, 1, 1};
    const std::string path = vxTestSandbox() + "/" + name + ".dcp";
    m.status = CreateScanPowProfile(device, reference, *profile, path.c_str(), gamma, &flags, &cf, &m.report, nullptr,
                                    nullptr, nullptr);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    qmrk_DcpReader::read(QByteArray(bytes.data(), int(bytes.size())), m.dcp);
    return m;
}

} // namespace simcam
