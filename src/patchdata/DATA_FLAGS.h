// Data-preparation options of one profile computation, filled by the computation and read by the
// preparation of the patch data sets (WhiteNormalisation.h). Created zero-filled, then given the
// run's defaults; the linearisation writes the white and black points and the white patch's
// device values back into it. Byte switches are 0 or 1.
#pragma once

struct DATA_FLAGS
{
    float white_XYZ[3];     // media white XYZ, 0 to 100 (written by the linearisation)
    float black_XYZ[3];     // XYZ of the black patch (written by the linearisation)
    float white_L;          // L* the white patch is scaled to
    float white_device[3];  // device targets of the white patch; written with its device values
    int poly_quality;       // polynomial order; 1 is a plain matrix
    unsigned char map_relative;
    unsigned char map_absolute;
    unsigned char map_white_maintain_hue;
    unsigned char map_black_to_zero;
    unsigned char map_black_maintain_hue;
    unsigned char map_in_XYZ;
    unsigned char map_in_LAB;
    unsigned char iterate_on_gamma;
    unsigned char iterate_on_gamma_basic;
    unsigned char add_points_out_of_gamut;
    unsigned char merge_transform_with_alt;
    unsigned char maintain_original_gray;
    unsigned char add_white_points;
    unsigned char map_rgb;
    unsigned char neutral_axis;
    unsigned char fixed_white_patch;
    unsigned char map_device_values;  // set together with the preferences' device target
    unsigned char adapt_white_to_D50;
    char added_point_file[256];
};
