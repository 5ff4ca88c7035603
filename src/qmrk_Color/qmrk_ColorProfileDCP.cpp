// The DNG camera profile behind the profile interface, and the factories' way to it.

#include "qmrk_ColorProfileDCP.h"

#include "qmrk_CameraProfileFactory.h"
#include "qmrk_ColorImageIF.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

qmrk_ColorProfileDCP::qmrk_ColorProfileDCP(const QByteArray& bytes) : m_bytes(bytes)
{
    readTags(m_bytes);
}

qmrk_ColorProfileDCP::qmrk_ColorProfileDCP(const QString& path)
    : m_path(path), m_description(QFileInfo(path).completeBaseName())
{
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly) && file.size() <= cMaxFileSize)
        bytes = file.readAll();
    readTags(bytes);
}

qmrk_ColorProfileDCP::qmrk_ColorProfileDCP(const qmrk_ColorProfileIF& other)
{
    m_temperature = other.temperature();
    m_exposure = other.exposure();
    m_hasShotWhite = other.shotWhite(m_shotWhite);
    m_data.privateData = other.privateData();
    const auto* dcp = dynamic_cast<const qmrk_ColorProfileDCP*>(&other);
    if (dcp && dcp->isValid()) {
        qmrk_ColorProfileDCP fresh = dcp->m_path.isEmpty() ? qmrk_ColorProfileDCP(dcp->m_bytes)
                                                           : qmrk_ColorProfileDCP(dcp->m_path);
        fresh.m_temperature = m_temperature;
        fresh.m_exposure = m_exposure;
        fresh.setShotWhite(m_hasShotWhite ? &m_shotWhite : nullptr);
        swap(fresh);
    }
}

void qmrk_ColorProfileDCP::readTags(const QByteArray& bytes)
{
    m_report = qmrk_DcpReader::read(bytes, m_data);
    if (!m_data.profileName.isEmpty())
        m_description = m_data.profileName;
}

void qmrk_ColorProfileDCP::swap(qmrk_ColorProfileDCP& other) noexcept
{
    std::swap(m_bytes, other.m_bytes);
    std::swap(m_path, other.m_path);
    std::swap(m_description, other.m_description);
    std::swap(m_data, other.m_data);
    std::swap(m_temperature, other.m_temperature);
    std::swap(m_exposure, other.m_exposure);
    std::swap(m_hasShotWhite, other.m_hasShotWhite);
    std::swap(m_shotWhite, other.m_shotWhite);
    std::swap(m_report, other.m_report);
}

qmrk_ColorProfileIF* qmrk_ColorProfileDCP::createProfile(const QByteArray& bytes)
{
    auto* p = new qmrk_ColorProfileDCP(bytes);
    if (p->isValid())
        return p;
    delete p;
    return nullptr;
}

qmrk_ColorProfileIF* qmrk_ColorProfileDCP::createProfile(const QString& path)
{
    auto* p = new qmrk_ColorProfileDCP(path);
    if (p->isValid())
        return p;
    delete p;
    return nullptr;
}

qmrk_ColorProfileIF* qmrk_ColorProfileDCP::createProfile(const qmrk_ColorProfileIF& other)
{
    auto* p = new qmrk_ColorProfileDCP(other);
    if (p->isValid())
        return p;
    delete p;
    return nullptr;
}

bool qmrk_ColorProfileDCP::isValid() const
{
    const bool present = m_path.isEmpty() ? !m_bytes.isEmpty() : QFileInfo(m_path).isFile();
    // Bytes alone make no camera profile: JPEG data named .dcp, a truncated file or garbage after
    // the magic would open with empty matrices and render every image black. A colour profile
    // needs a colour matrix to map camera values to XYZ; a grey one (as the grey profile run
    // writes it: a name and a tone curve) needs its tone curve.
    const bool read = m_report.result == qmrk_DcpReader::eRead;
    const bool hasMatrix = !qmrk_ColorimetryIF::isNull(m_data.colorMatrix1)
                           || !qmrk_ColorimetryIF::isNull(m_data.colorMatrix2);
    return present && read && (hasMatrix || m_data.toneCurve.size() > 0);
}

bool qmrk_ColorProfileDCP::shotWhite(ShotWhite& white) const
{
    if (m_hasShotWhite)
        white = m_shotWhite;
    return m_hasShotWhite;
}

void qmrk_ColorProfileDCP::setShotWhite(const ShotWhite* white)
{
    m_hasShotWhite = white != nullptr;
    if (white)
        m_shotWhite = *white;
}

qmrk_ColorProfileIF::eColorSpace qmrk_ColorProfileDCP::dataColorSpace() const
{
    return qmrk_ColorimetryIF::isNull(m_data.colorMatrix1) ? eColorSpace_Gray : eColorSpace_RGB;
}

bool qmrk_ColorProfileDCP::getXYZTag(eTagID, xyzColor&, int* status) const
{
    if (status)
        *status = -1;
    return false;
}

bool qmrk_ColorProfileDCP::setXYZTag(eTagID, const xyzColor&, int* status)
{
    if (status)
        *status = -1;
    return false;
}

