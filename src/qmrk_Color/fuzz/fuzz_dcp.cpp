// libFuzzer entry: any bytes as a DNG camera profile. Reads the tag table and then runs every
// computation that uses what was read (interpolation, the hue/saturation map, the tone curve),
// so that values a file can carry are driven through the arithmetic too.

#include "DcpProfile.h"
#include "DcpRendering.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    qmrk_DcpData d;
    qmrk_DcpReader::read(bytes, d);

    double m[3][3];
    const double neutral[3] = {0.5, 1.0, 0.7};
    for (double kelvin : {0.0, 2856.0, 5000.0, 6504.0, 20000.0}) {
        d.weightFromTemperature(kelvin);
        d.colorMatrix(kelvin, m);
        d.forwardMatrix(kelvin, m);
        d.cam2xyzOLD(kelvin, m);
        d.cam2xyz(kelvin, neutral, m);
    }

    if (double* table = qmrk_DcpRendering::createHueSatMap(d, 4000.0)) {
        const std::vector<int>& dims = d.hueSatMapDims;
        for (int i = 0; i < 27; ++i) {
            qmrk_ColorimetryIF::xyzColor c{(i % 3) / 2.0, (i / 3 % 3) / 2.0, (i / 9) / 2.0};
            qmrk_DcpRendering::applyHueSatMap(unsigned(dims[0]), unsigned(dims[1]),
                                              unsigned(dims[2]), table, d.hueSatMapEncoding, c);
        }
        delete[] table;
    }

    for (int i = 0; i <= 8; ++i)
        d.toneCurve.apply(i / 8.0 * 1.5 - 0.25);
    d.toneCurve.apply(static_cast<unsigned char>(200));
    d.toneCurve.apply(static_cast<unsigned short>(40000));
    return 0;
}
