// Set-up of a profile under construction: layout, identity buffers, copies, target text and the
// matrix-based lutAtoB table. The writer is in ICC_ProfileWriter.cpp.
#include "ICC_CamProf_DATA.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ColorScience/IccSignature.h"

namespace {

constexpr short kNoErr = 0;
constexpr short kMemFullErr = -108;
constexpr short kFileErr = -1;
// A grid beyond this is refused by the allocation (8 inputs of 32 points would need terabytes).
constexpr uint64_t kMaxGridBytes = uint64_t(1) << 30;
// A target text beyond this is not read into a profile.
constexpr long kMaxTargetBytes = 64L << 20;

// What a device space fixes in a table's shape. A zero leaves the record's own input count and
// grid points in place, so mInit then sizes the grid from what the record already holds.
struct Layout
{
    int16_t mabInputs, mabPoints;  // 0: the lutAtoB form does not take the space
    int16_t lutInputs;             // 0: outside the table
};

// The argument a is the grid size mInit picked, 2 or 32; in the lutAtoB form it applies to RGB
// alone. The sizes for 4 to 6 channels drop as inputs are added, because the nodes grow as points
// to the power of inputs: 17^4 = 83521, 12^5 = 248832, 7^6 = 117649.
Layout layoutOf(uint32_t space, int16_t a)
{
    if (space == iccSignature("RGB ")) return {3, a, 3};
    if (space == iccSignature("3CLR") || space == iccSignature("CMY ")) return {0, 0, 3};
    if (space == iccSignature("4CLR")) return {4, 17, 4};
    if (space == iccSignature("5CLR")) return {5, 12, 5};
    if (space == iccSignature("6CLR")) return {6, 7, 6};
    if (space == iccSignature("7CLR")) return {0, 0, 7};
    if (space == iccSignature("8CLR")) return {0, 0, 8};
    return {0, 0, 0};
}

// Bytes of a grid with three outputs per node: 3 inputs of 32 points at 2 bytes give 6 x 32768 =
// 196608. The loop stops once the product passes kMaxGridBytes, so 64 bits cannot wrap. Such a
// size comes back as kMaxGridBytes + 1, which still fits a signed 32-bit field and which the
// allocation refuses.
uint32_t gridBytes(int points, int inputs, int valueBytes)
{
    uint64_t n = uint64_t(valueBytes) * 3u;
    for (int i = 0; i < inputs && n <= kMaxGridBytes; ++i) n *= uint64_t(std::max(points, 0));
    return n > kMaxGridBytes ? uint32_t(kMaxGridBytes + 1) : uint32_t(n);
}

// An identity ramp over `bytes`: 8-bit entries 0 .. 255 for a table of 256 bytes, else 16-bit
// entries from 0 to 65535 (k x 257 for 256 entries).
void* identityTable(int bytes)
{
    if (bytes <= 0) return nullptr;
    void* t = std::malloc(size_t(bytes));
    if (!t) return nullptr;
    if (bytes == 256) {
        auto* p = static_cast<uint8_t*>(t);
        for (int k = 0; k < 256; ++k) p[k] = uint8_t(k);
        return t;
    }
    auto* p = static_cast<uint16_t*>(t);
    const int n = bytes / 2;
    // The product fits 32 bits for up to 65536 entries. A table of one entry gets 0, since n - 1
    // would divide by zero.
    for (int k = 0; k < n; ++k) p[k] = n > 1 ? uint16_t(uint32_t(k) * 65535u / uint32_t(n - 1)) : 0;
    // An odd length leaves one byte outside the 16-bit entries; zeroing it keeps uninitialised
    // memory out of the table.
    if (bytes % 2) static_cast<uint8_t*>(t)[bytes - 1] = 0;
    return t;
}

// count must not exceed the length the pointer array was allocated with, or the loop reads past
// it. Null slots are accepted by free, so a half-built set can be released, and clearing the
// reference makes a second call do nothing.
template <typename T>
void freeTables(T**& tables, int count)
{
    if (!tables) return;
    for (int i = 0; i < count; ++i) std::free(tables[i]);
    std::free(tables);
    tables = nullptr;
}

// count tables of `bytes` identity entries; false when memory runs out (what exists stays).
template <typename T>
bool identityTables(T**& tables, int count, int bytes)
{
    freeTables(tables, count);
    if (count <= 0) return true;
    // Zeroed slots matter here: if a later table cannot be allocated, the slots after it are null
    // and freeTables can still walk the whole array.
    tables = static_cast<T**>(std::calloc(size_t(count), sizeof(T*)));
    if (!tables) return false;
    for (int i = 0; i < count; ++i) {
        tables[i] = static_cast<T*>(identityTable(bytes));
        // A null table is a failure only when bytes were asked for; with a size of zero the slots
        // stay null and the call succeeds.
        if (!tables[i] && bytes > 0) return false;
    }
    return true;
}

// Reads the counts stored in the table, so it has to run before inputs or outputs are overwritten.
// Shape and sizes stay as they are.
void releaseCLUT(CLUT& t)
{
    freeTables(t.in_tables, t.inputs);
    freeTables(t.out_tables, t.outputs);
    std::free(t.grid);
    t.grid = nullptr;
}

void releaseMab(CLUT_mAB& t)
{
    freeTables(t.b_curves, t.outputs);
    freeTables(t.m_curves, t.outputs);
    freeTables(t.a_curves, t.inputs);
    std::free(t.grid);
    t.grid = nullptr;
}

// Replaces the grid with a zeroed one and the curves with identities, so earlier contents are
// lost. On failure the parts already built stay in the table until releaseMab.
short allocateMab(CLUT_mAB& t)
{
    std::free(t.grid);
    t.grid = nullptr;
    // A size of zero or less leaves the table without a grid and is no error. The oversize value
    // from gridBytes fails this test and ends in kMemFullErr below.
    if (t.grid_bytes > 0 && uint64_t(t.grid_bytes) <= kMaxGridBytes) {
        t.grid = static_cast<uint16_t*>(std::calloc(size_t(t.grid_bytes), 1));
        if (!t.grid) return kMemFullErr;
    } else if (t.grid_bytes > 0) {
        return kMemFullErr;
    }
    if (!identityTables(t.b_curves, t.outputs, t.bm_curve_bytes)) return kMemFullErr;
    if (!identityTables(t.m_curves, t.outputs, t.bm_curve_bytes)) return kMemFullErr;
    if (!identityTables(t.a_curves, t.inputs, t.a_curve_bytes)) return kMemFullErr;
    return kNoErr;
}

} // namespace

