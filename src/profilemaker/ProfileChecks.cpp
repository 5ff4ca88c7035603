// Checks of written profiles, the quick profile's test data and the six-channel colour match.
#include "ProfileChecks.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ColorSync_Utils.h"
#include "ICC_Templates.h"
#include "PolyData.h"
#include "PowMat.h"
#include "patchdata/CgatsDataReader.h"
#include "patchdata/CollectData.h"
#include "platform/PrivateTempFolder.h"

namespace {

// Shared by the three checks below, so a profile file, a profile in memory and a single patch are
// converted the same way and their differences can be compared.
constexpr uint32_t kRelative = 1;

// Works on the transform that the caller opened with CS_InitDevice2Lab; no handle is passed, so
// the caller must open it first and close it afterwards whatever comes back. An early return
// leaves the report untouched, but the de2000 values of the patches already done stay written.
short compare(CollectData* device, CollectData* reference, int formula, DeltaE_Report* report)
{
    if (!device || !reference) return -50;
    // Sets of unequal length are compared over their common leading patches. With no patch at all
    // the loop is skipped and the report comes out as zeros with status 0.
    const int32_t n = std::min(device->count, reference->count);
    double sum = 0, sum2 = 0, max = 0, gbSum = 0, gbMax = 0;
    int counted = 0, gb = 0;
    for (int32_t i = 0; i < n; ++i) {
        LABCol ref{};
        if (reference->mLAB_Entry(i, &ref) != 0) return kCheckNoColorimetry;
        const G_COLOR& d = device->colors[i];
        CSColor c{};
        // The encoding is 16 bits wide: a device value of 128 becomes 128 x 257 = 32896, and 255
        // becomes 65535.
        for (int k = 0; k < 3; ++k) c.c[k] = CS_Encode8(d.device[k]);
        // Converts in place: c holds device values before the call and encoded Lab after it.
        if (const short s = CS_Device2Lab(&c, &c, 1)) return s;
        const float dE = deltaE_T(ref, CS_DecodeLab(c), formula);
        reference->colors[i].de2000 = dE;
        // The test comes after de2000 is stored, so ignored patches still get their own difference
        // and are only kept out of the statistics.
        if (d.control[0] == 'I') continue;
        sum += dE, sum2 += double(dE) * dE, max = std::max(max, double(dE)), ++counted;
        // GB patches count twice, in the overall figures above and in their own mean and maximum.
        if (std::strncmp(d.control, "GB", 2) == 0) gbSum += dE, gbMax = std::max(gbMax, double(dE)), ++gb;
    }
    if (report) {
        report->mean = counted ? float(sum / counted) : 0;
        report->max = float(max);
        // Sample standard deviation from the running sums. Differences 1, 2, 3 give sum 6 and sum2
        // 14, so (14 x 3 - 36) / (2 x 3) = 1 and the root is 1. Rounding can push the numerator
        // slightly below zero for nearly equal values, hence the clamp before the root; a single
        // patch would divide by zero, hence the count test.
        report->std_dev =
            counted > 1 ? float(std::sqrt(std::max(0.0, (sum2 * counted - sum * sum) / ((counted - 1.0) * counted)))) : 0;
        report->gb_mean = gb ? float(gbSum / gb) : 0;
        report->gb_max = float(gbMax);
    }
    return 0;
}

} // namespace

short CheckICC_ScanProfile(const char* profile, bool byPath, CollectData* device, CollectData* reference, int formula,
                           DeltaE_Report* report)
{
    // The flag is passed inverted: profileFilePath gets true when the profile is given by name.
    const std::string path = profileFilePath(profile, !byPath, 3);
    uint32_t space = 0;
    if (const short s = CS_InitDevice2Lab(path.c_str(), &space, nullptr, kRelative)) return s;
    const short s = compare(device, reference, formula, report);
    // Closes the transform before the status is returned, so a failed comparison does not leave it
    // open.
    CS_DeInitDevice2Lab();
    return s;
}

short CheckICC_ScanProfile(const uint8_t* profile, uint32_t length, CollectData* device, CollectData* reference,
                           int formula, DeltaE_Report* report)
{
    uint32_t space = 0;
    if (const short s = CS_InitDevice2Lab(profile, length, &space, nullptr, kRelative)) return s;
    const short s = compare(device, reference, formula, report);
    CS_DeInitDevice2Lab();
    return s;
}

// Needs no patch sets: it opens the profile, converts one colour and closes it again.
short CheckICC_ScanProfile(const uint8_t* profile, uint32_t length, const RGBCol& rgb, const LABCol& reference,
                           int formula, float* difference)
{
    uint32_t space = 0;
    if (const short s = CS_InitDevice2Lab(profile, length, &space, nullptr, kRelative)) return s;
    CSColor c{};
    c.c[0] = CS_Encode8(rgb.R), c.c[1] = CS_Encode8(rgb.G), c.c[2] = CS_Encode8(rgb.B);
    const short s = CS_Device2Lab(&c, &c, 1);
    CS_DeInitDevice2Lab();
    // Written only after a successful conversion; on failure the caller's value stays as it was.
    if (s == 0 && difference) *difference = deltaE_T(reference, CS_DecodeLab(c), formula);
    return s;
}

