// The conversion families, one-shot conversions, generic profiles and profile files of the
// ColorSync bridge.
#include "ColorSync_Utils.h"

#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ColorScience/ColorConversions.h"
#include "ColorScience/IccSignature.h"
#include "ICC_Templates.h"
#include "platform/ColorSyncFolders.h"
#include "platform/FileBeside.h"
#include "platform/PrivateTempFolder.h"
#include "platform/SystemProfile.h"
#include "qmrk_Color/qmrk_ColorProfile_OSX.h"

using vx_platform::ColorSyncMatchWorld;
using World = std::unique_ptr<ColorSyncMatchWorld>;
using Profile = std::unique_ptr<CSProfile>;

namespace {

constexpr const char* kNullProfileName = "Generic Lab Profile.icc";
constexpr const char* kNullXYZProfileName = "Generic XYZ Profile.icc";
constexpr uint32_t kQualityMask = 0x30000;
constexpr uint32_t kQualityBest = 0x20000;

// The worlds of the families and the open generic profiles, one set per process.
struct BridgeState
{
    // The Init function of a family empties its world before building a new one, so after a failed
    // Init the family's conversion answers kCSNoWorld and does not go on with the previous
    // profiles.
    World device2Lab, device2XYZ, xyz2Device, device2Device, lab2Dest, lab2System, system2Lab, xyz2System,
        lab2Dest2Lab, dev2Dev2Lab;
    // Shared by the families. An intent written into one of these headers stays there for the next
    // family that calls ensureNull; prepareNull replaces the object and so drops it.
    Profile nullProfile, nullXYZProfile;
    // Ends in a separator when set. Empty means that the private temporary folder is used.
    std::string nullFolder;
};

BridgeState& state()
{
    // Built at the first call, so it does not depend on the order in which other files' statics
    // are initialised.
    static BridgeState s;
    return s;
}

// Returns 0 or an error code. Success is judged by the pointer, not by rc; for a null or empty
// path *out is left as it was.
short openPath(const char* path, Profile* out)
{
    if (!path || !*path) return kCSNoProfile;
    int rc = 0;
    *out = CSProfile::openPath(QString::fromUtf8(path), &rc);
    return *out ? 0 : short(rc);
}

// The QByteArray constructor copies the bytes, so the caller may release its buffer as soon as
// this returns.
short openBytes(const uint8_t* bytes, uint32_t length, Profile* out)
{
    if (!bytes || length == 0) return kCSNoProfile;
    int rc = 0;
    *out = CSProfile::openBytes(QByteArray(reinterpret_cast<const char*>(bytes), int(length)), &rc);
    return *out ? 0 : short(rc);
}

// A buffer-based copy whose header the caller may change without touching the original.
short copyOf(const CSProfile* p, Profile* out)
{
    if (!p) return kCSNoProfile;
    int rc = 0;
    *out = CSProfile::openBytes(p->bytes(), &rc);
    return *out ? 0 : short(rc);
}

// Best quality, and the rendering intent unless it is negative.
short setHeader(CSProfile* p, long intent)
{
    vx_platform::ColorSyncHeader h = p->header();
    if (intent >= 0) h.renderingIntent = uint32_t(intent);
    // Replaces the two quality bits and keeps the other flags: 0x10001 becomes 0x20001.
    h.flags = (h.flags & ~kQualityMask) | kQualityBest;
    return short(p->setHeader(h));
}

// Two profiles: one world of the source header's intent; more: each profile by its own.
short makeWorld(std::initializer_list<const CSProfile*> profiles, World* out)
{
    // Emptied first, so that a failure below does not leave the earlier world in place.
    out->reset();
    int rc = 0;
    const std::vector<const CSProfile*> list(profiles);
    // With two profiles the intent comes from the first one's header, so callers must write it
    // there with setHeader before they call this.
    if (list.size() == 2)
        *out = ColorSyncMatchWorld::concatColorWorld(*list[0], *list[1], list[0]->header().renderingIntent, &rc);
    else
        *out = ColorSyncMatchWorld::concatColorWorld(list.data(), int(list.size()), &rc);
    return *out ? 0 : short(rc);
}

// Shared by all the families' conversions. A missing world is reported even for a count of 0,
// while a count of 0 with a world succeeds even with null pointers.
short convert(const World& world, const CSColor* in, CSColor* out, uint32_t count)
{
    if (!world) return kCSNoWorld;
    if (count == 0) return 0;
    if (!in || !out) return short(vx_platform::csWorldParamErr);
    // The matching itself runs in place on out. The two may be the same array, but out must not
    // otherwise start inside the input range, which std::copy does not allow.
    if (in != out) std::copy(in, in + count, out);
    return short(world->matchColors(out, count));
}

// The folder with its trailing separator, or empty when there is no temporary folder. The
// temporary folder is asked for at each call and not stored, so a folder set later takes effect at
// once.
std::string nullFolder()
{
    if (!state().nullFolder.empty()) return state().nullFolder;
    const QString temp = vx_platform::privateTempFolder();
    return temp.isEmpty() ? std::string() : temp.toStdString() + "/";
}

short nullPath(const char* name, std::string* path)
{
    if (!path) return kCSNoProfile;
    const std::string folder = nullFolder();
    if (folder.empty()) return kCSNoProfile;
    *path = folder + name;
    return 0;
}

short makeNull(bool lab, const char* copyright)
{
    const char* name = lab ? kNullProfileName : kNullXYZProfileName;
    std::string path;
    if (const short rc = nullPath(name, &path)) return rc;
    // Written in memory and saved whole beside its place: a reader never sees half a profile.
    // The writers close the stream they are given.
    char* data = nullptr;
    size_t size = 0;
    std::FILE* f = open_memstream(&data, &size);
    if (!f) return kCSNoProfile;
    // Captured by reference because the stream sets data only when it is flushed or closed; a copy
    // taken here would still be null and the buffer would leak. The guard also covers the early
    // return below.
    const auto release = qScopeGuard([&data] { std::free(data); });
    const XYZCol white = {96.42f, 100.0f, 82.49f};
    const char* text = copyright ? copyright : "";
    const short rc = lab ? ICC_Write_NullProfile(f, name, white, text) : ICC_Write_NullXYZProfile(f, name, white, text);
    if (rc != 0) return rc;
    // Shares the stream's buffer without copying it, so the save must finish before the guard
    // frees data. Both data and size are valid here because the writer has closed the stream.
    const QByteArray bytes = QByteArray::fromRawData(data, int(size));
    return ProfileSaveStatus(vx_platform::saveFileBeside(QString::fromStdString(path), bytes), kCSNoProfile);
}

// Opens the generic profile, writing it first when it is missing.
short openNull(bool lab, const char* copyright, Profile* out)
{
    std::string path;
    if (const short rc = nullPath(lab ? kNullProfileName : kNullXYZProfileName, &path)) return rc;
    if (!QFileInfo::exists(QString::fromStdString(path)))
        if (const short rc = makeNull(lab, copyright)) return rc;
    if (const short rc = openPath(path.c_str(), out)) return rc;
    // A negative intent keeps the one in the file and sets just the quality.
    return setHeader(out->get(), -1);
}

// Opens the shared generic profile afresh, which discards header changes made by other families.
// Raw pointers taken from the slot before this call are invalid afterwards.
short prepareNull(bool lab, const char* copyright)
{
    Profile& slot = lab ? state().nullProfile : state().nullXYZProfile;
    slot.reset();
    return openNull(lab, copyright, &slot);
}

short ensureNull(bool lab, const char* copyright)
{
    const Profile& slot = lab ? state().nullProfile : state().nullXYZProfile;
    return slot ? 0 : prepareNull(lab, copyright);
}

// Device values of a profile (by path, else by bytes) to a generic profile.
short initDevice2Generic(const uint8_t* bytes, uint32_t length, const char* path, bool lab, uint32_t* space,
                         const char* copyright, uint32_t intent)
{
    World* world = lab ? &state().device2Lab : &state().device2XYZ;
    world->reset();
    Profile device;
    // A path that is not null wins over bytes. A null path from the path overloads ends in
    // openBytes with no bytes, and so in kCSNoProfile.
    if (const short rc = path ? openPath(path, &device) : openBytes(bytes, length, &device)) return rc;
    if (const short rc = prepareNull(lab, copyright)) return rc;
    // Written before the remaining steps, so *space may be set even when the function then fails.
    if (space) *space = device->header().dataColorSpace;
    // The device profile is the source of the pair, so the intent in its header is the one
    // makeWorld uses.
    if (const short rc = setHeader(device.get(), intent)) return rc;
    return makeWorld({device.get(), lab ? state().nullProfile.get() : state().nullXYZProfile.get()}, world);
}

// The generic XYZ profile is the source here, so the conversion runs with the intent stored in
// that profile's file.
short initXYZ2Display(const CSProfile* display, const char* copyright)
{
    state().xyz2Device.reset();
    if (!display) return kCSNoProfile;
    if (const short rc = prepareNull(false, copyright)) return rc;
    return makeWorld({state().nullXYZProfile.get(), display}, &state().xyz2Device);
}

short initDevice2Device(const CSProfile* source, const CSProfile* destination, uint32_t* space, uint32_t intent,
                        long destinationIntent)
{
    state().device2Device.reset();
    Profile s, d;
    // Works on copies, because the intents written below must not reach the caller's profiles.
    if (const short rc = copyOf(source, &s)) return rc;
    if (const short rc = copyOf(destination, &d)) return rc;
    // The space reported is the destination's when a destination intent is given, and the source's
    // when it is negative.
    if (space) *space = (destinationIntent >= 0 ? d : s)->header().dataColorSpace;
    if (const short rc = setHeader(s.get(), intent)) return rc;
    if (destinationIntent >= 0)
        if (const short rc = setHeader(d.get(), destinationIntent)) return rc;
    return makeWorld({s.get(), d.get()}, &state().device2Device);
}

std::unique_ptr<CSProfile> displayProfile(uint32_t displayId)
{
    return qmrk_ColorProfile_OSX::getMonitorProfileRefFromId(displayId);
}

// An ICC XYZ element of 20 bytes: type signature, four reserved bytes left at 0, then three
// numbers in 1/65536 units. 63190 / 65536 is 0.9642, 65536 is 1.0 and 54061 / 65536 is 0.8249, the
// D50 white.
QByteArray d50WhiteTag()
{
    QByteArray tag(20, '\0');
    vx_platform::iccWriteU32(tag.data(), iccSignature("XYZ "));
    vx_platform::iccWriteU32(tag.data() + 8, 63190);
    vx_platform::iccWriteU32(tag.data() + 12, 65536);
    vx_platform::iccWriteU32(tag.data() + 16, 54061);
    return tag;
}

} // namespace

