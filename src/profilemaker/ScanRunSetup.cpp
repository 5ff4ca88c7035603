// The data preparation shared by the matrix/power and the polynomial profile runs.
#include "ScanRunSetup.h"

#include <QString>

#include <memory>
#include <vector>

#include "ColorScience/IccSignature.h"
#include "ScanPrefs.h"
#include "patchdata/AlignLabels.h"
#include "patchdata/CollectData.h"
#include "patchdata/PatchExtraction.h"
#include "platform/PrivateTempFolder.h"

namespace {

// The quotes and control characters of a text for a quoted CGATS header value.
std::string headerSafe(const char* text)
{
    std::string s = text ? text : "";
    for (char& c : s)
        if (c == '"' || c == '\'' || (unsigned char)c < 0x20 || c == 0x7f) c = ' ';
    return s;
}

} // namespace

DATA_FLAGS* ScanRunFlags(DATA_FLAGS* flags)
{
    if (flags) return flags;
    if (!fLinPrefs_Created) {
        CreateScanDefaults(0);
        CMB_ReadLin_Prefs();
    }
    return &fLin_Prefs;
}

short AlignAndMerge(CollectData* device, CollectData* reference)
{
    if (device->count > reference->count) {
        device->mDeleteIgnoredEntries();
        if (device->count > reference->count) {
            const short status = AlignLabels(&device, &reference);
            if (status) return status;
        }
    }
    return MergeData(device, reference);
}

bool IsRawClipped(const G_COLOR& c) { return (c.flags & G_COLOR::cFlagRawClipped) != 0; }

std::unique_ptr<CollectData> IgnoreClipped(CollectData* device, CollectData* reference)
{
    if (device->count != reference->count) return nullptr;
    std::vector<int32_t> clipped;
    for (int32_t j = 0; j < device->count; ++j) {
        const G_COLOR& c = device->colors[j];
        if (c.control[0] != 'I' && IsRawClipped(c)) clipped.push_back(j);
    }
    if (clipped.empty()) return nullptr;
    auto out = std::make_unique<CollectData>();
    if (reference->mCopy(out.get()) != 0) return nullptr;
    std::vector<char> keep(size_t(out->count), 0);
    for (int32_t j : clipped) keep[size_t(j)] = 1;
    for (int32_t j = 0; j < out->count; ++j)
        if (!keep[size_t(j)]) out->colors[j].control[0] = 'I', out->colors[j].control[1] = '\0';
    out->mDeleteIgnoredEntries();
    for (int32_t j : clipped)
        for (CollectData* set : {device, reference}) {
            set->colors[j].control[0] = 'I';
            set->colors[j].control[1] = '\0';
        }
    return out;
}

short CleanSets(CollectData* device, CollectData* reference, bool carriedSpectra)
{
    device->mDeleteIgnoredEntries();
    reference->mDeleteIgnoredEntries();
    short status = 0;
    if (reference->colorSpace == iccSignature("Spec") || reference->colorSpace == iccSignature("Spnm")
        || (carriedSpectra && reference->hasSpectra)) {
        if ((status = reference->mSpectralToXYZ()) != 0) return status;
        if (carriedSpectra) reference->hasSpectra = false;
    }
    auto control = std::make_unique<CollectData>();
    CollectData* c = control.get();
    status = ExtractControlData(device, reference, &c);
    return status == kPDControlSpreadWarning ? 0 : status;
}

void ReportRunStart(PROGRESS* progress)
{
    if (progress && progress->progress_proc)
        progress->progress_proc(progress->maximum * progress->start / 100, progress->maximum);
}

void FillScanHeader(PROF_STRUCTURE& profile, const CollectData& device, const PROF_CREATION_FLAGS& cf,
                    const DATA_FLAGS& flags, const char* path, bool cutIcc)
{
    profile.device_space = device.colorSpace;
    profile.device_attributes[0] = cf.transmissive && cf.negative ? 5 : (cf.negative ? 4 : (cf.transmissive ? 1 : 0));
    profile.device_attributes[1] = 0;
    profile.profile_class = iccSignature("scnr");
    for (int i = 0; i < 3; ++i) profile.media_white[i] = flags.white_XYZ[i] / 100.0f;
    std::string name = path ? path : "";
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    if (cutIcc && name.find(".icc") != std::string::npos && name.size() >= 4) name.resize(name.size() - 4);
    PDCopyText(profile.description, sizeof profile.description, name.c_str());
}

std::string SaveMeasurementText(CollectData& set, const PROF_CREATION_FLAGS& cf)
{
    // A private file of a fixed name: made anew through the private folder's opener, which
    // follows no link and truncates no file it did not make.
    QString path;
    std::FILE* file = vx_platform::openPrivateStream(vx_platform::PrivateFolder::Working, QStringLiteral("CamData.CIE"),
                                                     vx_platform::PrivateFile::Replace, &path);
    if (!file) return std::string();
    const std::string header = "DESCRIPTOR\t\"UniqueCameraModel='" + headerSafe(cf.camera_name) + "'\"\n";
    return set.mSave(file, 0x431, -1, header.c_str()) == 0 ? path.toLocal8Bit().toStdString() : std::string();
}
