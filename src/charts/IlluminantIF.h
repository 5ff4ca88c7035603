// A custom illuminant: the spectral power distribution of a light source read from a CGATS file
// of the illuminants folder. Callers hold IlluminantIF pointers made by the factories and delete
// them when done.
#pragma once

#include <QString>

class IlluminantIF
{
public:
    virtual ~IlluminantIF();

    // First, last and step wavelength in nm; all 0 until a file was loaded.
    virtual void getIlluminantSpectrum(int& first, int& last, int& step) const = 0;
    // Sample i (first + i x step nm); 0.0 outside the range or without samples.
    virtual double band(int i) const = 0;
    virtual int spmin() const = 0;
    virtual int spmax() const = 0;
    virtual int spinc() const = 0;
    virtual const QString& name() const = 0;
    virtual void setName(const QString& name) = 0;
    // 0 loaded (message: "380-730/10 nm"), 1 file does not open, 2 parse failed (message: the
    // parser's errors), 3 no data set, 4 no spectral column, 5 wavelengths of the grid missing
    // (message: the missing column names, each after a blank).
    virtual int loadFromFile(const QString& path, QString& message) = 0;

    static IlluminantIF* create();
    // A copy of another illuminant (an Illuminant).
    static IlluminantIF* create(const IlluminantIF& other);
};
