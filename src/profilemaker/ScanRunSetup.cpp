// The data preparation shared by the matrix/power and the polynomial profile runs.
#include "ScanRunSetup.h"

#include <QString>

#include <memory>
#include <vector>

#include "ColorScience/ColorConversions.h"
#include "ColorScience/IccSignature.h"
#include "ColorScience/Spectra.h"
#include "ColorScience/SpectralTables.h"
#include "ColorScience/qmrk_ColorimetryIF.h"
#include "ScanPrefs.h"
#include "patchdata/AlignLabels.h"
#include "patchdata/CollectData.h"
#include "patchdata/PatchExtraction.h"
#include "platform/PrivateTempFolder.h"

namespace {

// The quotes and control characters of a text for a quoted CGATS header value.
std::string headerSafe(const char* text)
{
    // A null text becomes the empty string. Each offending character is replaced one for one by a
    // blank, so the length stays the same and the bytes of a UTF-8 name, all above 0x7f, pass
    // unchanged.
    std::string s = text ? text : "";
    for (char& c : s)
        if (c == '"' || c == '\'' || (unsigned char)c < 0x20 || c == 0x7f) c = ' ';
    return s;
}

} // namespace

bool whiteUnder(const SPECTRUM& illuminant, short observer, XYZCol* white)
{
    // The white is found by running a perfect reflector, 100 at every 10 nm from 380 to 730 (36
    // samples, hence the <= in the loop), through the same spectral conversion. The demand for Y
    // above 0 matters to mapToD50, which divides by it.
    SPECTRUM unit{};
    unit.start = 380, unit.end = 730, unit.increment = 10;
    for (int k = 0; k <= (unit.end - unit.start) / unit.increment; ++k) unit.samples[k] = 100.0;
    LABCol lab{};
    return Spectral2XYZLAB(&unit, white, &lab, &illuminant, Observers, observer) == 0 && white->Y > 0.0f;
}

void mapToD50(const XYZCol& white, double m[3][3])
{
    // Both whites are scaled to Y = 1, so the map changes the light's colour and not its level:
    // the given white, at Y = 100, lands on D50 at Y = 100. The caller must pass a white whose Y
    // is not 0.
    const double from[3] = {white.X / white.Y, 1.0, white.Z / white.Y};
    const double to[3] = {kD50White.X / kD50White.Y, 1.0, kD50White.Z / kD50White.Y};
    qmrk_ColorimetryIF::getBradfordMapWhite(from, to, m);
}

void adaptToD50(CollectData* set, const XYZCol& white)
{
    double m[3][3];
    mapToD50(white, m);
    // XYZ and Lab are rewritten together so that they go on describing the same colour. The set
    // keeps no mark of it, so a second call would adapt the colours twice.
    for (int32_t j = 0; j < set->count; ++j) {
        G_COLOR& c = set->colors[j];
        const double v[3] = {c.xyz.X, c.xyz.Y, c.xyz.Z};
        double a[3];
        qmrk_ColorimetryIF::mult(m, v, a);
        c.xyz = {float(a[0]), float(a[1]), float(a[2])};
        XYZ2Lab(&c.xyz, &c.lab);
    }
}

short ReferenceUnderLight(CollectData* reference, const PROF_CREATION_FLAGS& cf, PROF_STRUCTURE* iccProfile,
                          XYZCol* light, bool* adapted)
{
    *adapted = false;
    // A spectrum starting at 0 nm stands for no light given; that is success, with *adapted left
    // false.
    if (!reference->hasSpectra || cf.illuminant_spectrum.start == 0) return 0;
    const short status = reference->mSpectralToXYZ(&cf.illuminant_spectrum, short(cf.observer));
    if (status) return status;
    if (!whiteUnder(cf.illuminant_spectrum, short(cf.observer), light)) return 0;
    adaptToD50(reference, *light);
    *adapted = true;
    if (iccProfile) {
        double m[3][3];
        mapToD50(*light, m);
        // The matrix is flattened row by row: i = 5 takes m[1][2]. It is built from the same white
        // as the map just applied to the colours, so the tag and the data agree.
        for (int i = 0; i < 9; ++i) iccProfile->chad[i] = float(m[i / 3][i % 3]);
        iccProfile->has_chad = true;
    }
    return 0;
}

DATA_FLAGS* ScanRunFlags(DATA_FLAGS* flags)
{
    if (flags) return flags;
    if (!fLinPrefs_Created) {
        // The defaults must come first: the file then replaces just the fields it names. The
        // pointer returned is to the shared record, so whatever a caller changes through it is
        // changed there.
        CreateScanDefaults(0);
        CMB_ReadLin_Prefs();
    }
    return &fLin_Prefs;
}