ICC_CamProf_DATA::ICC_CamProf_DATA(PROF_STRUCTURE* profile_, short* status) : profile(profile_), make_and_model{}
{
    // mInit must come first, because mAllocate takes its counts and byte sizes from the layout.
    // Both profile and status are dereferenced, so neither may be null.
    mInit(false);
    *status = mAllocate();
}

ICC_CamProf_DATA::ICC_CamProf_DATA(PROF_STRUCTURE* profile_, short* status, bool full_grid)
    : profile(profile_), make_and_model{}
{
    mInit(full_grid);
    *status = mAllocate();
}

ICC_CamProf_DATA::ICC_CamProf_DATA(PROF_STRUCTURE* profile_, bool skip_setup, short* status)
    : profile(profile_), make_and_model{}
{
    // Skipping the set-up does not change ownership: the destructor still releases the record's
    // buffers through mDispose.
    if (skip_setup) return;
    mInit(false);
    *status = mAllocate();
}

ICC_CamProf_DATA::~ICC_CamProf_DATA()
{
    mDispose();
}

// Sets shapes, sizes and defaults only; no buffer is allocated or freed here. It also clears the
// camera identity and the present flags, so mSetMakeAndModel and the mHasA2B calls have to follow
// it.
void ICC_CamProf_DATA::mInit(bool full_grid)
{
    make_and_model = {};
    PROF_STRUCTURE& p = *profile;
    std::fill(p.media_black, p.media_black + 3, 0.0f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) p.colorant[i][j] = i == j ? 1.0f : 0.0f;
    if (p.pcs == 0 || p.pcs == iccSignature("    ")) p.pcs = iccSignature("Lab ");
    // Two points are enough for an identity cube under a matrix, since interpolation between the
    // corners is linear. Other cases take 32.
    const int16_t a = p.pcs == iccSignature("XYZ ") && !full_grid ? 2 : 32;
    const Layout layout = layoutOf(p.device_space, a);

    // 512 bytes are 256 entries of 16 bits per curve. For RGB the grid takes 196608 bytes with 32
    // points and 48 with 2.
    auto layMab = [&](CLUT_mAB& t) {
        if (layout.mabInputs) {
            t.inputs = layout.mabInputs;
            t.grid_points = layout.mabPoints;
        }
        t.outputs = 3;
        t.a_curve_bytes = t.bm_curve_bytes = 512;
        t.grid_bytes = int32_t(gridBytes(t.grid_points, t.inputs, 2));
    };
    if (p.a2b0_is_mab) {
        layMab(p.a2b0_mab);
        // The second lutAtoB table is laid out for RGB alone; for other device spaces it keeps the
        // shape found in the record.
        if (p.a2b1_is_mab && p.device_space == iccSignature("RGB ")) layMab(p.a2b1_mab);
    } else {
        CLUT& t = p.luts[0];
        if (layout.lutInputs) {
            t.inputs = layout.lutInputs;
            t.grid_points = a;
        }
        t.outputs = 3;
        const bool wide = t.type == iccSignature("mft2");
        // A 16-bit table gets 256 entries in 512 bytes, an 8-bit one 256 entries in 256 bytes, the
        // length at which identityTable switches to 8-bit values.
        t.in_table_bytes = t.out_table_bytes = wide ? 512 : 256;
        t.grid_bytes = gridBytes(t.grid_points, t.inputs, wide ? 2 : 1);
    }
    // With the flags down, the mAllocate call in the constructors makes no lut grid and no copies.
    // A caller that wants them sets the flags and calls mAllocate again.
    for (CLUT& t : p.luts) t.present = false;
}

