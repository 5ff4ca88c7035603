#pragma once
// The DNG camera profile (".dcp") behind qmrk_ColorProfileIF. The system writes such profiles
// itself and reads them back here, to show a created camera profile on the chart image and to
// measure the patches through it; users also bring camera profiles of other programs. The file
// is read by qmrk_DcpReader (DcpProfile.h); rendering through it is in DcpRendering.

#include "DcpProfile.h"
#include "DcpRendering.h"
#include "qmrk_ColorProfileDCPIF.h"

#include <memory>

class qmrk_ColorProfileDCP : public qmrk_ColorProfileDCPIF
{
public:
    qmrk_ColorProfileDCP() = default;
    // Copies the bytes and reads their tag table.
    explicit qmrk_ColorProfileDCP(const QByteArray& bytes);
    // Reads the file at path in one piece (a file that cannot be opened reads as no data); the
    // bytes are not kept. The description starts as the file's complete base name.
    explicit qmrk_ColorProfileDCP(const QString& path);
    // The other profile's temperature, exposure and private data; a valid camera profile is read
    // again from its path (or its bytes) and keeps that temperature and exposure. Any other source
    // gives an invalid profile.
    explicit qmrk_ColorProfileDCP(const qmrk_ColorProfileIF& other);
    ~qmrk_ColorProfileDCP() override = default;

    void swap(qmrk_ColorProfileDCP& other) noexcept;

    // The factories: a valid camera profile or null.
    static qmrk_ColorProfileIF* createProfile(const QByteArray& bytes);
    static qmrk_ColorProfileIF* createProfile(const QString& path);
    static qmrk_ColorProfileIF* createProfile(const qmrk_ColorProfileIF& other);

    // --- qmrk_ColorProfileIF ---
    bool isDCP() const override { return true; }
    int lightSource1() const override { return m_data.lightSource1; }
    int lightSource2() const override { return m_data.lightSource2; }
    QByteArray privateData() const override { return m_data.privateData; }
    double temperature() const override { return m_temperature; }
    void setTemperature(double kelvin) override { m_temperature = kelvin; }
    double exposure() const override { return m_exposure; }
    void setExposure(double ev) override { m_exposure = ev; }
    bool shotWhite(ShotWhite& white) const override;
    void setShotWhite(const ShotWhite* white) override;
    // The file (or the bytes) is there, its tag table was read and it has a colour matrix (or,
    // for a grey camera profile without matrices, a tone curve).
    bool isValid() const override;
    eColorSpace dataColorSpace() const override;
    eColorSpace profileConnectionSpace() const override { return eColorSpace_XYZ; }
    eProfileClass profileClass() const override { return eProfileClass_Input; }
    QString description() const override { return m_description; }
    QByteArray buffer() const override { return m_bytes; }
    QString path() const override { return m_path; }
    // A camera profile has none of the ICC tags; these answer false and change nothing.
    bool save(const QString&) const override { return false; }
    bool getColorants(double[3][3]) const override { return false; }
    bool getColorants(xyzColor*) const override { return false; }
    bool getColorants(xyzColor*, xyzColor*, xyzColor*) const override { return false; }
    bool getTRCs(std::vector<int>[3], double*, bool*, bool*) const override { return false; }
    bool getMatrixTag(eTagID, double[3][3]) const override { return false; }
    bool getTextTag(eTagID, QString&) const override { return false; }
    bool getXYZTag(eTagID tag, xyzColor& value, int* status) const override;
    bool setXYZTag(eTagID tag, const xyzColor& value, int* status) override;
    bool getTRCTag(eTagID, std::vector<int>&, double*) const override { return false; }
    bool setTRCTag(eTagID, double) override { return false; }
    bool getProfileTag(quint32, quint32*, void*, int*) const override { return false; }
    bool setProfileTag(quint32, quint32*, void*, int*) override { return false; }

