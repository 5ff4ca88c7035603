// The maker's CGATS dialect: reference and illuminant files may carry a spectrum block (the
// spectral range of the data columns), a linearization block (ten values per process colour) and
// a text of relative patch positions. Everything else parses as in ISO12642_Parser.
#pragma once

#include "ISO12642_Parser.h"

class QuellmarkeFile_Parser : public ISO12642_Parser
{
public:
    explicit QuellmarkeFile_Parser(ISO12642_Scanner& scanner);
    ~QuellmarkeFile_Parser() override;

    int parse_specific_symbol(const QString& word) override;

    int spectrumStart() const { return m_spectrumStart; }
    int spectrumEnd() const { return m_spectrumEnd; }
    int spectrumInc() const { return m_spectrumInc; }
    int spectrumCol() const { return m_spectrumCol; }
    void setSpectrumStart(int v) { m_spectrumStart = v; }
    void setSpectrumEnd(int v) { m_spectrumEnd = v; }
    void setSpectrumInc(int v) { m_spectrumInc = v; }
    void setSpectrumCol(int v) { m_spectrumCol = v; }

    QString getPatchPositionsString() const { return patchPositions; }

    // "CYAN" 0, "MAGENTA" 1, "YELLOW" 2, "BLACK" 3, else -1.
    static int colorIndex(const QString& name);
    double linearizationValue(const QString& colorName, int position) const;
    // Indices outside 0..3 and 0..9 are ignored.
    void setLinearization(int colorIndex, int position, double value);
    bool hasLinearizationForColor(const QString& colorName) const;

protected:
    int parseLinearizationBlock();
    int parseSpectrumBlock();

    double linearization[4][10] = {};
    bool hasLinearization[4] = {false, false, false, false};
    QString patchPositions;

private:
    int32_t m_spectrumStart = -1;
    int32_t m_spectrumEnd = -1;
    int32_t m_spectrumInc = -1;
    int32_t m_spectrumCol = -1;
};

// Reads only the linearization block of a text; no header check and no end checks.
class LinearizationParser : public QuellmarkeFile_Parser
{
public:
    explicit LinearizationParser(ISO12642_Scanner& scanner);
    int parse() override;
};