// Every call resets the tone curves to gamma 1.0, the curves and tables to identities and the
// lutAtoB grids to zero, so values must be filled in after the last call. A grid already in
// luts[0] is kept.
short ICC_CamProf_DATA::mAllocate()
{
    PROF_STRUCTURE& p = *profile;
    CLUT& lut = p.luts[0];
    if (lut.present && !lut.grid) {
        if (uint64_t(lut.grid_bytes) > kMaxGridBytes) return kMemFullErr;
        // At least one byte is requested, because calloc may return null for a size of zero and
        // that would read as a failure.
        lut.grid = std::calloc(std::max<size_t>(lut.grid_bytes, 1), 1);
        if (!lut.grid) return kMemFullErr;
    }
    for (int c = 0; c < 3; ++c) {
        std::free(p.trc[c]);
        // A single entry is a gamma in thousandths, so 1000 means 1.0; mSetCLUT_XYZ divides it by
        // 1000 again.
        p.trc_entries[c] = 1;
        p.trc[c] = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t)));
        if (!p.trc[c]) return kMemFullErr;
        p.trc[c][0] = 1000;
    }
    if (p.a2b0_is_mab) {
        short status = allocateMab(p.a2b0_mab);
        if (status) return status;
        if (p.a2b1_is_mab) {
            status = allocateMab(p.a2b1_mab);
            if (status) return status;
        }
    } else {
        if (!identityTables(lut.in_tables, lut.inputs, lut.in_table_bytes)) return kMemFullErr;
        if (!identityTables(lut.out_tables, lut.outputs, lut.out_table_bytes)) return kMemFullErr;
    }
    // The copies come last, when luts[0] has its grid and tables; made earlier they would lack
    // them.
    for (int k : {2, 4})
        if (p.luts[k].present) {
            const int status = CopyCLUT(&p.luts[0], &p.luts[k]);
            if (status) return short(status);
        }
    return kNoErr;
}

// Releases both table forms whatever the form flags say, so buffers of the form not in use go too.
// The pointers are nulled, which lets a second call, such as the destructor's, find nothing to
// free.
void ICC_CamProf_DATA::mDispose()
{
    if (!profile) return;
    PROF_STRUCTURE& p = *profile;
    for (int c = 0; c < 3; ++c) {
        std::free(p.trc[c]);
        p.trc[c] = nullptr;
    }
    releaseMab(p.a2b0_mab);
    releaseMab(p.a2b1_mab);
    for (CLUT& t : p.luts) releaseCLUT(t);
    std::free(p.target_text);
    p.target_text = nullptr;
}

