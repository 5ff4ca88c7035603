// Reads a custom illuminant file into one sampled spectrum, the mean of all its measurements.
//
// The samples stay a plain array here: the callers turn them into a csSpectrum (count =
// (spmax - spmin) / spinc + 1, starting at spmin with step spinc) when they install the
// illuminant in a colour context.
#pragma once

#include "IlluminantIF.h"

#include <vector>

class Illuminant : public IlluminantIF
{
public:
    Illuminant();
    Illuminant(const Illuminant& other);
    Illuminant& operator=(const Illuminant&) = delete;
    ~Illuminant() override;

    void getIlluminantSpectrum(int& first, int& last, int& step) const override;
    double band(int i) const override;
    int spmin() const override;
    int spmax() const override;
    int spinc() const override;
    const QString& name() const override { return m_name; }
    void setName(const QString& name) override { m_name = name; }
    int loadFromFile(const QString& path, QString& message) override;

private:
    std::vector<double> m_samples; // empty until a file was loaded
    int32_t m_spmin = 0;
    int32_t m_spmax = 0;
    int32_t m_spinc = 0;
    QString m_name;
};
