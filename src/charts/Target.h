// The one implementation of TargetIF.
//
// Patches are shared: a copy of a target (construction or assignment) holds the same Patch
// objects as its source, so a value the patch grid writes through one is seen through the
// other, and a patch lives until the last target holding it lets go; so is the lift of their
// reference (setLightnessLifted). The neutralize factors
// are copied; the repair cache is not (a copy starts with an empty cache, an assigned target
// keeps its own).
//
// The measurement-file writer (saveForProfile) lives in TargetProfileFiles.cpp.
#pragma once

#include "Patch.h"
#include "TargetIF.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>
#include <vector>

class QBuffer;
class QuellmarkeFile_Parser;

class Target : public TargetIF
{
public:
    // Colour spaces of reference data, as findTargetColorSpace reports them.
    enum RefColorSpace : int { RefXYZ = 0, RefLab = 1, RefSpectral = 2, RefNone = 3 };

    Target();
    Target(const Target& other);
    Target& operator=(const Target& other);
    ~Target() override;
    // Exchanges every field but the repair cache.
    void swap(Target& other);

    bool saveForProfile(const QString& referencePath, const QString& devicePath, bool first, bool last,
                        unsigned long& setNumber, unsigned long& referenceCountPos, unsigned long& deviceCountPos,
                        csContext::Observer observer, csContext::Illuminant illuminant,
                        const QString& illuminantPath, bool& dataError, bool neutralize,
                        const qmrk_BezierLut* toneTable, const qmrk_Spline1* toneSpline, double gamma,
                        double scaleTarget, bool noSpectra) override;
    bool refIsISO12642(const QString& text) override;
    int loadReferenceFromISO12642(const QString& text, unsigned pass) override;
    int loadDefFromISO12642(const QString& text) override;
    void ACRCorrectLightness() override;
    int rows() const override;
    void rows(int rows) override;
    int columns() const override;
    void columns(int columns) override;
    int referenceLines() const override;
    int definitionLines() const override;
    PatchIF* patch(unsigned index) const override;
    PatchIF* patch(unsigned column, unsigned row) override;
    QString parseError() override;
    void setNumInputChannels(unsigned count) override;
    void setNeutralizeFactor(unsigned channel, double factor) override;
    void resetNeutralizeFactors() override;
    unsigned numInputChannels() const override;
    bool hasNeutralizeFactors(unsigned count) const override;
    double neutralizeFactor(unsigned channel) const override;
    void setScaleRGBFactor(double factor) override;
    void resetScaleRGBFactor() override;
    double scaleRGBFactor() const override;

    // The reference lifted in its lightness as ACRCorrectLightness lifts it (true), or as it was
    // loaded (false). The loaded reference is kept aside while lifted, so any number of calls
    // either way lift it once at most; the next reference or definition load drops the lift.
    void setLightnessLifted(bool lifted);
    bool lightnessLifted() const { return lift_->lifted; }
    // True when a patch takes its reference colour from a spectrum, as loaded (a lift replaces
    // spectra by their lifted colours under D50).
    bool hasSpectralReference() const;

    // The reference text after the CGATS repair, as Latin-1 bytes; repaired once per text.
    QByteArray cgats_max_korrigieren_proxy(const QString& text);
    int loadReferenceFromISO12642(QBuffer& buffer, unsigned pass);
    int loadDefFromISO12642(QBuffer& buffer);
    // RefSpectral (and the spectral prefix set), RefXYZ, RefLab or RefNone, from the column names:
    // spectra win over XYZ, XYZ over Lab.
    int findTargetColorSpace(QuellmarkeFile_Parser& parser);
    // Settles the wavelength range of spectral columns from the parser's spectrum block or from
    // the columns present; false when it cannot be settled. A settled range is stored back into
    // the parser.
    bool retrieveSpectrumSettings(QuellmarkeFile_Parser& parser, int& start, int& end, int& increment);

    // The spectral column prefix found by the last reference pass 2 ("R_", "SPECTRAL_", "nm_").
    const QString& spectralPrefix() const { return spectralPrefix_; }

    // Code of a reference pass 2 refused for a value that is no colour's: a text that is no
    // number, a missing one, or a number beyond any colour.
    static constexpr int kValueNotANumber = 11;
    // The first such value of the last refused pass 2: its data set (1 for the first), the set's
    // SAMPLE_LOC (or SAMPLE_ID), the column as the text names it (the repair renames some, every
    // spelling of spectral columns to "R_"), the text found (empty when none), and the column's
    // place among the data format's fields (0 the first) of their count.
    struct ValueFault
    {
        int set = 0;
        QString sample;
        QString column;
        QString text;
        int field = -1;
        int fields = 0;
    };
    const ValueFault& valueFault() const { return valueFault_; }

private:
    // Runs the parser; on failure sets parseError and returns false.
    bool parseInto(QuellmarkeFile_Parser& parser);

    QString spectralPrefix_;
    QString parseError_;
    ValueFault valueFault_;
    int columns_ = 0;
    int rows_ = 0;
    int referenceLines_ = 0;
    int definitionLines_ = 0;
    std::vector<std::shared_ptr<Patch>> patches_;
    int noDeviceValues_ = 1;
    unsigned numInputChannels_ = 0;
    std::vector<double> neutralizeFactors_;
    double scaleRGBFactor_ = 1.0;
    // Whether the patches' reference is lifted, and the reference as loaded, patch by patch, while
    // it is: shared, like the patches, with the copies of this target.
    struct Lift
    {
        bool lifted = false;
        std::vector<Patch::Reference> unlifted;
    };
    std::shared_ptr<Lift> lift_ = std::make_shared<Lift>();
    QMap<QString, QByteArray> repairCache_;
};