// Copies shape, sizes, matrix, tables and grid but not the present flag, which stays the caller's.
// After a failure the target holds a partial copy that releaseCLUT can free.
int ICC_CamProf_DATA::CopyCLUT(CLUT* from, CLUT* to)
{
    // Without this test, releasing the target would destroy the source before it is read.
    if (from == to) return kNoErr;
    // Runs before the new counts are stored, since it frees by the old ones.
    releaseCLUT(*to);
    to->type = from->type;
    to->inputs = from->inputs;
    to->outputs = from->outputs;
    to->in_table_bytes = from->in_table_bytes;
    to->out_table_bytes = from->out_table_bytes;
    to->grid_points = from->grid_points;
    to->grid_bytes = from->grid_bytes;
    std::copy(from->matrix, from->matrix + 9, to->matrix);

    auto copyTables = [](void** src, void**& dst, int count, int bytes) {
        if (count <= 0) return true;
        dst = static_cast<void**>(std::calloc(size_t(count), sizeof(void*)));
        if (!dst) return false;
        for (int i = 0; i < count; ++i) {
            // A missing source table becomes a null slot in the copy, not an error.
            if (!src || !src[i] || bytes <= 0) continue;
            dst[i] = std::malloc(size_t(bytes));
            if (!dst[i]) return false;
            std::memcpy(dst[i], src[i], size_t(bytes));
        }
        return true;
    };
    if (!copyTables(from->in_tables, to->in_tables, to->inputs, to->in_table_bytes)) return kMemFullErr;
    if (!copyTables(from->out_tables, to->out_tables, to->outputs, to->out_table_bytes)) return kMemFullErr;
    if (from->grid && to->grid_bytes > 0) {
        to->grid = std::malloc(to->grid_bytes);
        if (!to->grid) return kMemFullErr;
        std::memcpy(to->grid, from->grid, to->grid_bytes);
    }
    return kNoErr;
}

// The flag acts at the next mAllocate, which makes the grid of luts[0] only when it is set.
void ICC_CamProf_DATA::mHasA2B0_Tbl(bool present)
{
    profile->luts[0].present = present;
}

// When set, the next mAllocate fills luts[2] as a copy of luts[0]; the writer then gives A2B1 its
// own data instead of sharing A2B0's.
void ICC_CamProf_DATA::mHasA2B1_Tbl(bool present)
{
    profile->luts[2].present = present;
}

void ICC_CamProf_DATA::mHasA2B2_Tbl(bool present)
{
    profile->luts[4].present = present;
}

// Stored by value. The writer adds the 'mmod' tag only when the manufacturer is not 0.
void ICC_CamProf_DATA::mSetMakeAndModel(CameraMakeAndModel* makeAndModel)
{
    make_and_model = *makeAndModel;
}

short ICC_CamProf_DATA::mSetTarget(char const* path)
{
    return ICC_Set_Scanner_Target(profile, path);
}

// The old text goes first, so after any failure the record has no target text rather than a stale
// one.
short ICC_Set_Scanner_Target(PROF_STRUCTURE* profile, char const* path)
{
    std::free(profile->target_text);
    profile->target_text = nullptr;
    std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return kNoErr;
    // Closes the file on every return below.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(f, std::fclose);
    if (std::fseek(f, 0, SEEK_END) != 0) return kFileErr;
    const long size = std::ftell(f);
    // A failed ftell gives -1 and is caught here, before the size reaches malloc.
    if (size < 0 || size > kMaxTargetBytes || std::fseek(f, 0, SEEK_SET) != 0) return kFileErr;
    char* text = static_cast<char*>(std::malloc(size_t(size) + 1));
    if (!text) return kMemFullErr;
    if (std::fread(text, 1, size_t(size), f) != size_t(size)) {
        std::free(text);
        return kFileErr;
    }
    // The buffer has one byte beyond the file's size for this terminator.
    text[size] = '\0';
    profile->target_text = text;
    return kNoErr;
}

// Needs the table laid out and allocated, and the tone curves and p1mx_matrix already filled. The
// cube passes values through, so the colour conversion is left to the A curves and the matrix.
short ICC_CamProf_DATA::mSetCLUT_XYZ(CLUT_mAB* t, unsigned int deviceSpace)
{
    if (deviceSpace != iccSignature("RGB ")) return kFileErr;
    if (!FillIdentityCube(t)) return kFileErr;
    // XYZ 1.0 is encoded as 32768 of 65535, about half of the curve range, hence the factor 0.5.
    for (int i = 0; i < 9; ++i) t->matrix[i] = profile->p1mx_matrix[i] * 0.5f;
    std::fill(t->offsets, t->offsets + 3, 0.0f);

    for (int c = 0; c < t->inputs && t->a_curves; ++c) {
        const int n = t->a_curve_bytes / 2;
        if (n < 1 || !t->a_curves[c]) continue;
        // Only the first entry of the tone curve is read, as a gamma in thousandths: 2200 gives
        // 2.2. A channel without a curve gets 1.0.
        const double gamma = c < 3 && profile->trc[c] ? profile->trc[c][0] / 1000.0 : 1.0;
        // With gamma 2.0, entry 51 is (51 / 255)^2 = 0.04, stored as 2621. The divisor suits 256
        // entries; in a longer curve the entries past 255 are held at 65535.
        for (int k = 0; k < n; ++k)
            t->a_curves[c][k] = uint16_t(std::min(65535.0, std::pow(k / 255.0, gamma) * 65535.0));
    }
    return kNoErr;
}

