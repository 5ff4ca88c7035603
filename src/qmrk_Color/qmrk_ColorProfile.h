#pragma once
// Common base of the ICC profile implementations: the answers every ICC profile gives about
// camera-profile matters, and the algorithms that need only the virtual tag operations
// (private data, saving, colorants, tone curves). The statics forward to the platform class.

#include "qmrk_ColorProfileIF.h"

class qmrk_ColorProfile : public qmrk_ColorProfileIF
{
public:
    bool isDCP() const override { return false; }
    int lightSource1() const override { return 0; }
    int lightSource2() const override { return 0; }
    double temperature() const override { return 0.0; }
    void setTemperature(double) override {}

    QByteArray privateData() const override;
    bool save(const QString& path) const override;
    bool getColorants(double m[3][3]) const override;
    bool getColorants(xyzColor* three) const override;
    bool getColorants(xyzColor* r, xyzColor* g, xyzColor* b) const override;
    bool getTRCs(std::vector<int> curves[3], double* gammas, bool* isGamma, bool* isLstar) const override;

    // The gamma of a tabulated curve of 16-bit entries (0 when it cannot be estimated), and
    // whether the table is the CIE L* curve entry for entry.
    static double estimateGamma(const std::vector<int>& table);
    static bool isLstarTable(const std::vector<int>& table);

    static qmrk_ColorProfileIF* createProfile(const QByteArray& bytes);
    static qmrk_ColorProfileIF* createProfile(const QString& path);
    static qmrk_ColorProfileIF* createProfile(const qmrk_ColorProfileIF& other);
    static qmrk_ColorProfileIF* createSysProfile();
    static qmrk_ColorProfileIF* createMonitorProfile(const QPoint& screenPoint);
    static qmrk_ColorProfileIF* createMonitorProfileFromId(uint displayId);
    static bool getSysProfile(uint deviceId, QString* path, int* status);
    static bool setSysProfile(uint deviceId, QString path, int* status);
    static QString profileBasePath(eProfileDomain domain);
    static QString profileBasePath_qmrk(eProfileType type);
    static ProfileList getProfileList(const SignatureSet& classes, const SignatureSet& spaces);
    static ProfileList getInputProfileList(const SignatureSet& spaces);
    static ProfileList getOutputProfileList(const SignatureSet& spaces);
    static ProfileList getColorSpaceProfileList(const SignatureSet& spaces);
    static QString profileGenericRGBPath();
    static QString profileIsoCoatedCMYKPath();
};
