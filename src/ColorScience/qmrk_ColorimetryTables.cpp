// Illuminant names and correlated colour temperatures, and the colour temperatures of the EXIF
// LightSource codes (EXIF 2.3, tag 0x9208). Temperatures are the nominal ones the daylight series
// and standard illuminant A are named after; unlisted keys have none.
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
    {23, 5000.0}, {17, 3000.0}, {21, 6500.0}, {20, 5500.0}, {22, 7500.0},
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

void qmrk_ColorimetryIF::fillIlluminantNameMap() {}
void qmrk_ColorimetryIF::fillIlluminantTempMap() {}
void qmrk_ColorimetryIF::fillLightSourceTempMap() {}
