// Records of the profile computation: the fit statistics and the data-preparation options it
// hands to the colour library and the patch data preparation, and the tables of the profile
// under construction.
#pragma once

#include <cstdint>

#include "ColorScience/Spectrum.h"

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

// One lutAtoB ('mAB ') table of a profile under construction.
struct CLUT_mAB
{
    int16_t inputs;          // input channels
    int16_t outputs;         // output channels
    int16_t a_curve_bytes;   // bytes of one A curve (512: 256 entries of 16 bits)
    int16_t bm_curve_bytes;  // bytes of one B curve and of one M curve (512)
    int16_t grid_points;     // grid points per input axis
    uint16_t** b_curves;     // `outputs` B curves (after the matrix)
    uint16_t** m_curves;     // `outputs` M curves (between grid and matrix)
    uint16_t** a_curves;     // `inputs` A curves (before the grid)
    // grid_points ^ inputs entries of `outputs` values, the last input varying fastest
    uint16_t* grid;
    int32_t grid_bytes;      // size of `grid` in bytes
    float matrix[9];         // 3 x 3 matrix, row by row
    float offsets[3];        // the matrix offsets
};

// The make-and-model tag 'mmod', written as it is; all zero means none.
struct CameraMakeAndModel
{
    uint32_t manufacturer;
    uint32_t model;
    uint32_t serial_number;
    uint32_t manufacture_date;
};

// The profile one computation is about to write. Created zero-filled by its owner; the profile
// set-up (ICC_CamProf_DATA) lays out its tables and owns the buffers it allocates in it, the
// writers read it. Every buffer in it comes from the C allocator.
struct PROF_STRUCTURE
{
    char description[256];         // NUL-terminated; the 'desc' text
    uint32_t profile_class;        // 'scnr'
    uint32_t device_space;         // 'RGB ', 'CMY ', 'CMYK', 'GRAY', '3CLR' .. '8CLR'
    uint32_t pcs;                  // 'Lab ' or 'XYZ '
    uint32_t device_attributes[2]; // header bytes 56-59 and 60-63 (fixed-template writers)
    uint32_t trc_entries[3];       // entries of the red, green and blue tone curves
    // The tone curves; a curve of one entry holds the gamma x 1000 (1000 is gamma 1.0).
    uint16_t* trc[3];
    float media_white[3];          // XYZ, Y = 1.0 for a perfect white
    float media_black[3];          // XYZ on the same scale
    float colorant[3][3];          // XYZ of the red, green and blue colorants
    float p1mx_matrix[9];          // 3 x 3, row by row: the private 'P1MX' tag and the matrix-based table
    CLUT_mAB a2b0_mab;             // A2B0 in lutAtoB form
    bool a2b0_is_mab;              // A2B0 is written from a2b0_mab (otherwise from luts[0])
    CLUT_mAB a2b1_mab;             // A2B1 in lutAtoB form
    bool a2b1_is_mab;              // A2B1 is written from a2b1_mab
    CLUT luts[12];                 // lut8/lut16 tables: 0 A2B0, 2 A2B1, 4 A2B2; the others stay absent
    char* target_text;             // NUL-terminated text of the 'targ' tag, or null
};

// Progress and abort procedures of one computation, with its progress range.
struct PROGRESS
{
    void (*progress_proc)(int value, int maximum);  // may be null
    int (*abort_proc)();                            // non-zero: stop; may be null
    int start;
    int end;
    int maximum;
};

// Transfer function of a run: count tables (1 or 3; 0 = none) of size 16-bit entries each.
struct transferFunction
{
    int32_t count;
    int64_t size;        // entries per table: 256 or 65536
    uint16_t** tables;   // count table pointers; read only
};

// The targets of a job, in the order of the measurement files.
struct TARGET_DEFINITION
{
    int32_t first_patch;  // index of the target's first patch in the measurement files
    char vendor[256];
    char name[256];
    int32_t patches;
    int32_t pages;
    int32_t rows;
    int32_t columns;
};

struct TARGET_DEFINITIONS
{
    static constexpr int cMaxTargets = 64;

    int32_t count;
    TARGET_DEFINITION targets[cMaxTargets];
};

// Creation options of one computation. Created zero-filled; byte switches are 0 or 1.
struct PROF_CREATION_FLAGS
{
    bool transmissive;            // the target is transmissive
    bool single_gamma;            // fit one common gamma
    bool negative;                // the target is a negative
    bool xyz_mapping;             // set with the preferences' XYZ mapping quality mode
    bool run_writes_profile;      // the model's writer writes the profile file itself
    SPECTRUM illuminant_spectrum; // absent when its start is 0
    int32_t illuminant;           // 0 as shot, 1 "D65 + Std. Illuminant A"
    int32_t observer;             // 0 2-degree, 1 10-degree
    uint32_t creator;             // profile creator signature
    const char* copyright;
    uint32_t pcs;                 // connection-space signature
    int32_t method;               // profile type (0 "Art Repro / Archival", 1 "Photography", 3 "Scanner", ...)
    int32_t gray_weight;          // 0 "Auto", 1 "More", 2 "Much More"
    int32_t reserved;             // an expert setting no run reads
    bool dcp_output;              // write a DNG camera profile
    float exposure_offset;
    bool neutral_linearization;
    bool write_p1mx;              // write the private 'P1MX' tag
    int32_t delta_e_formula;      // 0 CIE76, 1 CIE94, 2 CIEDE2000, 3 CIEDE2000 variant L
    const char* camera_name;
    transferFunction transfer;
    TARGET_DEFINITIONS* targets;  // null without
    const char* temp_folder;      // null: the private working folder
    const char* image_info_xml;   // the private 'Exif' tag
    const char* job_xml;          // the private 'wofl' tag
};

// The request of one full computation.
struct SCAN_PROFILE
{
    const char* device_data_path;     // the ".pix" file
    const char* reference_data_path;  // the ".cie" file
    void* reserved;                   // not read
    const char* profile_path;
    uint32_t creator;                 // 'qmrk'
    char* copyright;
    DATA_FLAGS* data_flags;
    PROF_CREATION_FLAGS* creation_flags;
    DeltaE_Report* report;
    PROGRESS* progress;
};
