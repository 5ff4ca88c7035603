// libFuzzer entry of the ColorSync bridge's tag readers: every reader must end in a status on any
// profile the platform layer opens, reading only inside the tags (AddressSanitizer), and a curve
// record it returns must hold exactly the bytes its counts say.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ColorScience/IccSignature.h"
#include "ColorSync_Utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    std::unique_ptr<CSProfile> p = CSProfile::openBytes(bytes);
    if (!p) return 0;

    std::string name;
    CS_GetRealProfileName(p.get(), &name);
    if (name.size() > 255) std::abort();

    for (quint32 tag : p->elementSignatures()) {
        uint32_t n = 0;
        if (CS_ProfReadTagIntoPtr(p.get(), tag, nullptr, &n) != 0) std::abort();
        std::vector<uint8_t> buffer(n);
        if (n && CS_ProfReadTagIntoPtr(p.get(), tag, buffer.data(), &n) != 0) std::abort();
    }

    for (uint32_t intent = 0; intent < 4; ++intent) {
        for (bool a2b : {true, false}) {
            ProfCurves curves{};
            bool found = false;
            uint32_t recordSize = 0;
            if (CS_ReadCurvesFromProfile(p.get(), intent, a2b, &curves, &found, &recordSize) == 0 && found) {
                const uint64_t bytesPer = curves.lutType == iccSignature("mft1") ? 1 : 2;
                if (curves.data.size() != uint64_t(curves.channels) * curves.entries * bytesPer) std::abort();
                if (intent == 0 && a2b) CS_WriteCurvesToProfile(p.get(), intent, true, &curves);
            }
        }
        CSLutRecord record{};
        CS_ReadA2BxFromProfile(p.get(), intent, &record);
    }

    float gammas[3], matrix[9], temperature;
    short illuminant;
    uint8_t table[1024];
    CS_ComputeLUTs(p.get(), gammas, &illuminant, matrix, table, &temperature);

    XYZCol white{}, red{}, green{}, blue{};
    float chromaticity[2] = {}, chad[9];
    bool hasB2A0 = false;
    CS_GetProfStats(p.get(), &white, chromaticity, &red, &green, &blue, chad, &hasB2A0);
    return 0;
}
