// Helpers of the polynomial-model tests: owned matrices and the NumPy reference table.
#pragma once

#include "PolyData.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct MatrixDeleter
{
    void operator()(MATRIX* m) const { MatrixDispose(m); }
};
using MatrixPtr = std::unique_ptr<MATRIX, MatrixDeleter>;

// A rows x cols matrix from values in row order; elements beyond the values are 0.
inline MatrixPtr makeMatrix(int rows, int cols, const std::vector<double>& values = {})
{
    short status = 0;
    MatrixPtr m(MatrixAllocate(short(rows), short(cols), &status));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            m->data[i][j] = size_t(i * cols + j) < values.size() ? values[size_t(i * cols + j)] : 0.0;
    return m;
}

// The table written by data/gen_poly_reference.py.
struct PolyReference
{
    struct Pinv
    {
        int n = 0;
        std::vector<double> matrix, inverse;  // row-major
    };
    std::map<std::string, Pinv> pinv;
    int patches = 0, order = 0;
    float gamma[3] = {1, 1, 1};
    std::vector<double> rgbXyz;  // R G B X Y Z per patch
    std::vector<double> fitted;  // X Y Z / 100 per patch

    static const PolyReference& get()
    {
        static const PolyReference ref = load();
        return ref;
    }

private:
    static PolyReference load()
    {
        PolyReference r;
        std::ifstream in(VX_TEST_DATA_DIR "/poly_reference.txt");
        auto read = [&](size_t n) {
            std::vector<double> v(n);
            for (double& d : v) in >> d;
            return v;
        };
        std::string word;
        while (in >> word) {
            if (word == "pinv") {
                std::string name;
                Pinv p;
                in >> name >> p.n;
                const size_t n2 = size_t(p.n) * size_t(p.n);
                if (name != "normal55") p.matrix = read(n2);
                p.inverse = read(n2);
                r.pinv[name] = p;
            } else if (word == "fit") {
                in >> r.patches >> r.order >> r.gamma[0] >> r.gamma[1] >> r.gamma[2];
                r.rgbXyz = read(size_t(r.patches) * 6);
                r.fitted = read(size_t(r.patches) * 3);
            }
        }
        // The 55 x 55 normal matrix is made from the same formula as in the generator.
        Pinv& p = r.pinv["normal55"];
        std::vector<double> d(55 * 288);
        for (int i = 0; i < 55; ++i)
            for (int j = 0; j < 288; ++j)
            {
                const uint32_t h = uint32_t(uint64_t(i * 288 + j) * 2654435761u);
                d[size_t(i * 288 + j)] = float(h / 4294967296.0 - 0.5);
            }
        p.matrix.assign(55 * 55, 0.0);
        for (int i = 0; i < 55; ++i)
            for (int k = 0; k < 55; ++k) {
                double sum = 0.0;
                for (int j = 0; j < 288; ++j) sum += d[size_t(i * 288 + j)] * d[size_t(k * 288 + j)];
                p.matrix[size_t(i * 55 + k)] = sum;
            }
        return r;
    }
};
