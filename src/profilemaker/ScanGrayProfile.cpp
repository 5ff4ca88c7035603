// The grey profile run.
#include "ScanGrayProfile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ColorScience/Curves.h"
#include "ColorScience/IccSignature.h"
#include "DcpProfileWriter.h"
#include "ICC_Templates.h"
#include "ScanPrefs.h"
#include "patchdata/CollectData.h"
#include "patchdata/GreyCurves.h"
#include "patchdata/PatchExtraction.h"
#include "patchdata/WhiteNormalisation.h"

namespace {

// Builds a greyscale input profile from paired device and reference patches by reducing them to
// one 256-entry curve from device value to L*. The run prepares both sets, then takes the curve
// from the grey-balance patches, or fits a power law to near-neutral ones when there are none.
// That forward curve feeds the error statistics and then one of two writers, DNG or ICC. Each step
// hands back a status, and the first non-zero one ends the run.
constexpr short kMemFullErr = -108;
constexpr unsigned kDcpBufferBytes = 20000;

// The last component of a path (the whole path without '/'), without the extension when the name
// holds it.
std::string profileName(const char* path, const char* extension)
{
    std::string name = path ? path : "";
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    if (name.size() > 255) name.resize(255);
    // Exactly four characters are cut, which fits the two extensions passed here, ".dcp" and
    // ".icc": "/a/scan.icc" gives "scan".
    if (name.find(extension) != std::string::npos && name.size() >= 4) name.resize(name.size() - 4);
    return name;
}

bool ignored(const G_COLOR& c)
{
    return c.control[0] == 'I';
}

// The forward curve at a device value (0 to 255), interpolated between its 16-bit entries, as L*.
double predictedL(const Curves& forward, float device)
{
    const double x = std::clamp(double(device), 0.0, 255.0);
    // The cap at 254 keeps i + 1 inside the 256 entries: device 255 gives i = 254 and f = 1, which
    // is the last entry itself.
    const int i = std::min(int(x), 254);
    const double f = x - i;
    // Entries run from 0 to 255 for L* 0 to 100, hence the division by 2.55: an entry of 51 is L*
    // 20.
    return (forward.table16[i] * (1.0 - f) + forward.table16[i + 1] * f) / 2.55;
}

// The forward curve's tables straight from the fitted law L* = a (device / 2.55)^b. Sampled from
// its control points the curve strays from the law by up to 0.25 L* (dark end, near the white);
// the law itself, rounded to the table's lightness steps of 0.39 L*, stays within 0.2 L*.
void setForwardToLaw(Curves* forward, double a, double b)
{
    const double high = forward->tableHigh;
    for (long k = 0; k < forward->length; ++k) {
        const double x = 100.0 * k / double(std::max(1L, forward->length - 1));
        // Entry 0 is set to 0 without calling pow, so the exponent cannot matter there. With 256
        // entries and a high of 255, entry 51 has x = 20, and a = b = 1 gives 51 again.
        const double v = x > 0.0 ? std::clamp(a * std::pow(x, b), 0.0, 100.0) * high / 100.0 : 0.0;
        forward->tableFloat[k] = float(v);
        forward->table16[k] = uint16_t(std::lround(v));
    }
}

// Pairs the two sets by index, so they must be in the same patch order; surplus records in the
// longer one are not counted. The spread is the sample deviation from running sums: differences 1
// and 3 give sum 4, squares 10 and sqrt((20 - 16) / 2) = 1.41.
void statistics(const CollectData& device, const CollectData& reference, const Curves& forward, DeltaE_Report* report)
{
    double sum = 0, sum2 = 0, gbSum = 0, max = 0, gbMax = 0;
    int n = 0, gbN = 0;
    for (int32_t i = 0; i < device.count && i < reference.count; ++i) {
        const G_COLOR& c = device.colors[i];
        if (ignored(c)) continue;
        LABCol lab{};
        reference.mLAB_Entry(i, &lab);
        const double d = std::fabs(predictedL(forward, c.device[0]) - lab.L);
        max = std::max(max, d);
        sum += d, sum2 += d * d, ++n;
        // Patches marked "GB" count twice, in the overall figures and in their own mean and
        // maximum.
        if (std::strncmp(c.control, "GB", 2) == 0) gbSum += d, gbMax = std::max(gbMax, d), ++gbN;
    }
    if (!report) return;
    report->max = float(max);
    report->gb_max = float(gbMax);
    // The means and the deviation start at 0 so that a set without counted patches reports 0 and
    // never divides by zero.
    report->gb_mean = 0;
    report->mean = report->std_dev = 0;
    if (n > 0) report->mean = float(sum / n);
    // One counted patch has no spread: its standard deviation is 0.
    if (n > 1) report->std_dev = float(std::sqrt(std::max(0.0, (sum2 * n - sum * sum) / ((n - 1.0) * n))));
    if (gbN > 0) report->gb_mean = float(gbSum / gbN);
}

short writeDcp(const Curves& forward, const char* path, const char* cameraName, const char* copyright)
{
    std::vector<char> buffer(kDcpBufferBytes);
    const std::string name = profileName(path, ".dcp");
    float curve[256];
    // The DNG curve is scaled to 0 to 1, so an entry of 51 becomes 0.2.
    for (int i = 0; i < 256; ++i) curve[i] = forward.table16[i] / 255.0f;
    // Goes in as the buffer's capacity; the write below uses the value left after the call as the
    // number of bytes.
    unsigned size = kDcpBufferBytes;
    short status = DCP_Gray_Create(buffer.data(), &size, cameraName, name.c_str(), copyright, curve, 256);
    if (status) return status;
    return WriteFileReplacing(
        path,
        [&](std::FILE* f) -> short { return std::fwrite(buffer.data(), 1, size, f) == size ? 0 : kGrayDcpWriteErr; },
        kGrayDcpOpenErr);
}

short writeIcc(const Curves& forward, const DATA_FLAGS& flags, PROF_STRUCTURE& profile, const char* copyright,
               const char* path)
{
    profile.device_space = iccSignature("GRAY");
    profile.pcs = iccSignature("Lab ");
    profile.profile_class = iccSignature("scnr");
    // A grey profile is carried by its curve alone, so tables marked present in the caller's
    // record are switched off.
    for (CLUT& t : profile.luts) t.present = false;
    for (int i = 0; i < 3; ++i) {
        profile.media_white[i] = flags.white_XYZ[i] / 100.0f;
        profile.media_black[i] = flags.black_XYZ[i] / 100.0f;
    }
    // The record only points at this copy, so it has to outlive the write below.
    std::vector<uint16_t> trc(forward.table16, forward.table16 + 256);
    profile.trc_entries[0] = 256;
    profile.trc_entries[1] = profile.trc_entries[2] = 0;
    profile.trc[0] = trc.data();
    PDCopyText(profile.description, sizeof profile.description, profileName(path, ".icc").c_str());
    const short status = WriteFileReplacing(
        path, [&](std::FILE* f) { return ICC_Write_Gray(f, &profile, copyright); }, kIccWriteErr);
    profile.trc[0] = nullptr;  // the record must not keep a pointer into this frame
    profile.trc_entries[0] = 0;
    return status;
}

short run(CollectData* device, CollectData* reference, DATA_FLAGS* flags, PROF_STRUCTURE& profile,
          const char* copyright, const char* path, const char* cameraName, bool dcp, DeltaE_Report* report,
          const CollectData* clipped)
{
    // A DNG profile is matched by camera name: fail before any work.
    if (dcp && (!cameraName || !*cameraName)) return kGrayNoCameraName;
    if (!flags) {
        if (!fLinPrefs_Created) CreateGrayDefaults(0);
        // With no flags given, the run works on the shared defaults, created on first need, and
        // not on a private copy.
        flags = &fLin_Prefs;
    }
    short status = 0;
    Curves forward(256, &status);
    if (status) return status;
    Curves inverse(256, &status);
    if (status) return status;
    // Must come before the extractions and the statistics, which work on the prepared sets. The
    // pointers go in by address, so later steps use whatever they refer to afterwards.
    if ((status = LinData(&device, &reference, flags, clipped)) != 0) return status;

    auto grey = std::make_unique<CollectData>();
    CollectData* g = grey.get();
    if ((status = ExtractGrayBalScanData(device, reference, &g, false)) != 0) return status;
    if (grey->count > 0) {
        status = ExtractGrayCurves(grey.get(), &forward, &inverse, true);
    } else {
        // A fresh set keeps anything from the first extraction out of the fit.
        grey = std::make_unique<CollectData>();
        g = grey.get();
        if ((status = ExtractGrayScanData(device, reference, &g, 2.0f)) != 0) return status;
        double fit[2] = {};
        status = FitGrayCurves(grey.get(), &forward, &inverse, fit);
        // Only this branch has a fitted law; the grey-balance branch keeps its curve as extracted.
        // The status check matters because fit still holds zeros if the fit failed before filling
        // it, and a = 0 would flatten the curve to 0.
        if (status == 0) setForwardToLaw(&forward, fit[0], fit[1]);
    }
    if (status) return status;

    // Filled in before writing, so the report holds the fit's figures even when the file cannot be
    // written.
    statistics(*device, *reference, forward, report);
    return dcp ? writeDcp(forward, path, cameraName, copyright) : writeIcc(forward, *flags, profile, copyright, path);
}

} // namespace

short CreateScanGrayProfile(CollectData* device, CollectData* reference, DATA_FLAGS* flags, PROF_STRUCTURE& profile,
                            uint32_t, const char* copyright, const char* path, const char* cameraName, bool dcp,
                            DeltaE_Report* report, const CollectData* clipped)
{
    if (!device || !reference) return -50;
    // The sets, buffers and strings made during the run can throw; running out of memory becomes a
    // status here, so callers need handle only return codes for it.
    try {
        return run(device, reference, flags, profile, copyright, path, cameraName, dcp, report, clipped);
    } catch (const std::bad_alloc&) {
        return kMemFullErr;
    }
}
