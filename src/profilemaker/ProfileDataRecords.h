// Records of the profile computation: the fit statistics and the data-preparation options it
// hands to the colour library and the patch data preparation, and the tables of the profile
// under construction.
#pragma once

#include <cstdint>

// Fit statistics of one profile computation. Colour differences in the formula the run chose.
struct DeltaE_Report
{
    float mean;     // mean colour difference
    float max;      // largest colour difference
    float std_dev;  // standard deviation
    float gb_mean;  // mean over the grey-balance patches
    float gb_max;   // maximum over the grey-balance patches
    float lc_mean;  // mean over the lightness-control patches, -1 without
    float bk_mean;  // mean over the black patches, -1 without
};

// Data-preparation options of one profile computation. Created zero-filled, then given the run's
// defaults; the linearisation writes the white and black points and the white patch's device
// values back into it. Byte switches are 0 or 1.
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

// One lut8 ('mft1') or lut16 ('mft2') table of a profile under construction. Its buffers belong
// to whoever set the table up (the profile set-up releases those it made).
struct CLUT
{
    uint32_t type;            // 'mft2' (16-bit tables) or 'mft1' (8-bit tables)
    int16_t inputs;           // input channels
    int16_t outputs;          // output channels
    int16_t in_table_bytes;   // bytes of one input table: 512 for 'mft2', 256 for 'mft1'
    int16_t out_table_bytes;  // bytes of one output table, likewise
    int16_t grid_points;      // grid points per input axis
    void** in_tables;         // `inputs` input tables
    void** out_tables;        // `outputs` output tables
    // grid_points ^ inputs entries of `outputs` values (16-bit for 'mft2', 8-bit for 'mft1'),
    // the last input varying fastest
    void* grid;
    uint32_t grid_bytes;      // size of `grid` in bytes
    float matrix[9];          // 3 x 3 matrix; the tag is written with the identity whatever it holds
    bool present;             // the table is in use
};
