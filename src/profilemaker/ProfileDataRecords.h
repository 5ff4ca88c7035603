// Records of the profile computation: the fit statistics and the data-preparation options it
// hands to the colour library and the patch data preparation (each kept in the lowest library
// that reads it, and included here), the tables of the profile under construction, the request of
// a full computation, and the three records a profiling run hands over from its job.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "ColorScience/DeltaE_Report.h"
#include "ColorScience/Spectrum.h"
#include "patchdata/DATA_FLAGS.h"
#include "patchdata/ProfileTypes.h"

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
    // The grid's axis is the device value to this power (the input tables hold it); 1 or not
    // above 0: the device value itself.
    float axis_power = 1.0f;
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
    // The Bradford map (3 x 3, row by row) from the white of the light the reference was seen
    // under to the D50 of the connection space: the 'chad' tag, written where has_chad says so.
    float chad[9];
    bool has_chad;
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

// The targets of a run, in the order of the measurement files. Entry i of every per-target array
// belongs to the i-th target; the job fills at most cMaxTargets of them and leaves the two
// blocks zero. No pointers: a byte copy is complete.
struct TARGET_DEFINITIONS
{
    static constexpr int cMaxTargets = 64;
    static constexpr int cNameBytes = 256;

    int32_t count;                           // targets entered
    int32_t block1[cMaxTargets];             // not filled by the job
    int32_t first_patch[cMaxTargets];        // patches written before the target (running total)
    int32_t block2[2 * cMaxTargets];         // not filled by the job
    char vendor[cMaxTargets][cNameBytes];    // Latin-1, at most 255 characters, NUL-terminated
    char name[cMaxTargets][cNameBytes];      // likewise
    int32_t patches[cMaxTargets];
    int32_t pages[cMaxTargets];
    int32_t rows[cMaxTargets];
    int32_t columns[cMaxTargets];
};
static_assert(std::is_trivially_copyable<TARGET_DEFINITIONS>::value, "copied byte for byte");
static_assert(sizeof(TARGET_DEFINITIONS) == 34820, "layout shared with the job side");
static_assert(offsetof(TARGET_DEFINITIONS, vendor) == 1028 && offsetof(TARGET_DEFINITIONS, patches) == 33796,
              "layout shared with the job side");

// The expert options of one run, as the chart view takes them from the job.
struct EXPERT_SETTINGS
{
    int32_t illuminant = 0;        // camera illuminant choice (0 as shot, 1 "D65 + Std. Illuminant A")
    int32_t observer = 0;          // 0 CIE 1931 2 degree, 1 CIE 1964 10 degree
    int32_t method = kProfileTypePhotography;  // profile type number (Scanner asks for the polynomial model)
    int32_t gray_weight = 0;       // 0 "Auto", 1 "More", 2 "Much More"
    int32_t reserved = 0;          // always 0
    float exposure_offset = 0.0f;
    bool neutral_linearization = false;  // always false from the job
};
static_assert(std::is_trivially_copyable<EXPERT_SETTINGS>::value, "copied byte for byte");
static_assert(sizeof(EXPERT_SETTINGS) == 28 && offsetof(EXPERT_SETTINGS, exposure_offset) == 20,
              "layout shared with the job side");

// Optional overrides of the options a full computation otherwise sets itself; ignored unless
// `use` is set. The job passes none.
struct MAKE_PROFILE_PREFS
{
    bool use = false;
    bool transmissive = false;
    bool negative = false;
    int32_t quality_mode = 2;      // 0 .. 5: how "poly_quality" and its companions are set
    int32_t quality = 5;           // "poly_quality" in quality mode 3
    bool add_white_points = false;
    bool maintain_original_gray = false;
    bool data_switch_d = false;    // no run reads it
    bool data_switch_e = false;    // no run reads it
    bool single_gamma = false;
    bool data_switch_b = false;    // no run reads it
    bool map_relative = false;
    bool iterate_on_gamma_basic = false;
    bool iterate_on_gamma = false;
    bool merge_transform_with_alt = false;
    bool use_level = false;
    int32_t level = 98;            // whole-number level, replaces white_L with use_level
    bool use_white = false;
    int32_t white = 248;           // device white on 0 .. 255, with use_white
};
static_assert(std::is_trivially_copyable<MAKE_PROFILE_PREFS>::value, "copied byte for byte");
static_assert(sizeof(MAKE_PROFILE_PREFS) == 36 && offsetof(MAKE_PROFILE_PREFS, add_white_points) == 12
                  && offsetof(MAKE_PROFILE_PREFS, level) == 24 && offsetof(MAKE_PROFILE_PREFS, white) == 32,
              "layout shared with the job side");

// The camera illuminant choice of a dual-light camera profile ("D65 + Std. Illuminant A"): its two
// targets are shots under two lights, each at the exposure that suits its light.
constexpr int32_t kCameraIlluminantDual = 1;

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
    const char* temp_folder;      // the run's folder of intermediate files (the private working
                                  // folder); the measurement text goes there in every case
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