bool qmrk_ColorProfileDCP::matchImage(const qmrk_ColorImageIF& source,
                                      qmrk_ColorImageIF& destination, const double*) const
{
    if (source.width() != destination.width() || source.height() != destination.height())
        return false;
    if (source.colorSpace() != dataColorSpace() || destination.colorSpace() != profileConnectionSpace()
        || !isValid())
        return false;
    // The destination holds the 16-bit ICC encoding of XYZ in its first three channels.
    if (destination.bitsPerChannel() != 16 || destination.channels() < 3)
        return false;
    const int n = source.channels();
    const bool byteSource = source.isByteEntry();
    if (n < 1 || (!byteSource && !source.isWordEntry()))
        return false;

    qmrk_DcpRendering::PixelSetup setup;
    std::unique_ptr<double[]> table;
    renderSetup(setup, table);
    if (n != 3)
        setup.hasMatrix = false;

    // Samples are read on the full scale of their bit depth (255 for 8 bits, 4095 for 12-bit data
    // in words, 65535 for 16 bits), as everywhere else in the image buffers.
    const double scale = 1.0 / double((quint32(1) << source.bitsPerChannel()) - 1);
    std::vector<double> v(size_t(n), 0.0);
    for (int r = 0; r < source.height(); ++r)
        for (int c = 0; c < source.width(); ++c) {
            for (int k = 0; k < n; ++k) {
                const uchar* p = source.data(r, c, k);
                if (byteSource) {
                    v[size_t(k)] = *p * scale;
                } else {
                    quint16 w;
                    std::memcpy(&w, p, sizeof w);
                    v[size_t(k)] = w * scale;
                }
            }
            qmrk_ColorimetryIF::xyzColor xyz;
            if (!qmrk_DcpRendering::renderPixel(setup, v.data(), n, xyz))
                return false;
            const quint16 out[3] = {qmrk_DcpRendering::encodeXYZ(xyz.X),
                                    qmrk_DcpRendering::encodeXYZ(xyz.Y),
                                    qmrk_DcpRendering::encodeXYZ(xyz.Z)};
            for (int k = 0; k < 3; ++k)
                std::memcpy(destination.data(r, c, k), &out[k], sizeof(quint16));
        }
    return true;
}

bool qmrk_ColorProfileDCP::renderSetup(qmrk_DcpRendering::PixelSetup& setup, std::unique_ptr<double[]>& table) const
{
    double neutral[3];
    // The file's own neutral, as a converter takes it (largest component 1).
    const auto fileNeutral = [&] {
        const double* n = m_shotWhite.neutral;
        const double top = std::max({n[0], n[1], n[2]});
        if (!(n[0] > 0.0) || !(n[1] > 0.0) || !(n[2] > 0.0) || !std::isfinite(top))
            return false;
        for (int c = 0; c < 3; ++c)
            neutral[c] = n[c] / top;
        return true;
    };
    // Else the estimate from the white patch; a shot white that names no neutral (a black patch)
    // leaves the light of the temperature.
    const bool placed = (m_hasShotWhite && m_shotWhite.hasNeutral && fileNeutral())
                        || (m_hasShotWhite
                            && m_data.neutralOfShot(m_temperature, m_shotWhite.camera, m_shotWhite.reference,
                                                    m_shotWhite.hasLight ? m_shotWhite.light : nullptr, neutral))
                        || m_data.neutralAt(m_temperature, neutral);
    setup.hasMatrix = placed && m_data.cameraToPcs(neutral, setup.cam2xyz);
    // A converter clips each channel at the raw white level after its white balance.
    setup.clipsAtWhite = setup.hasMatrix
                         && qmrk_DcpRendering::whiteLevelsOf(neutral, setup.whiteLevels,
                                                             m_hasShotWhite ? m_shotWhite.rawWhite : nullptr);
    setup.exposure = std::isfinite(m_exposure) ? std::exp2(std::clamp(m_exposure, -10.0, 10.0)) : 1.0;
    setup.toneCurve = &m_data.toneCurve;
    table.reset(createHueSatMap());
    if (table) {
        setup.hueSatTable = table.get();
        setup.hueDivisions = unsigned(m_data.hueSatMapDims[0]);
        setup.satDivisions = unsigned(m_data.hueSatMapDims[1]);
        setup.valDivisions = unsigned(m_data.hueSatMapDims[2]);
    }
    setup.encoding = m_data.hueSatMapEncoding;
    // A converter adds the profile's baseline exposure offset to the exposure its user sets.
    setup.exposure *= std::exp2(std::clamp(m_data.baselineExposureOffset, -10.0, 10.0));
    return setup.hasMatrix;
}

// --- the factories' way to the camera profile ---

qmrk_ColorProfileIF* qmrk_createCameraProfile(const QByteArray& bytes)
{
    return qmrk_ColorProfileDCP::createProfile(bytes);
}

qmrk_ColorProfileIF* qmrk_createCameraProfile(const QString& path)
{
    return qmrk_ColorProfileDCP::createProfile(path);
}

qmrk_ColorProfileIF* qmrk_createCameraProfile(const qmrk_ColorProfileIF& other)
{
    return qmrk_ColorProfileDCP::createProfile(other);
}