// --- encodings of the single-colour conversions ---

uint16_t CS_EncodeXYZ(float percent)
{
    // Rounds to the nearest step and clamps before the cast, so out-of-range values do not wrap:
    // 100 gives 32767, -1 gives 0.
    return uint16_t(std::clamp(std::floor(double(percent) * 327.67 + 0.5), 0.0, 65535.0));
}

float CS_DecodeXYZ(uint16_t v)
{
    // Full scale is 200, so 32767 reads as about 99.998.
    return float(v / 65535.0 * 200.0);
}

void CS_EncodeLab(const LABCol& lab, CSColor* c)
{
    // Both branches come to 256 steps per unit around 32768, since 32767 / 127.99609375 is 256: 50
    // gives 45568, -50 gives 19968, and -128 gives 0.
    auto ab = [](float v) {
        const double e = v < 0.0f ? v * 256.0 + 32768.0 : v * 32767.0 / 127.99609375 + 32768.0;
        return uint16_t(std::clamp(std::floor(e + 0.5), 0.0, 65535.0));
    };
    // L from 0 to 100 fills the 16 bits: 50 gives 32768.
    c->c[0] = uint16_t(std::clamp(std::floor(lab.L * 65535.0 / 100.0 + 0.5), 0.0, 65535.0));
    c->c[1] = ab(lab.a);
    c->c[2] = ab(lab.b);
    // Lab has three channels; the fourth is set so that no uninitialised value reaches the
    // matching.
    c->c[3] = 0;
}

