// libFuzzer entry of the "PolyMatrix" reader: any file must end in a status; a matrix read must
// have the sizes of a count (1 .. 32767) and finite elements, and a refused file must leave the
// caller's matrix as it was.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "PolyData.h"

namespace {

std::string& scratchPath()
{
    static std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        std::string p = std::string(dir && *dir ? dir : "/tmp") + "/fuzz_PolyMatrixXXXXXX";
        const int fd = mkstemp(p.data());
        if (fd < 0) std::abort();
        close(fd);
        return p;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = scratchPath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);

    static short status = 0;
    static PolyData model(1, &status);
    short s = 0;
    MATRIX* m = MatrixAllocate(2, 2, &s);
    MATRIX* const before = m;
    const short result = model.mReadMatrix(&m, path.c_str());
    if (result == 0) {
        if (!m || m == before || m->rows < 1 || m->cols < 1 || m->rows > 32767 || m->cols > 32767) std::abort();
        for (int i = 0; i < m->rows; ++i)
            for (int j = 0; j < m->cols; ++j)
                if (!std::isfinite(m->data[i][j])) std::abort();
    } else if (result != -1 && result != -108) {
        std::abort();
    } else if (m != before) {
        std::abort();
    }
    MatrixDispose(m);
    return 0;
}