    // --- qmrk_ColorProfileDCPIF ---
    // Renders camera values into 16-bit XYZ (1.0 = 32768) as renderSetup says; a grey profile
    // maps its channel through the tone curve to L*. The factors do not take part.
    bool matchImage(const qmrk_ColorImageIF& source, qmrk_ColorImageIF& destination,
                    const double* factors) const override;

    // --- matrices, interpolated at the profile's temperature ---
    double getWeightFromTemperature() const { return m_data.weightFromTemperature(m_temperature); }
    bool getColorMatrix(double m[3][3]) const { return m_data.colorMatrix(m_temperature, m); }
    bool getForwardMatrix(double m[3][3]) const { return m_data.forwardMatrix(m_temperature, m); }

    // The rendering of camera values as a raw converter renders a shot: camera to XYZ by the DNG
    // rules for the camera's neutral of the shot (estimated from its shot white, else the neutral
    // under the light of the profile's temperature, neutralAt), the hue/saturation map blended at
    // the profile's temperature (owned by table), the profile's exposure (a finite one, at most
    // 10 EV either way) and the baseline exposure offset it holds (as a converter adds it, at most
    // 10 EV either way), the tone curve. False when the profile has no matrix that places the
    // neutral.
    bool renderSetup(qmrk_DcpRendering::PixelSetup& setup, std::unique_ptr<double[]>& table) const;

    // --- rendering helpers ---
    // The hue/saturation table at the profile's temperature, or null; delete[] it.
    double* createHueSatMap() const { return qmrk_DcpRendering::createHueSatMap(m_data, m_temperature); }
    void applyHueSatMap(unsigned hueDivisions, unsigned satDivisions, unsigned valDivisions,
                        const double* table, xyzColor& colour) const
    {
        qmrk_DcpRendering::applyHueSatMap(hueDivisions, satDivisions, valDivisions, table,
                                          m_data.hueSatMapEncoding, colour);
    }
    static void fillHueSatMap(double* table, int hueDivisions, int satDivisions, int valDivisions)
    {
        qmrk_DcpRendering::fillHueSatMap(table, hueDivisions, satDivisions, valDivisions);
    }
    static void fillHueSatMap(std::vector<double>& table, const std::vector<int>& dims)
    {
        qmrk_DcpRendering::fillHueSatMap(table, dims);
    }
    static void dumpCurve(const qmrk_GradationCurve& curve, const char* label = nullptr)
    {
        qmrk_DcpRendering::dumpCurve(curve, label);
    }
    static void dumpMatrix(const double m[3][3], const char* label = nullptr)
    {
        qmrk_DcpRendering::dumpMatrix(m, label);
    }
    static void dumpVector(const double v[3], const char* label = nullptr)
    {
        qmrk_DcpRendering::dumpVector(v, label);
    }
    static void dumpHueSatMap(const double* table, int h, int s, int v, const char* label = nullptr)
    {
        qmrk_DcpRendering::dumpHueSatMap(table, h, s, v, label);
    }
    static void dumpHueSatMap(const std::vector<double>& table, const std::vector<int>& dims,
                              const char* label = nullptr)
    {
        qmrk_DcpRendering::dumpHueSatMap(table, dims, label);
    }

    // What was read from the file (tone curve, maps, look table, embed policy, black render).
    const qmrk_DcpData& data() const { return m_data; }
    // How reading the tag table went.
    const qmrk_DcpReader::Report& readReport() const { return m_report; }

    // Files larger than this are not read: no camera profile comes near it, and reading a huge
    // file whole would only exhaust memory.
    static constexpr qint64 cMaxFileSize = 64 * 1024 * 1024;

private:
    void readTags(const QByteArray& bytes);

    QByteArray m_bytes;
    QString m_path;
    QString m_description;
    qmrk_DcpData m_data;
    double m_temperature = 0.0;
    double m_exposure = 0.0;
    bool m_hasShotWhite = false;
    ShotWhite m_shotWhite;
    qmrk_DcpReader::Report m_report;
};
