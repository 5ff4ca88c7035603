// The one implementation of PatchIF: a plain holder of a patch's definition, reference colour
// and measured values. It computes no colour itself beyond handing values to CIEColor.
#pragma once

#include "PatchIF.h"

#include <memory>
#include <vector>

class CIEColor;

class Patch : public PatchIF
{
public:
    Patch();
    ~Patch() override;
    Patch(const Patch&) = delete;
    Patch& operator=(const Patch&) = delete;

    void setName(const QString& name) override;
    void setControl(const QString& control) override;
    void setType(PatchType type) override;
    void setPrimary(PrimaryType primary) override;
    void setLab(double L, double a, double b) override;
    void setXYZ(double X, double Y, double Z) override;
    void setSpect(const double* values, int count, int startNM, int incNM,
                  std::shared_ptr<const csContext> context) override;
    void setContext(const csContext* context) override;
    void scaleSpect(double factor) override;
    void setNumInputChannels(unsigned count) override;
    void setSampledColor(int channel, double value) override;
    void setStddev(double value) override;
    void setSampledC1Tif(int channel, double value) override;
    void setStddevC1Tif(double value) override;
    void setSampledShading(int channel, double value) override;
    void setStddevShading(double value) override;
    void setSampledClipped(int channel, double share) override;
    void setNumDevChannels(int count) override;
    void setDevColor(int channel, unsigned char value) override;

    const QString& name() const override;
    const QString& control() const override;
    PatchType type() const override;
    PrimaryType primary() const override;
    double lab(int component) const override;
    double xyz(int component) const override;
    const csSpectrum* spectrum() const override;
    unsigned numInputChannels() const override;
    unsigned char devColor(int channel) const override;
    double sampledColor(int channel) const override;
    double stddev() const override;
    double sampledC1Tif(int channel) const override;
    double stddevC1Tif() const override;
    double sampledShading(int channel) const override;
    double stddevShading() const override;
    double sampledClipped(int channel) const override;
    bool hasSpectrum() const override;
    int spMin() const override;
    int spMax() const override;
    int spInc() const override;
    void debug() const override;

    // Resamples the reference spectrum in place to count samples from startNM in steps of
    // incNM. The colour keeps the XYZ and Lab of the old samples until it gets another context.
    void normSpect(int count, int startNM, int incNM);

    // The reference colour as a whole (its spectrum with the context it was read in), to be put
    // back by setReference: a chart's reference kept aside while its lightness is lifted.
    struct Reference
    {
        std::shared_ptr<const CIEColor> color;
        std::shared_ptr<const csContext> context;
    };
    Reference reference() const;
    void setReference(const Reference& reference);

private:
    static double sample(const std::vector<double>& values, unsigned count, int channel);
    static void setSample(std::vector<double>& values, unsigned count, int channel, double value);

    QString name_;
    QString control_;
    PatchType type_ = PatchNormal;
    PrimaryType primary_ = PrimaryNone;
    std::vector<unsigned char> devColor_;
    // The context of a spectral colour; declared before the colour so it outlives it.
    std::shared_ptr<const csContext> spectralContext_;
    std::unique_ptr<CIEColor> referenceColor;
    unsigned numInputChannels_ = 0;
    std::vector<double> sampledColor_;
    double stddev_ = 0.0;
    std::vector<double> sampledC1Tif_;
    double stddevC1Tif_ = 0.0;
    std::vector<double> sampledShading_;
    double stddevShading_ = 0.0;
    std::vector<double> sampledClipped_;
};