// Fills buffers the target already has and allocates none; a grid or curve missing on either side
// is skipped. The B curves are copied before they are moved, so repeating the call starts again
// from the colorimetric ones when those exist.
void PerceptualFromColorimetric(const CLUT_mAB& c, CLUT_mAB* p)
{
    if (p->grid && c.grid) std::memcpy(p->grid, c.grid, size_t(std::min(c.grid_bytes, p->grid_bytes)));
    auto copy = [](uint16_t* const* from, uint16_t** to, int count, int bytes, int toBytes) {
        if (!from || !to) return;
        for (int i = 0; i < count; ++i)
            if (from[i] && to[i]) std::memcpy(to[i], from[i], size_t(std::min(bytes, toBytes)));
    };
    copy(c.a_curves, p->a_curves, std::min(c.inputs, p->inputs), c.a_curve_bytes, p->a_curve_bytes);
    copy(c.m_curves, p->m_curves, std::min(c.outputs, p->outputs), c.bm_curve_bytes, p->bm_curve_bytes);
    copy(c.b_curves, p->b_curves, std::min(c.outputs, p->outputs), c.bm_curve_bytes, p->bm_curve_bytes);
    std::copy(c.matrix, c.matrix + 9, p->matrix);
    std::copy(c.offsets, c.offsets + 3, p->offsets);
    if (!p->b_curves) return;
    // The B curves are the table's last stage, on the connection space's encoding (1.0 of a
    // curve is 65535 / 32768 of XYZ): each is moved by the map that keeps D50's white and takes
    // XYZ 0 to the perceptual black, channel by channel, as a reader's black point scaling undoes.
    const double white[3] = {0.9642, 1.0, 0.8249};
    const double black[3] = {0.00336, 0.0034731, 0.00287};
    const int n = p->bm_curve_bytes / 2;
    for (int i = 0; i < std::min<int>(p->outputs, 3); ++i) {
        if (!p->b_curves[i]) continue;
        // For Y, entry 0 becomes 0.0034731 x 32768 = 113.8, stored as 114, while 32768 (Y 1.0)
        // stays 32768. Each channel uses its own black and white, so the D50 white keeps its
        // colour.
        const double scale = 1.0 - black[i] / white[i];
        for (int k = 0; k < n; ++k) {
            const double e = black[i] * 32768.0 + scale * p->b_curves[i][k];
            p->b_curves[i][k] = uint16_t(std::clamp(std::lround(e), 0L, 65535L));
        }
    }
}

bool FillIdentityCube(CLUT_mAB* t)
{
    // Six bytes per node are three 16-bit outputs. The product is taken in 64 bits, as the limit
    // of 256 points would overflow 32.
    const int g = t->grid_points;
    if (t->inputs != 3 || t->outputs != 3 || g < 2 || g > 256 || !t->grid
        || int64_t(t->grid_bytes) < int64_t(g) * g * g * 6)
        return false;
    // Every axis 0, step, 2 step, ... with the values above 65535 taken as 65535.
    const uint32_t step = 65536u / uint32_t(g - 1);
    // For 2 points the step is 65536 and the upper node is held at 65535; without the limit it
    // would wrap to 0 in 16 bits.
    auto value = [&](int i) { return uint16_t(std::min<uint32_t>(uint32_t(i) * step, 65535u)); };
    uint16_t* out = t->grid;
    // The first channel varies slowest and the third fastest, the node order of an ICC grid.
    for (int r = 0; r < g; ++r)
        for (int gg = 0; gg < g; ++gg)
            for (int b = 0; b < g; ++b) {
                *out++ = value(r);
                *out++ = value(gg);
                *out++ = value(b);
            }
    return true;
}
