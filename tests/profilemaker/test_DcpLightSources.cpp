// One table of light-source temperatures for the camera-profile fit, the profile reader and the
// quality view: the fit's render model blends a dual profile's matrices exactly as the reader
// does, for every light source the writer may tag.

#include "ColorScience/qmrk_ColorimetryIF.h"
#include "DcpRenderModel.h"
#include "qmrk_Color/DcpProfile.h"

#include <gtest/gtest.h>

TEST(DcpLightSources, TheFitAndTheReaderWeighTheMatricesAlike)
{
    using C = qmrk_ColorimetryIF;
    for (uint32_t code = 0; code <= 255; ++code)
        EXPECT_EQ(DcpRenderModel::temperatureOf(code), C::lightSourceTemperature(C::eExifLightSource(code))) << code;
    // The temperatures the DNG reference code gives the lights the writer tags, and none for
    // "other light source" and codes beyond the EXIF byte.
    const struct
    {
        uint32_t code;
        double kelvin;
    } published[] = {{17, 2850.0}, {24, 3200.0}, {23, 5000.0}, {20, 5500.0}, {21, 6500.0},
                     {22, 7500.0}, {255, 0.0},   {256, 0.0},   {70000, 0.0}};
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