LABCol CS_DecodeLab(const CSColor& c)
{
    // The inverse of CS_EncodeLab. 255.99609375 / 65535 is 1/256, so an a or b of 45568 reads as
    // 178 - 128 = 50.
    return {float(c.c[0] / 65535.0 * 100.0), float(c.c[1] / 65535.0 * 255.99609375 - 128.0),
            float(c.c[2] / 65535.0 * 255.99609375 - 128.0)};
}

// --- families ---

short CS_InitDevice2Lab(const char* path, uint32_t* space, const char* copyright, uint32_t intent)
{
    return initDevice2Generic(nullptr, 0, path, true, space, copyright, intent);
}

short CS_InitDevice2Lab(const uint8_t* bytes, uint32_t length, uint32_t* space, const char* copyright,
                        uint32_t intent)
{
    return initDevice2Generic(bytes, length, nullptr, true, space, copyright, intent);
}

short CS_Device2Lab(const CSColor* in, CSColor* out, uint32_t count)
{
    return convert(state().device2Lab, in, out, count);
}

void CS_DeInitDevice2Lab()
{
    // Conversions answer kCSNoWorld from here until the next Init. The generic profile stays open
    // for the other families.
    state().device2Lab.reset();
}

short CS_InitDevice2XYZ(const char* path, uint32_t* space, const char* copyright, uint32_t intent)
{
    return initDevice2Generic(nullptr, 0, path, false, space, copyright, intent);
}

short CS_InitDevice2XYZ(const uint8_t* bytes, uint32_t length, uint32_t* space, const char* copyright,
                        uint32_t intent)
{
    return initDevice2Generic(bytes, length, nullptr, false, space, copyright, intent);
}