short FillTestData(int capacity, bool* ignore, char* codes, double* rgb, double* xyz)
{
    if (!ignore || !codes || !rgb || !xyz) return -1;
    const QString folder = vx_platform::privateWorkFolder();
    if (folder.isEmpty()) return -1;
    CollectData device, reference;
    // The reader takes the address of a set pointer, so these two lend it the local sets, which
    // are then read directly below.
    CollectData* d = &device;
    CollectData* r = &reference;
    short s = CollectTheData((folder + QStringLiteral("/test.pix")).toLocal8Bit().constData(), &d);
    if (s == 0) s = CollectTheData((folder + QStringLiteral("/test.cie")).toLocal8Bit().constData(), &r);
    if (s) return s;
    const int m = std::min(device.count, reference.count);
    if (m < 1) return -2;
    // Both size checks come before the first write, so on an error the caller's arrays are
    // unchanged.
    if (m > capacity) return -3;
    // Covers the full capacity, so entries from m on read as ignored and without a code; their rgb
    // and xyz values are not written.
    std::fill(ignore, ignore + capacity, true);
    std::fill(codes, codes + 3 * size_t(capacity), '\0');
    for (int i = 0; i < m; ++i) {
        // Starts at zero, so an entry that leaves it unwritten ends up ignored below.
        XYZCol x{};
        reference.mXYZ_Entry(i, &x);
        for (int k = 0; k < 3; ++k) rgb[3 * i + k] = device.colors[i].device[k];
        xyz[3 * i] = x.X, xyz[3 * i + 1] = x.Y, xyz[3 * i + 2] = x.Z;
        // Codes are packed three bytes to a patch without a terminator, the layout
        // CreateInputProfile reads.
        std::memcpy(codes + 3 * i, device.colors[i].control, 3);
        // A zero reference read back through Lab comes out a few 1e-8.
        ignore[i] = std::fabs(x.X) < 1e-6f && std::fabs(x.Y) < 1e-6f && std::fabs(x.Z) < 1e-6f;
    }
    return 0;
}

namespace {

// A null model_ is the only sign of a failed set-up, and DoMatch tests it on each call.
class MultiChannelColorMatchImpl : public MultiChannelColorMatch
{
public:
    MultiChannelColorMatchImpl(const double* vector, int count, int channels, unsigned flags) : flags_(flags)
    {
        if (channels != 6 || !vector || count <= 0) return;
        short status = 0;
        auto model = std::make_unique<PowMat>(nullptr, &status);
        if (status) return;
        // The model reads and writes its parameters in arrays of its owner.
        OptimParams p{0, 6, 0, int32_t(flags), matrix_, matrixOffsets_, inOffsets_, outOffsets_, inBias_, inCurve_,
                      inGamma_, outBias_, outCurve_, outGamma_};
        // The parameter arrays have to be attached before mSetVector, which fills the model from
        // the vector.
        model->mInit(&p);
        // The vector is const here while mSetVector is handed a writable pointer, so it gets a
        // copy.
        std::vector<double> v(vector, vector + count);
        model->mSetVector(v.data(), count, 6, flags);
        model_ = std::move(model);
    }
    void DoMatch(const double* first, const double* second, double* xyz) override
    {
        // Without a model xyz keeps whatever the caller had in it.
        if (!model_) return;
        // The first triple goes to channels 1 to 3 and the second to 4 to 6, the order in which
        // the six-channel fit builds its patches.
        float in[6] = {float(first[0]), float(first[1]), float(first[2]),
                       float(second[0]), float(second[1]), float(second[2])};
        float out[3] = {};
        model_->mExecuteTransform(6, in, out, flags_, false);
        for (int k = 0; k < 3; ++k) xyz[k] = out[k];
    }

private:
    // The model keeps working in these arrays, so they must live as long as it does.
    double matrix_[3 * kOptMaxChannels] = {}, matrixOffsets_[kOptMaxChannels] = {}, inOffsets_[kOptMaxChannels] = {},
           outOffsets_[kOptMaxChannels] = {}, inBias_[kOptMaxChannels] = {}, inCurve_[kOptMaxChannels] = {},
           inGamma_[kOptMaxChannels] = {}, outBias_[kOptMaxChannels] = {}, outCurve_[kOptMaxChannels] = {},
           outGamma_[kOptMaxChannels] = {};
    unsigned flags_;
    // Declared after the arrays, so it is destroyed before them.
    std::unique_ptr<PowMat> model_;
};

} // namespace

// The caller owns the object and deletes it. Unsupported arguments still give an object, not null.
MultiChannelColorMatch* MultiChannelColorMatch::Create(const double* vector, int count, int channels, unsigned flags)
{
    return new MultiChannelColorMatchImpl(vector, count, channels, flags);
}
