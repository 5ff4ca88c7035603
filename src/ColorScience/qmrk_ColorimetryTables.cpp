// Illuminant names and correlated colour temperatures, and the colour temperatures of the EXIF
// LightSource codes (EXIF 2.3, tag 0x9208). The illuminants' temperatures are the nominal ones the
// daylight series and standard illuminant A are named after; the light sources' are those raw
// converters give a camera profile's calibration illuminants (the values of the DNG reference
// code), the one table the profile reader, the quality view and the camera-profile fit weigh
// their matrices by. Unlisted keys have none.
// Constant tables: nothing is filled at run time, so lookups from several threads are safe.

#include "qmrk_ColorimetryIF.h"

#include <iterator>

namespace {

struct NameEntry
{
    int key;
    const char* name;
};
struct TempEntry
{
    int key;
    double kelvin;
};

constexpr NameEntry sIlluminantNameMap[] = {
    {1, "CIE D50"}, {2, "CIE A"},    {3, "CIE D65"},   {4, "CIE F1"},   {5, "CIE F2"},
    {6, "CIE F3"},  {7, "CIE F4"},   {8, "CIE F5"},    {9, "CIE F6"},   {10, "CIE F7"},
    {11, "CIE F8"}, {12, "CIE F9"},  {13, "CIE F10"},  {14, "CIE F11"}, {15, "CIE F12"},
    {16, "CIE E"},  {17, "CIE D55"}, {18, "CIE D75"},  {19, "CIE B"},   {20, "CIE C"},
};

constexpr TempEntry sIlluminantTempMap[] = {
    {1, 5000.0}, {2, 3000.0}, {3, 6500.0}, {17, 5500.0}, {18, 7500.0},
};

constexpr TempEntry sLightSourceTempMap[] = {
    {17, 2850.0}, {3, 2850.0},                               // standard light A, tungsten
    {24, 3200.0},                                            // ISO studio tungsten
    {23, 5000.0},                                            // D50
    {20, 5500.0}, {1, 5500.0}, {9, 5500.0}, {4, 5500.0}, {18, 5500.0}, // D55, daylight, fine weather, flash, B
    {21, 6500.0}, {19, 6500.0}, {10, 6500.0},                // D65, standard light C, cloudy weather
    {22, 7500.0}, {11, 7500.0},                              // D75, shade
    // The fluorescent lamps: the middle of their EXIF 2.3 range.
    {12, (5700.0 + 7100.0) / 2.0},                           // daylight fluorescent
    {13, (4600.0 + 5500.0) / 2.0},                           // day white fluorescent
    {14, (3800.0 + 4500.0) / 2.0}, {2, (3800.0 + 4500.0) / 2.0}, // cool white fluorescent, fluorescent
    {15, (3250.0 + 3800.0) / 2.0},                           // white fluorescent
    {16, (2600.0 + 3250.0) / 2.0},                           // warm white fluorescent
};

// The EXIF light sources of the illuminants that have one.
constexpr struct
{
    int illuminant;
    int lightSource;
} sIlluminantLightSources[] = {
    {1, 23}, {2, 17}, {3, 21}, {17, 20}, {18, 22}, {19, 18}, {20, 19},
};

template <typename Table>
double lookupTemp(const Table& table, int key)
{
    for (const auto& e : table)
        if (e.key == key)
            return e.kelvin;
    return 0.0;
}

} // namespace

QString qmrk_ColorimetryIF::illuminantName(eIlluminant illuminant)
{
    for (const auto& e : sIlluminantNameMap)
        if (e.key == illuminant)
            return QString::fromLatin1(e.name);
    return QString();
}

double qmrk_ColorimetryIF::illuminantTemperature(eIlluminant illuminant)
{
    return lookupTemp(sIlluminantTempMap, illuminant);
}

double qmrk_ColorimetryIF::lightSourceTemperature(eExifLightSource lightSource)
{
    return lookupTemp(sLightSourceTempMap, lightSource);
}

qmrk_ColorimetryIF::eExifLightSource qmrk_ColorimetryIF::lightSourceOf(eIlluminant illuminant)
{
    for (const auto& e : sIlluminantLightSources)
        if (e.illuminant == illuminant)
            return eExifLightSource(e.lightSource);
    return eLightSource_Unknown;
}

void qmrk_ColorimetryIF::fillIlluminantNameMap() {}
void qmrk_ColorimetryIF::fillIlluminantTempMap() {}
void qmrk_ColorimetryIF::fillLightSourceTempMap() {}