short CS_Device2XYZ(const CSColor* in, CSColor* out, uint32_t count)
{
    return convert(state().device2XYZ, in, out, count);
}

void CS_DeInitDevice2XYZ()
{
    state().device2XYZ.reset();
}

short CS_InitXYZ2Device(const char*, uint32_t*, const char* copyright, uint32_t)
{
    // Takes the profile of display 0 whatever the arguments say: path, space and intent are
    // ignored, and *space is not written.
    return initXYZ2Display(displayProfile(0).get(), copyright);
}

short CS_XYZ2Device(const CSColor* in, CSColor* out, uint32_t count)
{
    return convert(state().xyz2Device, in, out, count);
}

void CS_DeInitXYZ2Device()
{
    state().xyz2Device.reset();
}

short CS_InitDevice2Device(const char* source, const char* destination, uint32_t* space, uint32_t intent)
{
    // Emptied here too, since a path that cannot be opened returns before initDevice2Device gets
    // to do it.
    state().device2Device.reset();
    Profile s, d;
    if (const short rc = openPath(source, &s)) return rc;
    if (const short rc = openPath(destination, &d)) return rc;
    // -1 keeps the destination's own intent and makes *space the source's colour space.
    return initDevice2Device(s.get(), d.get(), space, intent, -1);
}

short CS_InitDevice2Device(const char* source, const char* destination, uint32_t* space, uint32_t intent,
                           uint32_t destinationIntent)
{
    state().device2Device.reset();
    Profile s, d;
    if (const short rc = openPath(source, &s)) return rc;
    if (const short rc = openPath(destination, &d)) return rc;
    // An unsigned intent is not negative as a 64-bit long, so *space receives the destination's
    // colour space, unlike in the overload above.
    return initDevice2Device(s.get(), d.get(), space, intent, destinationIntent);
}

short CS_Device2Device(const CSColor* in, CSColor* out, uint32_t count)
{
    return convert(state().device2Device, in, out, count);
}

void CS_DeInitDevice2Device()
{
    state().device2Device.reset();
}

short CS_InitLab2Dest(CSProfile* destination, bool setWhite)
{
    state().lab2Dest.reset();
    if (!destination) return kCSNoProfile;
    // Must be ensureNull: the path overload has just written its intent into the open Lab profile,
    // and reopening it here would lose that intent.
    if (const short rc = ensureNull(true, nullptr)) return rc;
    // Changes the white point in the caller's own profile object, not in a copy.
    if (setWhite)
        if (const short rc = short(destination->setElement(iccSignature("wtpt"), d50WhiteTag()))) return rc;
    return makeWorld({state().nullProfile.get(), destination}, &state().lab2Dest);
}

short CS_InitLab2Dest(const char* destination, uint32_t* space, const char* copyright, uint32_t intent,
                      bool setWhite)
{
    state().lab2Dest.reset();
    if (const short rc = prepareNull(true, copyright)) return rc;
    // Lab is the source of the pair, so the intent goes into the generic profile and not into the
    // destination. It stays in that shared header after this call.
    if (const short rc = setHeader(state().nullProfile.get(), intent)) return rc;
    Profile d;
    if (const short rc = openPath(destination, &d)) return rc;
    if (space) *space = d->header().dataColorSpace;
    return CS_InitLab2Dest(d.get(), setWhite);
}

short CS_Lab2Dest(const CSColor* in, CSColor* out, uint32_t count)
{
    return convert(state().lab2Dest, in, out, count);
}

void CS_DeInitLab2Dest()
{
    state().lab2Dest.reset();
}

short CS_Prepare_Lab2System()
{
    return CS_Prepare_Lab2System(0);
}

short CS_Prepare_Lab2System(uint32_t displayId)
{
    const Profile display = displayProfile(displayId);
    // A missing display returns before CS_InitLab2System empties the world, so an earlier
    // lab2System world stays usable.
    if (!display) return kCSNoProfile;
    if (const short rc = prepareNull(true, nullptr)) return rc;
    return CS_InitLab2System(display.get());
}

short CS_InitLab2System(const CSProfile* display)
{
    state().lab2System.reset();
    if (!display) return kCSNoProfile;
    if (const short rc = ensureNull(true, nullptr)) return rc;
    // Intent 0 is perceptual in ICC. It is set explicitly because the shared Lab profile may still
    // hold another family's intent.
    if (const short rc = setHeader(state().nullProfile.get(), 0)) return rc;
    return makeWorld({state().nullProfile.get(), display}, &state().lab2System);
}

