// The DNG camera profile behind the profile interface, and the factories' way to it.

#include "qmrk_ColorProfileDCP.h"

#include "qmrk_CameraProfileFactory.h"

#include <QFile>
#include <QFileInfo>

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
    m_data.privateData = other.privateData();
    const auto* dcp = dynamic_cast<const qmrk_ColorProfileDCP*>(&other);
    if (dcp && dcp->isValid()) {
        qmrk_ColorProfileDCP fresh = dcp->m_path.isEmpty() ? qmrk_ColorProfileDCP(dcp->m_bytes)
                                                           : qmrk_ColorProfileDCP(dcp->m_path);
        fresh.m_temperature = m_temperature;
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
    if (!m_path.isEmpty())
        return QFileInfo(m_path).isFile();
    return !m_bytes.isEmpty();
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

bool qmrk_ColorProfileDCP::matchImage(const qmrk_ColorImageIF&, qmrk_ColorImageIF&,
                                      const double*) const
{
    // The image buffers are not part of this library yet: no image can be rendered.
    return false;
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
