// The set-up and writing of a profile under construction (PROF_STRUCTURE): the table layout for
// the device and connection spaces, identity contents for every table and curve, the target text,
// the matrix-based lutAtoB table, and the ICC writer (version 2.0 or 4.3, file or buffer).
//
// The object owns every buffer its set-up allocates in the record (C allocator) and releases them
// on destruction, together with buffers a driver put into the record before the set-up.
#pragma once

#include <cstdint>

#include "PolyData.h"
#include "ProfileDataRecords.h"

struct DCP_Options;
class PowMat;

class ICC_CamProf_DATA
{
public:
    // Layout without a full XYZ grid, then identity buffers; the status of mAllocate.
    ICC_CamProf_DATA(PROF_STRUCTURE* profile, short* status);
    ICC_CamProf_DATA(PROF_STRUCTURE* profile, short* status, bool full_grid);
    // With skip_setup the record and the status are left as they are.
    ICC_CamProf_DATA(PROF_STRUCTURE* profile, bool skip_setup, short* status);
    ~ICC_CamProf_DATA();
    ICC_CamProf_DATA(const ICC_CamProf_DATA&) = delete;
    ICC_CamProf_DATA& operator=(const ICC_CamProf_DATA&) = delete;

    // Lays out the tables: lutAtoB grids of 32 points for RGB (17, 12, 7 for 4 to 6 channels),
    // lut16/lut8 grids of 32 points; an 'XYZ ' connection space without full_grid gets a
    // 2-point grid (an identity cube under a matrix). A missing connection space becomes 'Lab '.
    void mInit(bool full_grid);
    // Tone curves of gamma 1.0, identity curves and tables, grids of present tables, copies of
    // luts[0] for luts[2] and luts[4] when present. 0, or -108 (what exists stays for mDispose).
    short mAllocate();
    void mDispose();
    // to becomes a copy of from with its own tables and grid. 0 or -108.
    int CopyCLUT(CLUT* from, CLUT* to);

    void mHasA2B0_Tbl(bool present);
    void mHasA2B1_Tbl(bool present);
    void mHasA2B2_Tbl(bool present);
    void mSetMakeAndModel(CameraMakeAndModel* makeAndModel);
    // Reads the measurement file for the 'targ' tag. 0, also for a file that cannot be opened
    // (no tag then); -108; -1 when the file cannot be read whole.
    short mSetTarget(char const* path);
    // The matrix-based lutAtoB table: A curves from the tone curves' gammas, p1mx_matrix x 0.5,
    // an identity grid. -1 for a device space other than 'RGB ' or a grid too small for its points.
    short mSetCLUT_XYZ(CLUT_mAB* table, unsigned int deviceSpace);

    // Writes the profile (header, tag table of 19 + n entries, tags) to path, or with a buffer
    // into it. 0 (also for a file in place whose folder the disk failed to record, see
    // ProfileSaveStatus); 1 when the file cannot be written (the previous file stays); -108; -32757 for
    // more tags than the table holds; -50 for a buffer whose capacity the profile exceeds.
    // capacity is the buffer's size on the way in, the profile's length on the way out.
    short mWriteProfile(char const* path, unsigned int creator, char* copyright, char const* imageInfo,
                        char const* jobText, bool matrix_only, bool with_p1mx, bool version4,
                        unsigned char* buffer, unsigned long* capacity);

    // Writes the DNG camera profile of a fitted model (DcpProfileWriter.cpp). A path ending in
    // ".dcp" is the file; any other path gives its base name, and the file is that name + ".dcp"
    // in the camera-profile folder. Dual: second (the illuminant-A model) gives ColorMatrix1 and
    // first (D65) ColorMatrix2. The file is written beside the target and renamed: 0; 1001 when
    // it cannot be created; 1002 when it cannot be written; -108; the status of
    // PowMat::mComputeDNGextras. On failure no file is left and an older one stays unchanged; a
    // file in place whose folder the disk failed to record is written (ProfileSaveStatus).
    short mWriteDNGProfile(char const* path, char const* model, unsigned int creator, char const* copyright,
                           char const* imageInfo, char const* job, PowMat* first, PowMat* second,
                           DCP_Options* options);

    // The colour correction of the DNG writer's hue/saturation map: the hue and region steps of
    // PD_Lab2Lab, with L* limited to 0 .. 100 and chroma to 181 but a* and b* not limited.
    static void Lab2Lab(LABCol* lab, ColorCorrStruct* corr);

    PROF_STRUCTURE* profile;
    CameraMakeAndModel make_and_model;
};

// Reads a whole text file into a new NUL-terminated buffer stored as the record's target text
// (a previous one is released). The status of ICC_CamProf_DATA::mSetTarget.
short ICC_Set_Scanner_Target(PROF_STRUCTURE* profile, char const* path);
// The identity cube of a three-input lutAtoB grid: every axis 0, step, 2 step, ... with step
// 65536 / (points - 1) and the values above 65535 taken as 65535 (0 .. 65534 for 32 points).
// false, nothing written, for another shape or a grid too small for its points.
// The perceptual table of a version 4 profile from its colorimetric one (both laid out alike): the
// same table, its output taken onto the perceptual connection space, whose black is the reference
// medium's (Y 0.0034731) and whose white is D50. A reader of a version 4 profile takes perceptual
// values so, and scales them back to its own black: a colorimetric table written as the perceptual
// one would have every shadow below that black clipped there.
void PerceptualFromColorimetric(const CLUT_mAB& colorimetric, CLUT_mAB* perceptual);
bool FillIdentityCube(CLUT_mAB* table);