short CS_Lab2System(const CSColor* in, CSColor* out, uint32_t count)
{
    return convert(state().lab2System, in, out, count);
}

void CS_DeInitLab2System()
{
    state().lab2System.reset();
}

short CS_Prepare_XYZ2System()
{
    const Profile display = displayProfile(0);
    if (const short rc = prepareNull(false, nullptr)) return rc;
    // The display profile may be null here; CS_InitXYZ2System reports that after it has emptied
    // the world.
    return CS_InitXYZ2System(display.get());
}

short CS_InitXYZ2System(const CSProfile* display)
{
    state().xyz2System.reset();
    if (!display) return kCSNoProfile;
    if (const short rc = ensureNull(false, nullptr)) return rc;
    return makeWorld({state().nullXYZProfile.get(), display}, &state().xyz2System);
}

short CS_XYZ2System(const CSColor* in, CSColor* out, uint32_t count)
{
    return convert(state().xyz2System, in, out, count);
}

void CS_DeInitXYZ2System()
{
    state().xyz2System.reset();
}

short CS_Prepare_System2Lab()
{
    // Uses the display that holds the point (0, 0), and display 0 when no display does (a negative
    // index).
    const int index = vx_platform::displayIndexAt(QPoint(0, 0));
    const Profile display = displayProfile(index < 0 ? 0u : uint32_t(index));
    if (const short rc = prepareNull(true, nullptr)) return rc;
    return CS_InitSystem2Lab(display.get());
}

short CS_InitSystem2Lab(const CSProfile* display)
{
    state().system2Lab.reset();
    Profile d;
    // The quality flag is written into a copy, as the display profile is the caller's and const.
    // The intent stays the display's own.
    if (const short rc = copyOf(display, &d)) return rc;
    if (const short rc = setHeader(d.get(), -1)) return rc;
    if (const short rc = ensureNull(true, nullptr)) return rc;
    return makeWorld({d.get(), state().nullProfile.get()}, &state().system2Lab);
}

short CS_System2Lab(const CSColor* in, CSColor* out, uint32_t count)
{
    return convert(state().system2Lab, in, out, count);
}

void CS_DeInitSystem2Lab()
{
    state().system2Lab.reset();
}

short CS_InitLab2Dest2Lab(const CSProfile* destination)
{
    state().lab2Dest2Lab.reset();
    if (!destination) return kCSNoProfile;
    if (const short rc = ensureNull(true, nullptr)) return rc;
    const CSProfile* lab = state().nullProfile.get();
    // Lab to the destination and back. With three profiles makeWorld passes no common intent; the
    // intent in each header counts, including the one the shared Lab profile holds at this moment.
    return makeWorld({lab, destination, lab}, &state().lab2Dest2Lab);
}

// As above, but with the given intent for the destination, set in a copy. The last argument is
// ignored.
short CS_InitLab2Dest2Lab(const CSProfile* destination, uint32_t intent, uint32_t)
{
    state().lab2Dest2Lab.reset();
    Profile d;
    if (const short rc = copyOf(destination, &d)) return rc;
    if (const short rc = setHeader(d.get(), intent)) return rc;
    if (const short rc = ensureNull(true, nullptr)) return rc;
    CSProfile* lab = state().nullProfile.get();
    if (const short rc = setHeader(lab, 0)) return rc;
    // The destination stands twice, once as the target of the first Lab profile and once as the
    // source for the second, so its intent applies in both directions.
    return makeWorld({lab, d.get(), d.get(), lab}, &state().lab2Dest2Lab);
}

short CS_Lab2Dest2Lab(const CSColor* in, CSColor* out, uint32_t count)
{
    return convert(state().lab2Dest2Lab, in, out, count);
}

void CS_DeInitLab2Dest2Lab()
{
    state().lab2Dest2Lab.reset();
}

short CS_InitDevice2Device2Lab(const char* source, const char* destination, uint32_t* space,
                               const char* copyright, uint32_t sourceIntent, uint32_t destinationIntent)
{
    state().dev2Dev2Lab.reset();
    Profile s, d;
    if (const short rc = openPath(source, &s)) return rc;
    if (const short rc = openPath(destination, &d)) return rc;
    if (space) *space = s->header().dataColorSpace;
    if (const short rc = setHeader(s.get(), sourceIntent)) return rc;
    if (const short rc = setHeader(d.get(), destinationIntent)) return rc;
    // The Lab profile is opened afresh, so its part of the chain uses the intent from its file and
    // not one left by another family.
    if (const short rc = prepareNull(true, copyright)) return rc;
    return makeWorld({s.get(), d.get(), state().nullProfile.get()}, &state().dev2Dev2Lab);
}