short AlignAndMerge(CollectData* device, CollectData* reference)
{
    if (device->count > reference->count) {
        device->mDeleteIgnoredEntries();
        // Counted again, since removing the ignored patches may be enough: a device set of 145
        // with 5 ignored against a reference of 140 needs no pairing by name.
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
    // Records are matched by index alone from here on, so sets of unequal length cannot be marked.
    if (device->count != reference->count) return nullptr;
    std::vector<int32_t> clipped;
    for (int32_t j = 0; j < device->count; ++j) {
        const G_COLOR& c = device->colors[j];
        // Records already ignored are passed over, so the returned set holds just those newly
        // marked here.
        if (c.control[0] != 'I' && IsRawClipped(c)) clipped.push_back(j);
    }
    if (clipped.empty()) return nullptr;
    auto out = std::make_unique<CollectData>();
    // The copy is taken before either set is marked, so a failure here leaves both as they were.
    if (reference->mCopy(out.get()) != 0) return nullptr;
    std::vector<char> keep(size_t(out->count), 0);
    for (int32_t j : clipped) keep[size_t(j)] = 1;
    // The copy is marked the other way round: with records 1 and 3 of 0 to 3 clipped, it drops 0
    // and 2, while the pair below gets 1 and 3 marked. Nothing is deleted from the pair here; the
    // caller does that, in both sets, to keep the indices in step.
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

short CleanSets(CollectData* device, CollectData* reference, bool carriedSpectra, CollectData* clipped)
{
    device->mDeleteIgnoredEntries();
    reference->mDeleteIgnoredEntries();
    short status = 0;
    // The clipped records are taken as the reference is: the linearisation compares their colours.
    for (CollectData* set : {reference, clipped}) {
        // Covers both a caller that passes no clipped set and a set left empty.
        if (!set || set->count == 0) continue;
        if (set->colorSpace == iccSignature("Spec") || set->colorSpace == iccSignature("Spnm")
            || (carriedSpectra && set->hasSpectra)) {
            if ((status = set->mSpectralToXYZ()) != 0) return status;
            if (carriedSpectra) set->hasSpectra = false;
        }
    }
    // The extracted control patches are thrown away at the end; the call's status is what is kept,
    // with the spread warning turned into success.
    auto control = std::make_unique<CollectData>();
    CollectData* c = control.get();
    status = ExtractControlData(device, reference, &c);
    return status == kPDControlSpreadWarning ? 0 : status;
}

namespace {

// The device values (0 .. 1) of the patch of the set's lowest L* (or highest, with lightest).
std::array<float, 3> extremeDevice(const CollectData& set, bool lightest)
{
    std::array<float, 3> found = {-1.0f, -1.0f, -1.0f};
    float best = 0.0f;
    for (int32_t j = 0; j < set.count; ++j) {
        LABCol lab{};
        // A negative found[0] means that no patch has been taken yet, so the first readable one is
        // accepted whatever its L*. After that the comparison is strict and the earlier of two
        // equals stays: for L* 50, 12, 12 the darkest is the second record. Records without a
        // readable Lab are skipped.
        if (set.mLAB_Entry(j, &lab) != 0 || (found[0] >= 0.0f && !(lightest ? lab.L > best : lab.L < best))) continue;
        best = lab.L;
        for (int c = 0; c < 3; ++c) found[size_t(c)] = set.colors[j].device[c] / 255.0f;
    }
    return found;
}

} // namespace

std::array<float, 3> DarkestDevice(const CollectData& set)
{
    return extremeDevice(set, false);
}

std::array<float, 3> LightestDevice(const CollectData& set)
{
    return extremeDevice(set, true);
}

void ReportRunStart(PROGRESS* progress)
{
    // With a maximum of 200 and a start of 25 the first report is 50 of 200.
    if (progress && progress->progress_proc)
        progress->progress_proc(progress->maximum * progress->start / 100, progress->maximum);
}

void FillScanHeader(PROF_STRUCTURE& profile, const CollectData& device, const PROF_CREATION_FLAGS& cf,
                    const DATA_FLAGS& flags, const char* path, bool cutIcc)
{
    profile.device_space = device.colorSpace;
    // ICC attribute bits: 1 for transparency, 4 for negative, 5 for both.
    profile.device_attributes[0] = cf.transmissive && cf.negative ? 5 : (cf.negative ? 4 : (cf.transmissive ? 1 : 0));
    profile.device_attributes[1] = 0;
    profile.profile_class = iccSignature("scnr");
    for (int i = 0; i < 3; ++i) profile.media_white[i] = flags.white_XYZ[i] / 100.0f;
    std::string name = path ? path : "";
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    // The folder is already gone, so an ".icc" in a folder's name does not count. "scan.icc"
    // becomes "scan"; the last four characters go wherever ".icc" stands in the name.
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
    // The camera name sits in single quotes within a double-quoted value on one line, so a quote
    // or line break in it would end the value early; headerSafe blanks them.
    const std::string header = "DESCRIPTOR\t\"UniqueCameraModel='" + headerSafe(cf.camera_name) + "'\"\n";
    return set.mSave(file, 0x431, -1, header.c_str()) == 0 ? path.toLocal8Bit().toStdString() : std::string();
}
