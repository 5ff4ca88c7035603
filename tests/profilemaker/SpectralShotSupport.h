// Helpers of the tests that run the profile computation on the simulated camera's spectral shots
// (SimulatedCamera.h): a shot as a TIFF holds it, the run's two files, and a written profile
// applied through LittleCMS.
#pragma once

#include "SimulatedCamera.h"
#include "MakeProfile.h"
#include "ScanProfile.h"
#include "patchdata/ProfileTypes.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

// The shot's device values (0 .. 255): white balanced, the perfect white at `white`, gamma 2.2, the
// same value in every channel (the green one's) for a grey shot; a channel the light takes past the
// top stays there, and with clipped each patch so clipped is marked.
inline std::vector<std::array<double, 3>> deviceOf(const simcam::Shot& shot, bool grey, double white = 0.8,
                                            std::vector<bool>* clipped = nullptr)
{
    std::vector<std::array<double, 3>> out;
    for (const simcam::Vec& c : shot.camera) {
        std::array<double, 3> v{};
        bool past = false;
        for (size_t q = 0; q < 3; ++q) {
            const double linear = c[grey ? 1 : q] / shot.neutral[grey ? 1 : q] * white;
            past = past || linear >= 1.0;
            v[q] = 255.0 * std::pow(std::min(1.0, linear), 1.0 / 2.2);
        }
        out.push_back(v);
        if (clipped) clipped->push_back(past);
    }
    return out;
}

// The run's two files: the device values (with clipped, the share of each patch's pixels at the
// top, as the measurement writes it) and the chart's spectra in percent; device values of several
// shots of the chart, one after the other, each beside the chart's spectra.
inline void writeSpectralChart(const std::string& base, const simcam::Chart& chart,
                               const std::vector<std::array<double, 3>>& device,
                               const std::vector<bool>* clipped = nullptr)
{
    std::ofstream pix(base + ".pix"), cie(base + ".cie");
    pix << "Camera RGB\nNUMBER_OF_FIELDS " << (clipped ? 5 : 4)
        << "\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tRGB_R\tRGB_G\tRGB_B" << (clipped ? "\tRAW_CLIPPED" : "")
        << "\nEND_DATA_FORMAT\nNUMBER_OF_SETS " << device.size() << "\nBEGIN_DATA\n";
    cie << "Reference\nNUMBER_OF_FIELDS " << 1 + simcam::kBands << "\nBEGIN_DATA_FORMAT\nSAMPLE_ID";
    for (int k = 0; k < simcam::kBands; ++k) cie << "\tSPECTRAL_" << simcam::kStart + simcam::kStep * k;
    cie << "\nEND_DATA_FORMAT\nNUMBER_OF_SETS " << device.size() << "\nBEGIN_DATA\n";
    char line[64];
    for (size_t i = 0; i < device.size(); ++i) {
        std::snprintf(line, sizeof line, "P%zu\t%.4f\t%.4f\t%.4f", i, device[i][0], device[i][1], device[i][2]);
        pix << line << (!clipped ? "" : (*clipped)[i] ? "\t1.0000" : "\t0.0000") << "\n";
        cie << "P" << i;
        for (double v : chart.spectra[i % chart.spectra.size()]) {
            std::snprintf(line, sizeof line, "\t%.4f", 100.0 * v);
            cie << line;
        }
        cie << "\n";
    }
    pix << "END_DATA\n";
    cie << "END_DATA\n";
}

// The profile (base + ".icc") the program makes of `shots` shots of the chart, each of the device
// values given, through its entry: a profile type, the chart's spectra seen under a light, the
// connection space the program chooses (XYZ but for a Scanner profile of a shot that is not raw).
inline std::string makeSpectralProfile(const std::string& base, int method, IlluminantIndex light, int shots,
                                       const simcam::Chart& chart, const std::vector<std::array<double, 3>>& device,
                                       const transferFunction* transfer = nullptr)
{
    std::vector<std::array<double, 3>> all;
    for (int s = 0; s < shots; ++s) all.insert(all.end(), device.begin(), device.end());
    const std::string path = base + ".icc";
    writeSpectralChart(base, chart, all);
    std::remove(path.c_str());
    const std::string pix = base + ".pix", cie = base + ".cie";
    TARGET_DEFINITIONS targets{};
    const int n = int(chart.spectra.size()), side = n == 24 ? 0 : int(std::lround(std::sqrt(double(n))));
    targets.count = shots;
    for (int t = 0; t < shots; ++t) {
        targets.first_patch[t] = n * t;
        targets.patches[t] = n, targets.rows[t] = side ? side : 4, targets.columns[t] = side ? side : 6;
    }
    ScanProfileRequest r;
    EXPERT_SETTINGS expert{};
    expert.method = method;
    buildScanProfileRequest(r, cie.c_str(), pix.c_str(), path.c_str(), false, false, false, false,
                            method != kProfileTypeScanner, false, false, -1, "Quellmarke Q1", nullptr, nullptr,
                            transfer, nullptr, nullptr, shots > 1 ? &targets : nullptr, &expert, nullptr, nullptr,
                            nullptr, nullptr);
    EXPECT_EQ(Illu2Spectral(Illuminants[light], &r.creation.illuminant_spectrum), 0);
    EXPECT_EQ(CreateScanProfile(&r.request), 0);
    return path;
}

// The profile as LittleCMS applies it to the shot's device values, to Lab D50, in an intent.
inline std::vector<cmsCIELab> rendered(cmsHPROFILE in, const std::vector<std::array<double, 3>>& device, bool grey,
                                int intent)
{
    std::vector<cmsCIELab> out;
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM t = cmsCreateTransform(in, grey ? TYPE_GRAY_DBL : TYPE_RGB_DBL, lab, TYPE_Lab_DBL, intent,
                                         cmsFLAGS_NOOPTIMIZE);
    EXPECT_NE(t, nullptr);
    for (const std::array<double, 3>& d : device) {
        const double v[3] = {d[0] / 255.0, d[1] / 255.0, d[2] / 255.0};
        cmsCIELab got{};
        if (t) cmsDoTransform(t, v, &got, 1);
        out.push_back(got);
    }
    if (t) cmsDeleteTransform(t);
    cmsCloseProfile(lab);
    return out;
}

// A colour relative to a media white, as a reader of an input profile takes the absolute one to its
// relative rendering (each of X, Y, Z scaled by D50's over the white's).
inline cmsCIELab relativeTo(const cmsCIELab& absolute, const cmsCIEXYZ& white)
{
    cmsCIEXYZ x;
    cmsLab2XYZ(nullptr, &x, &absolute);
    const cmsCIEXYZ* d50 = cmsD50_XYZ();
    x.X *= d50->X / white.X, x.Y *= d50->Y / white.Y, x.Z *= d50->Z / white.Z;
    cmsCIELab out;
    cmsXYZ2Lab(nullptr, &out, &x);
    return out;
}