short CS_Device2Device2Lab(const CSColor* in, CSColor* out, uint32_t count)
{
    return convert(state().dev2Dev2Lab, in, out, count);
}

void CS_DeInitDevice2Device2Lab()
{
    state().dev2Dev2Lab.reset();
}

// --- one-shot conversions ---

short CS_Lab2Dest(const char* destination, uint32_t* space, const char* copyright, const CSColor* in,
                  CSColor* out, uint32_t count, uint32_t intent)
{
    // A Lab profile of its own, so that neither the shared profile's intent nor the lab2Dest world
    // changes. This object owns the pointer that CS_NullProfile gives away.
    Profile lab(CS_NullProfile(copyright));
    if (!lab) return kCSNoProfile;
    Profile d;
    if (const short rc = openPath(destination, &d)) return rc;
    if (space) *space = d->header().dataColorSpace;
    if (const short rc = setHeader(lab.get(), intent)) return rc;
    World world;
    if (const short rc = makeWorld({lab.get(), d.get()}, &world)) return rc;
    return convert(world, in, out, count);
}

// Takes RGB from 0 to 255. It rebuilds the shared device2XYZ world for this display, so a caller
// that had set up another device must call Init again.
short CS_RGB2XYZ(uint32_t displayId, const RGBCol* rgb, XYZCol* xyz)
{
    const Profile display = displayProfile(displayId);
    if (!display || !rgb || !xyz) return kCSNoProfile;
    const QByteArray& b = display->bytes();
    if (const short rc = CS_InitDevice2XYZ(reinterpret_cast<const uint8_t*>(b.constData()), uint32_t(b.size()),
                                           nullptr, nullptr, 0))
        return rc;
    CSColor c;
    c.c[0] = CS_Encode8(rgb->R);
    c.c[1] = CS_Encode8(rgb->G);
    c.c[2] = CS_Encode8(rgb->B);
    // *xyz is written even when the conversion fails; the return code tells whether it means
    // anything.
    const short rc = CS_Device2XYZ(&c, &c, 1);
    *xyz = {CS_DecodeXYZ(c.c[0]), CS_DecodeXYZ(c.c[1]), CS_DecodeXYZ(c.c[2])};
    return rc;
}

// Takes RGB from 0 to 1, unlike CS_RGB2XYZ, and replaces the shared device2Lab world.
short CS_RGB2Lab(uint32_t displayId, const RGBCol* rgb, LABCol* lab)
{
    const Profile display = displayProfile(displayId);
    if (!display || !rgb || !lab) return kCSNoProfile;
    const QByteArray& b = display->bytes();
    if (const short rc = CS_InitDevice2Lab(reinterpret_cast<const uint8_t*>(b.constData()), uint32_t(b.size()),
                                           nullptr, nullptr, 0))
        return rc;
    // Scales to the full 16 bits: 0.5 gives 32768, and values beyond 0 to 1 are clamped.
    auto unit = [](float v) { return uint16_t(std::clamp(std::floor(v * 65535.0 + 0.5), 0.0, 65535.0)); };
    CSColor c;
    c.c[0] = unit(rgb->R);
    c.c[1] = unit(rgb->G);
    c.c[2] = unit(rgb->B);
    const short rc = CS_Device2Lab(&c, &c, 1);
    *lab = CS_DecodeLab(c);
    return rc;
}

short CS_XYZ2RGB(uint32_t displayId, const XYZCol* xyz, RGBCol* rgb)
{
    const Profile display = displayProfile(displayId);
    if (!display || !xyz || !rgb) return kCSNoProfile;
    // Replaces the shared xyz2Device world with one for this display.
    if (const short rc = initXYZ2Display(display.get(), nullptr)) return rc;
    CSColor c;
    c.c[0] = CS_EncodeXYZ(xyz->X);
    c.c[1] = CS_EncodeXYZ(xyz->Y);
    c.c[2] = CS_EncodeXYZ(xyz->Z);
    // The result is divided by 257 to give RGB from 0 to 255: 65535 / 257 is 255.
    const short rc = CS_XYZ2Device(&c, &c, 1);
    *rgb = {c.c[0] / 257.0f, c.c[1] / 257.0f, c.c[2] / 257.0f};
    return rc;
}

uint16_t CS_Encode8(float v)
{
    // Rounds to 8 bits first, then repeats the byte in both halves: 127.6 becomes 128, then 128 *
    // 257 = 32896, and 255 reaches 65535.
    return uint16_t(std::clamp(std::floor(double(v) + 0.5), 0.0, 255.0) * 257.0);
}

// --- generic profiles ---

