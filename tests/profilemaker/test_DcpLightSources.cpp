// One table of light-source temperatures for the camera-profile fit, the profile reader and the
// quality view: the fit's render model blends a dual profile's matrices exactly as the reader
// does, for every light source the writer may tag.

#include "DcpRenderModel.h"
#include "qmrk_Color/DcpProfile.h"

#include <gtest/gtest.h>

TEST(DcpLightSources, TheFitAndTheReaderWeighTheMatricesAlike)
{
    // The temperatures the DNG reference code gives every EXIF light source: the CIE lights and
    // the weathers at their nominal temperatures, the fluorescent lamps at the middle of their
    // EXIF 2.3 ranges (day white N 4600-5500 K, cool white W 3800-4500 K and plain fluorescent,
    // white WW 3250-3800 K, ...); none for "unknown", "other light source", the codes EXIF leaves
    // undefined and codes beyond the EXIF byte.
    const struct
    {
        uint32_t code;
        double kelvin;
    } published[] = {{0, 0.0},     {1, 5500.0},  {2, 4150.0},  {3, 2850.0},   {4, 5500.0},  {5, 0.0},
                     {8, 0.0},     {9, 5500.0},  {10, 6500.0}, {11, 7500.0},  {12, 6400.0}, {13, 5050.0},
                     {14, 4150.0}, {15, 3525.0}, {16, 2925.0}, {17, 2850.0},  {18, 5500.0}, {19, 6500.0},
                     {20, 5500.0}, {21, 6500.0}, {22, 7500.0}, {23, 5000.0},  {24, 3200.0}, {25, 0.0},
                     {254, 0.0},   {255, 0.0},   {256, 0.0},   {70000, 0.0}};
    for (const auto& p : published) EXPECT_EQ(DcpRenderModel::temperatureOf(p.code), p.kelvin) << p.code;

    // Colour matrices of two lights: the identity and twice it; the blend at 4000 K.
    DcpRenderModel model;
    qmrk_DcpData data;
    for (int i = 0; i < 3; ++i) {
        model.colorMatrix1[i][i] = data.colorMatrix1[i][i] = 1.0;
        model.colorMatrix2[i][i] = data.colorMatrix2[i][i] = 2.0;
    }
    // Every light the writer tags (the standard lights a fitted white is taken to, A and D65 of
    // a dual profile) against D65 and against A.
    for (const uint32_t first : {17u, 24u, 23u, 20u, 22u}) {
        for (const uint32_t second : {21u, 17u}) {
            if (first == second) continue;
            model.illuminant1 = first, model.illuminant2 = second;
            data.lightSource1 = int(first), data.lightSource2 = int(second);
            for (const double kelvin : {2850.0, 3200.0, 4000.0, 5000.0, 6500.0}) {
                double fit[3][3], read[3][3];
                model.colorMatrixAt(kelvin, fit);
                ASSERT_TRUE(data.colorMatrix(kelvin, read));
                EXPECT_NEAR(fit[0][0], read[0][0], 1e-12) << first << " " << second << " " << kelvin;
            }
        }
    }
    // Standard light A at 2850 K: its matrix alone at its own temperature.
    data.lightSource1 = 17, data.lightSource2 = 21;
    EXPECT_EQ(data.weightFromTemperature(2850.0), 1.0);
}
