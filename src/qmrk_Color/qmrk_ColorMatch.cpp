// The two-profile colour match: factories, settings, the world cache, the colour and image
// operations with their direct and compensated paths, and black-point compensation.

#include "qmrk_ColorMatch.h"

#include "qmrk_ColorImageIF.h"
#include "qmrk_ColorProfileDCP.h"
#include "qmrk_ColorWorld.h"

#include <QImage>

#include <cmath>
#include <cstring>
#include <vector>

using C = qmrk_ColorimetryIF;
using P = qmrk_ColorProfileIF;

namespace {

// The D50 white of the profile connection space, on the 0..100 scale.
const C::XYZColor kD50{96.422, 100.0, 82.521};

// Any value that fails bp >= 0 becomes the one invalid marker. That covers negative numbers and
// also NaN, which fails the comparison too. Zero is a valid black point and is kept.
double storedBlackPoint(double bp)
{
    return bp >= 0.0 ? bp : qmrk_ColorMatchIF::c_blackPointComp_invalid;
}

// A null profile yields eColorSpace_None, so the constructor can take a missing profile. None
// equals none of the spaces the matchColors overloads test for, so they then return false before
// any world is built.
P::eColorSpace spaceOf(const P* p)
{
    return p ? p->dataColorSpace() : P::eColorSpace_None;
}

// The bytes are copied rather than read through a quint16 pointer, because an image's byte steps
// are arbitrary and a sample address need not be aligned for words. The result is in the machine's
// byte order, as the image stores it.
quint16 readWord(const uchar* p)
{
    quint16 w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

void writeWord(uchar* p, quint16 w)
{
    std::memcpy(p, &w, sizeof w);
}

} // namespace

// --- factories ---

qmrk_ColorMatchIF* qmrk_ColorMatchIF::createColorMatch()
{
    // With both profile slots empty the match is usable as an object but refuses every colour
    // until an input and an output profile have been set.
    return new qmrk_ColorMatch(nullptr, nullptr, eRenderingIntent(0), c_blackPointComp_invalid,
                               c_blackPointComp_invalid);
}

qmrk_ColorMatchIF* qmrk_ColorMatchIF::createColorMatch(const QString& source, const QString& destination,
                                                       eRenderingIntent intent, double srcBP, double dstBP)
{
    // The match takes ownership of both new profiles. If one is null the match is still created,
    // with that slot empty and its space None; the failure shows later, when a match operation
    // returns false.
    return new qmrk_ColorMatch(P::createProfile(source), P::createProfile(destination), intent, srcBP, dstBP);
}

qmrk_ColorMatchIF* qmrk_ColorMatchIF::createColorMatch(const QString& source, const P* destination,
                                                       eRenderingIntent intent, double srcBP, double dstBP)
{
    // The destination is copied because the match deletes what it holds. The caller keeps
    // ownership of the profile passed in, and null is handed on as an empty slot.
    return new qmrk_ColorMatch(P::createProfile(source),
                               destination ? P::createProfile(*destination) : nullptr, intent, srcBP, dstBP);
}

qmrk_ColorMatchIF* qmrk_ColorMatchIF::createColorMatch(const P* source, const QString& destination,
                                                       eRenderingIntent intent, double srcBP, double dstBP)
{
    return new qmrk_ColorMatch(source ? P::createProfile(*source) : nullptr,
                               P::createProfile(destination), intent, srcBP, dstBP);
}

qmrk_ColorMatchIF* qmrk_ColorMatchIF::createColorMatch(const P* source, const P* destination,
                                                       eRenderingIntent intent, double srcBP, double dstBP)
{
    return new qmrk_ColorMatch(source ? P::createProfile(*source) : nullptr,
                               destination ? P::createProfile(*destination) : nullptr, intent, srcBP, dstBP);
}

void qmrk_ColorMatchIF::test() { qmrk_ColorMatch::test(); }
void qmrk_ColorMatchIF::testBlackPointCompensation() { qmrk_ColorMatch::testBlackPointCompensation(); }
void qmrk_ColorMatchIF::testCMYK() { qmrk_ColorMatch::testCMYK(); }

// Takes ownership of both raw pointers, which may be null. The two spaces are read from the
// parameters and not from m_source and m_destination, so they do not depend on the order in which
// the members are initialised.
qmrk_ColorMatch::qmrk_ColorMatch(P* source, P* destination, eRenderingIntent intent,
                                 double sourceBlackPoint, double destinationBlackPoint)
    : m_source(source), m_destination(destination), m_xyz(P::createXYZProfile()), m_intent(intent),
      m_srcBlackPoint(storedBlackPoint(sourceBlackPoint)),
      m_dstBlackPoint(storedBlackPoint(destinationBlackPoint)), m_srcSpace(spaceOf(source)),
      m_dstSpace(spaceOf(destination))
{
    // Brings the cached values to their neutral state; the worlds themselves are built on the
    // first operation that needs them.
    invalidateMatchWorld();
}

qmrk_ColorMatch::~qmrk_ColorMatch() = default;

// --- settings ---

namespace {
// Keeps an opened profile (the match owns its own copy) and its colour space; a profile that did
// not open leaves the match as it was.
bool keepProfile(std::unique_ptr<P> opened, std::unique_ptr<P>& slot, P::eColorSpace& space)
{
    if (!opened)
        return false;
    // The space must be read before the move, which leaves opened empty. Slot and space change
    // together, so a stored space belongs to the profile in its slot.
    space = opened->dataColorSpace();
    slot = std::move(opened);
    return true;
}
} // namespace

bool qmrk_ColorMatch::setInputProfile(const QString& path)
{
    // When the profile does not open, nothing has changed, so the cached worlds still fit and are
    // kept.
    if (!keepProfile(std::unique_ptr<P>(P::createProfile(path)), m_source, m_srcSpace))
        return false;
    invalidateMatchWorld();
    return true;
}

bool qmrk_ColorMatch::setInputProfile(const P* profile)
{
    // Null counts as a profile that did not open, so it cannot be used to clear the source. The
    // copy is made before the old profile in the slot is released, so the caller may pass a
    // pointer to the profile this match already holds.
    if (!keepProfile(std::unique_ptr<P>(profile ? P::createProfile(*profile) : nullptr), m_source, m_srcSpace))
        return false;
    invalidateMatchWorld();
    return true;
}

bool qmrk_ColorMatch::setOutputProfile(const QString& path)
{
    if (!keepProfile(std::unique_ptr<P>(P::createProfile(path)), m_destination, m_dstSpace))
        return false;
    invalidateMatchWorld();
    return true;
}

bool qmrk_ColorMatch::setOutputProfile(const P* profile)
{
    if (!keepProfile(std::unique_ptr<P>(profile ? P::createProfile(*profile) : nullptr), m_destination,
                     m_dstSpace))
        return false;
    invalidateMatchWorld();
    return true;
}

void qmrk_ColorMatch::setRenderingIntent(eRenderingIntent intent)
{
    m_intent = intent;
    invalidateMatchWorld();
}

double qmrk_ColorMatch::temperature() const
{
    // Without a source the answer is 0, which callers must take as "no temperature" and not as a
    // colour temperature.
    return m_source ? m_source->temperature() : 0.0;
}

void qmrk_ColorMatch::setTemperature(double kelvin)
{
    if (!m_source)
        return;
    // This changes the match's own copy of the source, not the profile it was copied from. Worlds
    // and black points derived from the earlier state are dropped afterwards.
    m_source->setTemperature(kelvin);
    invalidateMatchWorld();
}

void qmrk_ColorMatch::setShotWhite(const qmrk_ColorProfileIF::ShotWhite* white)
{
    if (!m_source)
        return;
    m_source->setShotWhite(white);
    invalidateMatchWorld();
}

bool qmrk_ColorMatch::getInputXYZTag(eTagID tag, xyzColor& value) const
{
    return m_source && m_source->getXYZTag(tag, value, nullptr);
}

bool qmrk_ColorMatch::setInputXYZTag(eTagID tag, const xyzColor& value)
{
    if (!m_source)
        return false;
    // The cache is dropped even when the tag was not set. The cached worlds, adaptation matrix and
    // luminance may all depend on profile tags, and the price of an unneeded drop is one rebuild.
    const bool ok = m_source->setXYZTag(tag, value, nullptr);
    invalidateMatchWorld();
    return ok;
}

bool qmrk_ColorMatch::getOutputXYZTag(eTagID tag, xyzColor& value) const
{
    return m_destination && m_destination->getXYZTag(tag, value, nullptr);
}

bool qmrk_ColorMatch::setOutputXYZTag(eTagID tag, const xyzColor& value)
{
    if (!m_destination)
        return false;
    const bool ok = m_destination->setXYZTag(tag, value, nullptr);
    invalidateMatchWorld();
    return ok;
}

// --- the world cache ---

void qmrk_ColorMatch::invalidateMatchWorld() const
{
    // Drops everything derived from the profiles and the intent, but leaves the caller's own black
    // points in m_srcBlackPoint and m_dstBlackPoint alone. The values left behind are neutral:
    // unit matrices and a luminance Y of 1 change no colour, and a black point of -1 makes the
    // compensation refuse to run.
    m_direct.reset();
    m_toXYZ.reset();
    m_fromXYZ.reset();
    m_srcBlackPointInUse = -1.0;
    m_dstBlackPointInUse = -1.0;
    C::setUnity(m_srcChad);
    C::setUnity(m_srcChadInv);
    C::setUnity(m_dstChad);
    C::setUnity(m_dstChadInv);
    m_srcLumi = {0.0, 1.0, 0.0};
    m_dstLumi = {0.0, 1.0, 0.0};
}

const qmrk_ColorProfileDCP* qmrk_ColorMatch::cameraSource() const
{
    // The XYZ profile is required because a camera source is matched in two steps: its colours are
    // rendered to XYZ here, and the worlds then start from m_xyz.
    if (!m_xyz || !m_source || !m_source->isDCP())
        return nullptr;
    return dynamic_cast<const qmrk_ColorProfileDCP*>(m_source.get());
}

void qmrk_ColorMatch::updateMatchWorld() const
{
    // Starting from the neutral state means each early return below leaves no world behind, which
    // choosePath reports as Path::None.
    invalidateMatchWorld();
    // For a camera source the worlds see the XYZ profile in its place, since camera colours have
    // already been rendered to XYZ when they reach a world.
    const P* effective = (m_xyz && m_source && m_source->isDCP()) ? m_xyz.get() : m_source.get();
    const P* dst = m_destination.get();
    if (!effective || !dst || !effective->isValid() || !dst->isValid())
        return;

    // This intent gets no direct world. The match is split into two relative colorimetric halves
    // that meet in XYZ, because the compensation has to be applied between them.
    if (m_intent == qmrk_ColorWorldIF::eRenderingIntent_RelativeColorimetricBPC) {
        // A black point given by the caller wins over an estimate. The estimate is asked of
        // m_source and not of effective: for a camera the XYZ profile could answer 0, and
        // choosePath would no longer see that the black point is unknown.
        m_srcBlackPointInUse = m_srcBlackPoint >= 0.0 ? m_srcBlackPoint : estimateBlackPoint(m_source.get());
        m_dstBlackPointInUse = m_dstBlackPoint >= 0.0 ? m_dstBlackPoint : estimateBlackPoint(dst);
        if (m_xyz) {
            const auto rel = qmrk_ColorWorldIF::eRenderingIntent_RelativeColorimetric;
            m_toXYZ.reset(qmrk_ColorWorldIF::createMatchWorld(effective, m_xyz.get(), rel));
            m_fromXYZ.reset(qmrk_ColorWorldIF::createMatchWorld(m_xyz.get(), dst, rel));
        }
    } else {
        m_direct.reset(qmrk_ColorWorldIF::createMatchWorld(effective, dst, m_intent));
    }

    // The matrix is set back to unity when the tag is missing, whatever the call left in it. A
    // matrix that cannot be inverted gets a unit inverse, so undoing the adaptation then leaves
    // colours as they are.
    if (effective->getMatrixTag(P::eTag_chromaticAdaptation, m_srcChad)) {
        if (!C::invert(m_srcChad, m_srcChadInv))
            C::setUnity(m_srcChadInv);
    } else {
        C::setUnity(m_srcChad);
    }
    if (dst->getMatrixTag(P::eTag_chromaticAdaptation, m_dstChad)) {
        if (!C::invert(m_dstChad, m_dstChadInv))
            C::setUnity(m_dstChadInv);
    } else {
        C::setUnity(m_dstChad);
    }
    xyzColor lumi;
    // The tag is scaled so that 100 becomes the neutral factor 1; a luminance Y of 120 gives 1.2.
    // Without the tag the neutral value from the reset stays.
    if (effective->getXYZTag(P::eTag_luminance, lumi, nullptr))
        m_srcLumi = {lumi.X * 0.01, lumi.Y * 0.01, lumi.Z * 0.01};
    if (dst->getXYZTag(P::eTag_luminance, lumi, nullptr))
        m_dstLumi = {lumi.X * 0.01, lumi.Y * 0.01, lumi.Z * 0.01};
}

qmrk_ColorMatch::Path qmrk_ColorMatch::choosePath() const
{
    // Each colour and image operation asks here first, which builds the worlds when they are
    // missing. The answer also tells the caller which world pointers it may use: m_direct for
    // Direct, m_toXYZ and m_fromXYZ for Compensated, none for None.
    if (m_direct)
        return Path::Direct;
    // A build that failed leaves the pointers null, so the next operation tries again instead of
    // remembering the failure.
    if (!m_toXYZ || !m_fromXYZ)
        updateMatchWorld();
    if (m_direct)
        return Path::Direct;
    if (!m_toXYZ || !m_fromXYZ)
        return Path::None;
    // A camera profile has no black point to estimate: without one given, compensating would
    // be a silent wrong match, so the match is refused.
    if (cameraSource() && m_srcBlackPointInUse < 0.0)
        return Path::None;
    return Path::Compensated;
}

// --- camera colours ---

bool qmrk_ColorMatch::renderCameraColors(const rgbColor* in, XYZColor* out, int count) const
{
    const qmrk_ColorProfileDCP* dcp = cameraSource();
    if (!dcp)
        return false;
    qmrk_DcpRendering::PixelSetup setup;
    std::unique_ptr<double[]> table;
    dcp->renderSetup(setup, table);
    // The colours are collected here and copied out at the end, so a pixel that fails to render
    // leaves out untouched. The count must already be checked as positive: a negative one would
    // turn into a huge size.
    std::vector<XYZColor> rendered(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double v[3] = {in[i].r, in[i].g, in[i].b};
        xyzColor xyz;
        if (!qmrk_DcpRendering::renderPixel(setup, v, 3, xyz))
            return false;
        // Through the same 16-bit encoding as a rendered image, so colours and images agree.
        rendered[size_t(i)] = {qmrk_ColorWorld::decodeXYZ(qmrk_DcpRendering::encodeXYZ(xyz.X)),
                               qmrk_ColorWorld::decodeXYZ(qmrk_DcpRendering::encodeXYZ(xyz.Y)),
                               qmrk_ColorWorld::decodeXYZ(qmrk_DcpRendering::encodeXYZ(xyz.Z))};
    }
    std::copy(rendered.begin(), rendered.end(), out);
    return true;
}

bool qmrk_ColorMatch::matchXYZRow(const qmrk_ColorWorldIF& world, const XYZColor* in,
                                  XYZColor* xyzOut, LabColor* labOut, int count) const
{
    // The caller passes one of the two outputs and null for the other, and that choice sets the
    // colour space of the destination row. When xyzOut is null, labOut must not be.
    const P::eColorSpace outSpace = xyzOut ? P::eColorSpace_XYZ : P::eColorSpace_Lab;
    std::unique_ptr<qmrk_ColorImageIF> src(
        qmrk_ColorImageIF::createColorImage(count, 1, P::eColorSpace_XYZ, 16, 3, 0, false));
    std::unique_ptr<qmrk_ColorImageIF> dst(qmrk_ColorImageIF::createColorImage(count, 1, outSpace, 16, 3, 0, false));
    if (!src || !dst)
        return false;
    for (int i = 0; i < count; ++i) {
        // The colours travel through a one-row 16-bit image, so the results carry the precision of
        // word samples, just as a matched image would.
        writeWord(src->data(0, i, 0), qmrk_ColorWorld::encodeXYZ(in[i].X));
        writeWord(src->data(0, i, 1), qmrk_ColorWorld::encodeXYZ(in[i].Y));
        writeWord(src->data(0, i, 2), qmrk_ColorWorld::encodeXYZ(in[i].Z));
    }
    if (!world.matchImage(*src, *dst))
        return false;
    for (int i = 0; i < count; ++i) {
        const quint16 u0 = readWord(dst->data(0, i, 0)), u1 = readWord(dst->data(0, i, 1)),
                      u2 = readWord(dst->data(0, i, 2));
        if (xyzOut)
            xyzOut[i] = {qmrk_ColorWorld::decodeXYZ(u0), qmrk_ColorWorld::decodeXYZ(u1),
                         qmrk_ColorWorld::decodeXYZ(u2)};
        else
            labOut[i] = {qmrk_ColorWorld::decodeL(u0), qmrk_ColorWorld::decodeAB(u1),
                         qmrk_ColorWorld::decodeAB(u2)};
    }
    return true;
}

// --- black-point compensation ---

double qmrk_ColorMatch::blackPointCompensationScaleFactor() const
{
    // Both black points are Y values on the 0..100 scale. The test is written so that NaN and the
    // -1 of an unknown point fail it, and s = 100, which would divide by zero, is shut out. For s
    // = 0 and d = 1 the factor is 0.99; for equal points it is 1.
    const double s = m_srcBlackPointInUse, d = m_dstBlackPointInUse;
    if (!(s >= 0.0 && s < 100.0 && d >= 0.0 && d < 100.0))
        return -1.0;
    return (1.0 - d / 100.0) / (1.0 - s / 100.0);
}

bool qmrk_ColorMatch::applyBlackPointCompensation(const XYZColor* in, XYZColor* out, int count) const
{
    const double k = blackPointCompensationScaleFactor();
    if (!in || !out || count <= 0 || !(k > 0.0))
        return false;
    // A linear scaling around the D50 white: white stays fixed and the source black lands on the
    // destination black. With s = 0 and d = 1, k is 0.99, so Y 0 becomes 0.01 * 100 = 1 and Y 100
    // stays 100. Results are not clamped, so a colour darker than the source black can become
    // negative when k is above 1.
    for (int i = 0; i < count; ++i) {
        // The whole colour is copied before the result is written, which lets in and out be the
        // same array, as the in-place overload needs.
        const XYZColor c = in[i];
        out[i] = {k * c.X + (1.0 - k) * kD50.X, k * c.Y + (1.0 - k) * kD50.Y, k * c.Z + (1.0 - k) * kD50.Z};
    }
    return true;
}

bool qmrk_ColorMatch::applyBlackPointCompensation(XYZColor* colors, int count) const
{
    return applyBlackPointCompensation(colors, colors, count);
}

bool qmrk_ColorMatch::applyBlackPointCompensation(qmrk_ColorImageIF& image) const
{
    const double k = blackPointCompensationScaleFactor();
    if (!(k > 0.0) || image.colorSpace() != P::eColorSpace_XYZ || image.bitsPerChannel() != 16
        || image.channels() < 3)
        return false;
    const double white[3] = {kD50.X, kD50.Y, kD50.Z};
    for (int r = 0; r < image.height(); ++r)
        for (int c = 0; c < image.width(); ++c)
            for (int ch = 0; ch < 3; ++ch) {
                uchar* p = image.data(r, c, ch);
                // The same scaling as for single colours, on encoded samples. Dividing by 327.68
                // brings a word to the 0..100 scale (32768 is 100), and encodeXYZ expects 1 for
                // white, hence the division by 100 on the next line.
                const double v = (1.0 - k) * white[ch] + k * readWord(p) / 327.68;
                writeWord(p, qmrk_DcpRendering::encodeXYZ(v / 100.0));
            }
    return true;
}

double qmrk_ColorMatch::estimateBlackPoint(const P* profile) const
{
    if (!m_xyz || !profile)
        return -1.0;
    // The black point is found by a round trip. XYZ zero goes to the device perceptually, which
    // gives the darkest colour the profile chooses for it; that device colour then comes back
    // colorimetrically, and its Y is the black point on the 0..100 scale. A result of -1 means no
    // estimate.
    std::unique_ptr<qmrk_ColorWorldIF> toDevice(qmrk_ColorWorldIF::createMatchWorld(
        m_xyz.get(), profile, qmrk_ColorWorldIF::eRenderingIntent_Perceptual));
    std::unique_ptr<qmrk_ColorWorldIF> toXYZ(qmrk_ColorWorldIF::createMatchWorld(
        profile, m_xyz.get(), qmrk_ColorWorldIF::eRenderingIntent_RelativeColorimetric));
    if (!toDevice || !toXYZ)
        return -1.0;
    std::unique_ptr<qmrk_ColorImageIF> xyz(
        qmrk_ColorImageIF::createColorImage(1, 1, P::eColorSpace_XYZ, 16, 3, 0, false));
    if (!xyz)
        return -1.0;
    for (int ch = 0; ch < 3; ++ch)
        writeWord(xyz->data(0, 0, ch), 0);
    const P::eColorSpace space = profile->dataColorSpace();
    int channels = 0;
    // The channel count is needed to build the one-pixel device image. Lab and XYZ profiles have
    // no device black to look up, so the sample still holds the zero written above and the result
    // is 0. Other spaces, such as grey, give no estimate.
    if (space == P::eColorSpace_CMYK)
        channels = 4;
    else if (space == P::eColorSpace_RGB)
        channels = 3;
    else if (space == P::eColorSpace_Lab || space == P::eColorSpace_XYZ)
        return readWord(xyz->data(0, 0, 1)) / 327.68;
    else
        return -1.0;
    std::unique_ptr<qmrk_ColorImageIF> device(qmrk_ColorImageIF::createColorImage(1, 1, space, 16, channels, 0, false));
    // The order matters: the second match overwrites xyz with the way back, and the word read
    // below is that result and no longer the zero that went in.
    if (!device || !toDevice->matchImage(*xyz, *device) || !toXYZ->matchImage(*device, *xyz))
        return -1.0;
    return readWord(xyz->data(0, 0, 1)) / 327.68;
}

// --- colour operations ---

void qmrk_ColorMatch::applyAdaptation(XYZColor* colors, int count, bool chromaticAdaptation,
                                      bool luminance) const
{
    for (int i = 0; i < count; ++i) {
        if (chromaticAdaptation) {
            const double v[3] = {colors[i].X, colors[i].Y, colors[i].Z};
            double o[3];
            // The inverse matrix undoes the source profile's adaptation, taking colours from the
            // D50 white back to the white the profile was adapted from.
            C::mult(m_srcChadInv, v, o);
            colors[i] = {o[0], o[1], o[2]};
        }
        // All three components are scaled by the luminance Y alone, so brightness changes but
        // chromaticity does not. With a factor of 1.2, Y 50 becomes 60.
        if (luminance && m_srcLumi.Y > 0.0)
            colors[i] = {colors[i].X * m_srcLumi.Y, colors[i].Y * m_srcLumi.Y, colors[i].Z * m_srcLumi.Y};
    }
}

bool qmrk_ColorMatch::matchColors(rgbColor* colors, int count) const
{
    return matchColors(colors, colors, count);
}

bool qmrk_ColorMatch::compensatedXYZ(const rgbColor* in, XYZColor* xyz, int count) const
{
    // Callers must have got Path::Compensated from choosePath, since m_toXYZ is used without a
    // test. A camera source skips that world because its rendering already ends in XYZ.
    const bool toXYZ = cameraSource() ? renderCameraColors(in, xyz, count) : m_toXYZ->matchColors(in, xyz, count);
    return toXYZ && applyBlackPointCompensation(xyz, count);
}

template <typename Out>
bool qmrk_ColorMatch::matchCompensatedFromLab(const LabColor* in, Out* out, int count) const
{
    // Lab becomes XYZ by formula against D50, the white the compensation scales around, so the
    // m_toXYZ world is not needed. m_fromXYZ is used untested; the path must be Compensated.
    std::vector<XYZColor> xyz(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        xyz[size_t(i)] = in[i].toXYZ(kD50);
    return applyBlackPointCompensation(xyz.data(), count) && m_fromXYZ->matchColors(xyz.data(), out, count);
}

bool qmrk_ColorMatch::matchColors(const rgbColor* in, rgbColor* out, int count) const
{
    // The overload's types fix the spaces it can serve, so profiles of any other space are refused
    // here before a world is built.
    if (!in || !out || count <= 0 || m_srcSpace != P::eColorSpace_RGB || m_dstSpace != P::eColorSpace_RGB)
        return false;
    const Path path = choosePath();
    const bool camera = cameraSource() != nullptr;
    if (path == Path::Direct) {
        if (!camera)
            return m_direct->matchColors(in, out, count);
        std::vector<XYZColor> xyz(static_cast<size_t>(count));
        // For a camera source m_direct starts at the XYZ profile, so it must be fed the rendered
        // XYZ colours and not the camera values.
        return renderCameraColors(in, xyz.data(), count) && m_direct->matchColors(xyz.data(), out, count);
    }
    if (path != Path::Compensated)
        return false;
    std::vector<XYZColor> xyz(static_cast<size_t>(count));
    return compensatedXYZ(in, xyz.data(), count) && m_fromXYZ->matchColors(xyz.data(), out, count);
}

bool qmrk_ColorMatch::matchColors(const rgbColor* in, XYZColor* out, int count,
                                  bool chromaticAdaptation, bool luminance) const
{
    if (!in || !out || count <= 0 || m_srcSpace != P::eColorSpace_RGB || m_dstSpace != P::eColorSpace_XYZ)
        return false;
    const Path path = choosePath();
    const bool camera = cameraSource() != nullptr;
    // Results are gathered here first, so out keeps its old contents when a step fails.
    std::vector<XYZColor> result(static_cast<size_t>(count));
    if (path == Path::Direct) {
        if (camera) {
            std::vector<XYZColor> xyz(static_cast<size_t>(count));
            if (!renderCameraColors(in, xyz.data(), count)
                || !matchXYZRow(*m_direct, xyz.data(), result.data(), nullptr, count))
                return false;
        } else if (!m_direct->matchColors(in, result.data(), count)) {
            return false;
        }
        applyAdaptation(result.data(), count, chromaticAdaptation, luminance);
    } else if (path == Path::Compensated) {
        // The destination is XYZ itself, so the compensated colours are already the result and
        // m_fromXYZ is not run.
        if (!compensatedXYZ(in, result.data(), count))
            return false;
    } else {
        return false;
    }
    std::copy(result.begin(), result.end(), out);
    return true;
}

bool qmrk_ColorMatch::matchColors(const XYZColor* in, rgbColor* out, int count,
                                  bool chromaticAdaptation, bool luminance) const
{
    if (!in || !out || count <= 0 || m_srcSpace != P::eColorSpace_XYZ || m_dstSpace != P::eColorSpace_RGB)
        return false;
    const Path path = choosePath();
    if (path == Path::Direct) {
        if (!chromaticAdaptation && !luminance)
            return m_direct->matchColors(in, out, count);
        // The input is const, so the adjustments work on a copy; without either flag the colours
        // go straight to the world.
        std::vector<XYZColor> copy(in, in + count);
        for (XYZColor& c : copy) {
            // The reverse of applyAdaptation, with the destination's values: absolute colours are
            // brought back to relative ones. With a factor of 1.2, Y 60 becomes 50. A luminance of
            // zero is skipped to avoid the division.
            if (luminance && m_dstLumi.Y > 0.0)
                c = {c.X / m_dstLumi.Y, c.Y / m_dstLumi.Y, c.Z / m_dstLumi.Y};
            if (chromaticAdaptation) {
                const double v[3] = {c.X, c.Y, c.Z};
                double o[3];
                // Adapts from the destination's own white to D50 with the forward matrix, where
                // applyAdaptation uses the inverse of the source's.
                C::mult(m_dstChad, v, o);
                c = {o[0], o[1], o[2]};
            }
        }
        return m_direct->matchColors(copy.data(), out, count);
    }
    if (path != Path::Compensated)
        return false;
    std::vector<XYZColor> xyz(static_cast<size_t>(count));
    // The input is already XYZ, so the first half of the split match is left out and compensation
    // starts directly on the caller's colours.
    return applyBlackPointCompensation(in, xyz.data(), count)
           && m_fromXYZ->matchColors(xyz.data(), out, count);
}

bool qmrk_ColorMatch::matchColors(const rgbColor* in, LabColor* out, int count) const
{
    if (!in || !out || count <= 0 || m_srcSpace != P::eColorSpace_RGB || m_dstSpace != P::eColorSpace_Lab)
        return false;
    const Path path = choosePath();
    const bool camera = cameraSource() != nullptr;
    if (path == Path::Direct) {
        if (!camera)
            return m_direct->matchColors(in, out, count);
        std::vector<XYZColor> xyz(static_cast<size_t>(count));
        // The null in place of xyzOut makes matchXYZRow decode its row as Lab.
        return renderCameraColors(in, xyz.data(), count)
               && matchXYZRow(*m_direct, xyz.data(), nullptr, out, count);
    }
    if (path != Path::Compensated)
        return false;
    std::vector<XYZColor> xyz(static_cast<size_t>(count));
    if (!compensatedXYZ(in, xyz.data(), count))
        return false;
    // Lab is computed from the compensated XYZ by formula against D50, so m_fromXYZ is not used on
    // this path.
    for (int i = 0; i < count; ++i)
        out[i] = xyz[size_t(i)].toLab(kD50);
    return true;
}

bool qmrk_ColorMatch::matchColors(const cmykColor* in, LabColor* out, int count) const
{
    if (!in || !out || count <= 0 || m_srcSpace != P::eColorSpace_CMYK || m_dstSpace != P::eColorSpace_Lab)
        return false;
    const Path path = choosePath();
    if (path == Path::Direct)
        return m_direct->matchColors(in, out, count);
    if (path != Path::Compensated)
        return false;
    std::vector<XYZColor> xyz(static_cast<size_t>(count));
    // The two steps are written out because compensatedXYZ takes RGB input; here the m_toXYZ world
    // is the one way into XYZ.
    if (!m_toXYZ->matchColors(in, xyz.data(), count) || !applyBlackPointCompensation(xyz.data(), count))
        return false;
    for (int i = 0; i < count; ++i)
        out[i] = xyz[size_t(i)].toLab(kD50);
    return true;
}

bool qmrk_ColorMatch::matchColors(const LabColor* in, rgbColor* out, int count) const
{
    if (!in || !out || count <= 0 || m_srcSpace != P::eColorSpace_Lab || m_dstSpace != P::eColorSpace_RGB)
        return false;
    const Path path = choosePath();
    if (path == Path::Direct)
        return m_direct->matchColors(in, out, count);
    return path == Path::Compensated && matchCompensatedFromLab(in, out, count);
}

bool qmrk_ColorMatch::matchColors(const LabColor* in, cmykColor* out, int count) const
{
    if (!in || !out || count <= 0 || m_srcSpace != P::eColorSpace_Lab || m_dstSpace != P::eColorSpace_CMYK)
        return false;
    const Path path = choosePath();
    if (path == Path::Direct)
        return m_direct->matchColors(in, out, count);
    return path == Path::Compensated && matchCompensatedFromLab(in, out, count);
}

// --- images ---

bool qmrk_ColorMatch::matchImage(const QImage& in, QImage& out) const
{
    // Nothing is scaled or resized: out must be allocated by the caller with the size of in. Both
    // must have a 32-bit format that the view factory accepts, or the missing view makes the match
    // fail.
    if (in.size() != out.size())
        return false;
    // The source is read through its own shallow copy: when in and out are one QImage, the
    // output view detaches out from the pixels the source view still reads.
    QImage source = in;
    std::unique_ptr<qmrk_ColorImageIF> dstView(qmrk_ColorImageIF::createColorImage(out, P::eColorSpace_RGB));
    std::unique_ptr<qmrk_ColorImageIF> srcView(qmrk_ColorImageIF::createColorImage(source, P::eColorSpace_RGB));
    if (!srcView || !dstView)
        return false;
    return matchImage(*srcView, *dstView, nullptr);
}

bool qmrk_ColorMatch::matchImage(const qmrk_ColorImageIF& source, qmrk_ColorImageIF& destination,
                                 const double* factors) const
{
    // The spaces are compared with those of the stored profiles, so an image labelled with another
    // space is refused even if its layout would fit.
    if (source.width() != destination.width() || source.height() != destination.height()
        || source.colorSpace() != m_srcSpace || destination.colorSpace() != m_dstSpace)
        return false;
    const Path path = choosePath();
    const bool camera = m_xyz && m_source && m_source->isDCP();
    // The intermediate image has 16-bit samples and three channels, as applyBlackPointCompensation
    // requires. It costs 6 bytes a pixel: 6000 x 4000 pixels take 144 million bytes on top of both
    // images.
    auto xyzImage = [&] {
        return std::unique_ptr<qmrk_ColorImageIF>(qmrk_ColorImageIF::createColorImage(
            source.width(), source.height(), P::eColorSpace_XYZ, 16, 3, 0, false));
    };
    if (path == Path::Direct) {
        // The factors are passed on to the camera rendering alone; for other sources they have no
        // effect.
        if (!camera)
            return m_direct->matchImage(source, destination);
        const auto* dcp = dynamic_cast<const qmrk_ColorProfileDCPIF*>(m_source.get());
        if (!dcp)
            return false;
        auto xyz = xyzImage();
        return xyz && dcp->matchImage(source, *xyz, factors) && m_direct->matchImage(*xyz, destination);
    }
    if (path != Path::Compensated)
        return false;
    auto xyz = xyzImage();
    if (!xyz)
        return false;
    bool toXYZ;
    if (camera) {
        const auto* dcp = dynamic_cast<const qmrk_ColorProfileDCPIF*>(m_source.get());
        toXYZ = dcp && dcp->matchImage(source, *xyz, factors);
    } else {
        toXYZ = m_toXYZ->matchImage(source, *xyz);
    }
    // The chain stops at the first step that fails. The destination is written by the last one, so
    // a failed rendering or a compensation without usable black points leaves it unchanged.
    return toXYZ && applyBlackPointCompensation(*xyz) && m_fromXYZ->matchImage(*xyz, destination);
}