void CS_SetNullProfileFolder(const char* folder)
{
    // Null or empty keeps the folder set before; it does not bring back the temporary one.
    if (!folder || !*folder) return;
    std::string f = folder;
    if (f.back() != '/' && f.back() != '\\') f += '/';
    // Generic profiles that are already open stay in use until the next prepareNull.
    state().nullFolder = f;
}

short CS_GetNullProfilePath(std::string* path)
{
    return nullPath(kNullProfileName, path);
}

short CS_GetNullXYZProfilePath(std::string* path)
{
    return nullPath(kNullXYZProfileName, path);
}

short CS_MakeNullProfile(const char* copyright)
{
    // Writes just the file. A Lab profile that is already open is not replaced until it is
    // prepared again.
    return makeNull(true, copyright);
}

short CS_MakeNullXYZProfile(const char* copyright)
{
    return makeNull(false, copyright);
}

short CS_PrepareNullProfile(const char* copyright)
{
    return prepareNull(true, copyright);
}

short CS_PrepareNullXYZProfile(const char* copyright)
{
    return prepareNull(false, copyright);
}

// The caller owns the result and must delete it. Null stands for any failure; the error code is
// not passed on.
CSProfile* CS_NullProfile(const char* copyright)
{
    Profile p;
    if (openNull(true, copyright, &p) != 0) return nullptr;
    return p.release();
}

// --- profile files ---

short CS_OpenProfilePath(const char* path, CSProfile** profile)
{
    if (!profile) return kCSNoProfile;
    Profile p;
    // On failure p is empty, so the caller's pointer becomes null. On success the caller owns the
    // profile.
    const short rc = openPath(path, &p);
    *profile = p.release();
    return rc;
}

short CS_GetSystemProfilePath(std::string* path)
{
    const QString folder = vx_platform::colorSyncFolder(vx_platform::ColorSyncDomain::User);
    if (!path || folder.isEmpty()) return kCSNoProfile;
    *path = folder.toStdString() + "/";
    return 0;
}

short CS_GetSystemProfilePath(uint32_t displayId, std::string* path)
{
    const Profile display = displayProfile(displayId);
    if (!display || !path) return kCSNoProfile;
    // A profile that does not come from a file still returns 0 and leaves *path as it was, so pass
    // in an empty string to tell the two cases apart.
    if (display->locationType() == vx_platform::ProfileLocationType::Path) *path = display->path().toStdString();
    return 0;
}

short CS_ReadProfileIntoHandle(const char* path, std::vector<uint8_t>* bytes)
{
    if (!path || !bytes) return kCSNoProfile;
    QFile f(QString::fromUtf8(path));
    // The size is checked before reading, so an oversized file is not loaded into memory.
    if (!f.open(QIODevice::ReadOnly) || f.size() > CSProfile::kMaxProfileBytes) return kCSNoProfile;
    const QByteArray data = f.readAll();
    // readAll returns what it got even after a read error, so the error is asked for separately.
    // The caller's vector changes only after a complete read.
    if (f.error() != QFileDevice::NoError) return kCSNoProfile;
    bytes->assign(data.begin(), data.end());
    return 0;
}

short CS_SaveProfileToDisk(const char* path, const std::vector<uint8_t>& bytes)
{
    if (!path || !*path) return kCSNoProfile;
    // Refers to the vector's memory without a copy, which is enough because the save ends before
    // this function returns.
    const QByteArray whole = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
    return ProfileSaveStatus(vx_platform::saveFileBeside(QString::fromUtf8(path), whole), kCSNoProfile);
}

short CS_SaveTargTagToTextFile(const char* profilePath, const char* textPath)
{
    Profile p;
    if (openPath(profilePath, &p) != 0 || !textPath) return kCSFileErr;
    QByteArray tag;
    // The first 8 bytes of the element are its type signature and reserved bytes, not text: an
    // element of 108 bytes writes 100. One of exactly 8 bytes writes an empty file.
    if (p->element(iccSignature("targ"), &tag) != 0 || tag.size() < 8) return kCSFileErr;
    return vx_platform::isSaved(vx_platform::saveFileBeside(QString::fromUtf8(textPath), tag.mid(8))) ? short(0) : short(kCSFileErr);
}

short CS_ProfWriteTagPtr(CSProfile* profile, uint32_t tag, const void* data, uint32_t size)
{
    if (!profile) return kCSNoProfile;
    // Null data is accepted with size 0, which sets an empty element.
    if (!data && size) return short(vx_platform::csParamErr);
    const QByteArray bytes(static_cast<const char*>(data), int(size));
    if (const short rc = short(profile->setElement(tag, bytes))) return rc;
    // Reached only when the element was set, so a refused tag does not trigger an update of the
    // profile.
    return short(profile->update());
}

