// Colour differences of the colorimetry class library: the formulas of the single-precision
// library (DeltaE.h) behind the class's names, and the dispatcher the quality view calls for
// every patch.

#include "qmrk_ColorimetryIF.h"

#include "DeltaE.h"

using C = qmrk_ColorimetryIF;

C::LCHCol C::DeltaLCH(const LABCol& ref, const LABCol& sample)
{
    return ::DeltaLCH(ref, sample);
}

double C::DeltaEStd(const LABCol& ref, const LABCol& sample, LCHCol* parts)
{
    return ::DeltaE(ref, sample, parts);
}

double C::DeltaE96(const LABCol& ref, const LABCol& sample, LCHCol* parts)
{
    return ::DeltaE96(ref, sample, parts);
}

double C::DeltaE2000(const LABCol& ref, const LABCol& sample, LCHCol* parts, bool unitSL)
{
    return ::DeltaE2000(ref, sample, parts, unitSL);
}

double C::DeltaE2000L(const LABCol& ref, const LABCol& sample, LCHCol* parts)
{
    return ::DeltaE2000(ref, sample, parts, true);
}

double C::deltaE(const LabColor& ref, const LabColor& sample, dE_type type, double* dL, double* dC,
                 double* dH)
{
    const LABCol r{float(ref.L), float(ref.a), float(ref.b)};
    const LABCol s{float(sample.L), float(sample.a), float(sample.b)};
    LCHCol parts{0.0f, 0.0f, 0.0f};
    double e;
    switch (type) {
    case dE_CIE76: e = DeltaEStd(r, s, &parts); break;
    case dE_CIE94: e = DeltaE96(r, s, &parts); break;
    case dE_CIE2000L: e = DeltaE2000(r, s, &parts, true); break;
    default: e = DeltaE2000(r, s, &parts, false); break;  // 2 and every unknown type
    }
    if (dL)
        *dL = parts.L;
    if (dC)
        *dC = parts.C;
    if (dH)
        *dH = parts.H;
    return e;
}
