// libFuzzer entry of the CGATS data-file reader: any bytes must end in a status, with every
// record the reader claims to have read inside its set and every text in it terminated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CgatsDataReader.h"
#include "CollectData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CollectData set;
    CollectData* p = &set;
    std::string message;
    const short status = CollectTheDataBuffer(reinterpret_cast<const char*>(data), long(size), &p, &message);
    if (status != 0 && status != -1 && status != -108 && status != -32765) std::abort();
    if (status == 0) {
        if (set.count < 1 || set.channels < 0 || set.channels > G_COLOR::cMaxChannels) std::abort();
        for (int32_t i = 0; i < set.count; ++i) {
            const G_COLOR& c = set.colors[i];
            if (!memchr(c.name, 0, sizeof c.name) || !memchr(c.control, 0, sizeof c.control)) std::abort();
            if (set.hasSpectra && spectrumSampleCount(c.spectrum) == 0) std::abort();
        }
        // What the writer makes of it must not fault either.
        set.mSave("/dev/null", 0x3fff, 1, "DESCRIPTOR\t\"fuzz\"");
    }
    return 0;
}