// --- the soft-proofing table ---

short CS_Create3DLut(uint32_t displayId, const char* destination, uint32_t intent, int g, float* out,
                     size_t capacity)
{
    // g must be at least 2 because the grid step divides by g - 1. The product is widened to 64
    // bits before multiplying; a grid of 33 needs 33 * 33 * 33 * 3 = 107811 floats. The table
    // replaces the shared lab2Dest, device2Lab and device2Device worlds.
    if (g < 2 || !out || uint64_t(g) * g * g * 3 > capacity) return kCSBadGrid;
    const Profile display = displayProfile(displayId);
    if (!display) return kCSNoProfile;
    Profile dest;
    if (const short rc = openPath(destination, &dest)) return rc;
    static const char* kCopyright = "Soft proof";
    float k = 1.0f;
    // Intent 4 is not handed to the profiles: the worlds use 1, and the table scales the colours
    // itself by k.
    if (intent == 4) {
        if (const short rc = CS_InitLab2Dest(destination, nullptr, kCopyright, 1, false)) return rc;
        // For now device2Lab describes the destination, to read back the black it reproduces. This
        // must come before the display takes over the same world below.
        if (const short rc = CS_InitDevice2Lab(destination, nullptr, kCopyright, 1)) return rc;
        CSColor black;
        CS_EncodeLab({0.0f, 0.0f, 0.0f}, &black);
        if (const short rc = CS_Lab2Dest(&black, &black, 1)) return rc;
        if (const short rc = CS_Device2Lab(&black, &black, 1)) return rc;
        const LABCol blackLab = CS_DecodeLab(black);
        XYZCol blackXYZ;
        Lab2XYZ(&blackLab, &blackXYZ);
        // Y is in percent: a destination black of Y 0.5 gives k = 0.995 / 0.998, about 0.997, and
        // Y 0.2 gives exactly 1, which changes nothing.
        k = float((1.0 - blackXYZ.Y / 100.0) / 0.998);
    } else if (const short rc = CS_InitLab2Dest(destination, nullptr, kCopyright, intent, false)) {
        return rc;
    }
    const QByteArray& b = display->bytes();
    // From here on device2Lab describes the display, whose RGB values form the input grid.
    if (const short rc = CS_InitDevice2Lab(reinterpret_cast<const uint8_t*>(b.constData()), uint32_t(b.size()),
                                           nullptr, kCopyright, 1))
        return rc;
    // Shows the destination's colours on the display: source intent 3 is absolute colorimetric in
    // ICC, so the destination's own white is kept.
    if (const short rc = initDevice2Device(dest.get(), display.get(), nullptr, 3, 1)) return rc;
    const XYZCol d50 = {96.422f, 100.0f, 82.521f};
    // Red varies slowest and blue fastest, so the entry for r, gr, bl starts at float 3 * ((r * g
    // + gr) * g + bl).
    for (int r = 0; r < g; ++r)
        for (int gr = 0; gr < g; ++gr)
            for (int bl = 0; bl < g; ++bl) {
                CSColor c;
                const int v[3] = {r, gr, bl};
                // Spreads the grid over 8-bit levels: with g = 33 the step is 8, node 16 gives
                // 128, and node 32 would give 256 and is held at 255. Multiplying by 257 widens
                // that to 16 bits.
                for (int i = 0; i < 3; ++i) c.c[i] = uint16_t(std::min(255, v[i] * 256 / (g - 1)) * 257);
                short rc = CS_Device2Lab(&c, &c, 1);
                LABCol lab = CS_DecodeLab(c);
                if (intent == 4) {
                    XYZCol xyz;
                    Lab2XYZ(&lab, &xyz);
                    // Moves the colour towards D50 white by 1 - k. White stays where it is, and
                    // with k = 0.997 a black of Y 0 rises to Y 0.3.
                    xyz = {k * xyz.X + (1 - k) * d50.X, k * xyz.Y + (1 - k) * d50.Y, k * xyz.Z + (1 - k) * d50.Z};
                    XYZ2Lab(&xyz, &lab);
                }
                CS_EncodeLab(lab, &c);
                // The same colour is converted in place from Lab to destination values and then to
                // display values. An error skips the remaining steps and returns before this entry
                // is written; entries already written stay in out.
                if (!rc) rc = CS_Lab2Dest(&c, &c, 1);
                if (!rc) rc = CS_Device2Device(&c, &c, 1);
                if (rc) return rc;
                // Three floats from 0 to 1 per grid point, which adds up to the number checked
                // against capacity at the start.
                for (int i = 0; i < 3; ++i) *out++ = c.c[i] / 65535.0f;
            }
    return 0;
}
