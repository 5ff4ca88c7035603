// The matrix toolkit of the polynomial model: allocation, the pseudo-inverse against NumPy's
// pinv (data/gen_poly_reference.py wrote the reference table), and the "PolyMatrix" files.

#include "PolyData.h"
#include "PolyTestSupport.h"
#include "patchdata/CgatsDataReader.h"
#include "patchdata/CollectData.h"
#include "platform/PrivateTempFolder.h"
#include "vx_test_env.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace {

std::string readAll(const std::string& path)
{
    // Binary mode keeps line ends as they are in the file, which the byte-exact comparisons need.
    // A file that cannot be opened gives an empty string, so the comparison fails and not the
    // helper.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One order-5 model, whose work areas hold 55 x 55 matrices, is built at the first call and shared
// by the tests. The status is static as well, so its address stays valid as long as the model.
// EXPECT is used because a fatal ASSERT cannot leave a function that returns a reference.
PolyData& model55()
{
    static short status = 0;
    static PolyData model(5, &status);
    EXPECT_EQ(status, 0);
    return model;
}

} // namespace

TEST(PolyMatrix, AllocationHasASpareRowAndColumn)
{
    // Starts at -1 so that the check for 0 proves the allocator wrote a status.
    short status = -1;
    MATRIX* m = MatrixAllocate(3, 3, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(m->rows, 3);
    EXPECT_EQ(m->cols, 3);
    // The loop runs to 3 inclusive: a 3 x 3 matrix has four row pointers, and each row has four
    // elements.
    for (int i = 0; i <= 3; ++i) {
        ASSERT_NE(m->data[i], nullptr);
        m->data[i][3] = 1.0;  // the spare column exists in every row (ASan would object otherwise)
    }
    MatrixDispose(m);
    MatrixDispose(nullptr);

    // A negative count is taken as zero rows and is not an error. The result is still a matrix
    // that has to be disposed of.
    m = MatrixAllocate(-2, 4, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(m->rows, 0);
    MatrixDispose(m);
}

TEST(PolyMatrix, SmallOperations)
{
    const MatrixPtr a = makeMatrix(2, 3, {1, 2, 3, 4, 5, 6});
    const MatrixPtr b = makeMatrix(3, 2, {7, 8, 9, 10, 11, 12});
    const MatrixPtr r = makeMatrix(2, 2);
    // The first element is 1 * 7 + 2 * 9 + 3 * 11 = 58. The result goes to a matrix of its own,
    // sized rows of a by columns of b.
    MulMatrix(a.get(), 3, b.get(), 2, r.get(), 2);
    EXPECT_EQ(r->data[0][0], 58);
    EXPECT_EQ(r->data[0][1], 64);
    EXPECT_EQ(r->data[1][0], 139);
    EXPECT_EQ(r->data[1][1], 154);

    const MatrixPtr t = makeMatrix(3, 2);
    // The target comes first and the source second. With a 2 x 3 source a swapped index shows at
    // once: t[2][0] is a[0][2] = 3.
    TransposeMatrix(t.get(), a.get());
    EXPECT_EQ(t->data[2][0], 3);
    EXPECT_EQ(t->data[0][1], 4);

    double w[4] = {2.0, 0.0, -4.0, 0.5};
    // The reciprocals are taken in place. A zero stays zero instead of becoming infinite, which is
    // what lets a pseudo-inverse drop the directions a singular matrix does not cover.
    InvertWMatrix1(w, 4);
    EXPECT_EQ(w[0], 0.5);
    EXPECT_EQ(w[1], 0.0);
    EXPECT_EQ(w[2], -0.25);
    EXPECT_EQ(w[3], 2.0);
}

TEST(PolyMatrix, PseudoInverseMatchesNumpy)
{
    const PolyReference& ref = PolyReference::get();
    for (const char* name : {"diagonal", "nonsingular", "rank_deficient", "normal55"}) {
        SCOPED_TRACE(name);
        const auto it = ref.pinv.find(name);
        ASSERT_NE(it, ref.pinv.end());
        const PolyReference::Pinv& p = it->second;
        MatrixPtr m = makeMatrix(p.n, p.n, p.matrix);
        // The inverse replaces the matrix in place, so m is rebuilt from the reference for every
        // name.
        ASSERT_EQ(model55().mGetInverseMatrix(m.get()), 0);
        // The tolerance follows the largest element of the expected inverse: with a largest
        // element of 2000 it is 2e-6. A fixed tolerance would be too strict for large inverses and
        // too loose for small ones.
        double scale = 0.0;
        for (double v : p.inverse) scale = std::max(scale, std::fabs(v));
        for (int i = 0; i < p.n; ++i)
            for (int j = 0; j < p.n; ++j)
                EXPECT_NEAR(m->data[i][j], p.inverse[size_t(i * p.n + j)], 1e-9 * scale) << i << ", " << j;
    }
}

TEST(PolyMatrix, ZeroSingularValueStaysZero)
{
    // The pseudo-inverse of diag(2, 4, 0) is diag(0.5, 0.25, 0). The numbers are exact in binary,
    // so the test compares without a tolerance.
    MatrixPtr m = makeMatrix(3, 3, {2, 0, 0, 0, 4, 0, 0, 0, 0});
    ASSERT_EQ(model55().mGetInverseMatrix(m.get()), 0);
    EXPECT_EQ(m->data[0][0], 0.5);
    EXPECT_EQ(m->data[1][1], 0.25);
    EXPECT_EQ(m->data[2][2], 0.0);
}

TEST(PolyMatrix, NonFiniteElementFailsAtOnce)
{
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        // The bad element sits on the diagonal of an otherwise ordinary symmetric matrix, and m is
        // made anew for each value because the inversion works in place.
        MatrixPtr m = makeMatrix(4, 4, {1, 2, 3, 4, 2, 5, 6, 7, 3, 6, bad, 8, 4, 7, 8, 9});
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(model55().mGetInverseMatrix(m.get()), -32759);
        // An iteration that waits for convergence may never see its test hold with NaN. The time
        // limit separates an early refusal from one that comes after a long run of useless steps.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
}

TEST(PolyMatrix, InverseRefusesMatricesTheWorkAreasCannotHold)
{
    short status = 0;
    PolyData small(1, &status);
    // The identity can be inverted without trouble, so its size is the one reason for the refusal:
    // an order-1 model has three terms. The 2 x 3 matrix below has no side over three and is
    // refused for not being square.
    MatrixPtr m = makeMatrix(4, 4, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    EXPECT_EQ(small.mGetInverseMatrix(m.get()), -32764);
    MatrixPtr r = makeMatrix(2, 3);
    EXPECT_EQ(small.mGetInverseMatrix(r.get()), -32764);
}

TEST(PolyMatrixFile, TwoByTwoIsWrittenByteExactAndReadsBack)
{
    const MatrixPtr m = makeMatrix(2, 2, {1, 2, 3, 4});
    const std::string path = vxTestSandbox() + "/matrix.txt";
    EXPECT_EQ(model55().mWriteMatrix(m.get(), path.c_str()), 0);
    EXPECT_EQ(readAll(path), "PolyMatrix\n\nROWS\t2\nCOLS\t2\n\nBEGIN_DATA\n1.000000\t2.000000\t\n"
                             "3.000000\t4.000000\t\nEND_DATA\n");

    short status = 0;
    // The reader receives the address of the pointer. It starts from a 1 x 1 matrix here and must
    // leave a 2 x 2 one behind, which the test disposes of through the same pointer.
    MATRIX* read = MatrixAllocate(1, 1, &status);
    EXPECT_EQ(model55().mReadMatrix(&read, path.c_str()), 0);
    ASSERT_EQ(read->rows, 2);
    ASSERT_EQ(read->cols, 2);
    EXPECT_EQ(read->data[0][0], 1.0);
    EXPECT_EQ(read->data[0][1], 2.0);
    EXPECT_EQ(read->data[1][0], 3.0);
    EXPECT_EQ(read->data[1][1], 4.0);
    MatrixDispose(read);
}

TEST(PolyMatrixFile, NumbersIgnoreTheProcessLocale)
{
    // Qt sets the process locale from the environment; a decimal comma must not reach the file.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale returns a pointer to storage that a later call may overwrite, so the name is
    // copied before the locale is changed. The value of LOCPATH is copied below for the same
    // reason.
    const std::string saved = old ? old : "C";
    bool comma = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"})
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = true;
            break;
        }
    const char* oldLocPath = std::getenv("LOCPATH");
    const std::string savedLocPath = oldLocPath ? oldLocPath : "";
    if (!comma) {
        // Build a German locale in the sandbox when the system has none (glibc's localedef).
        const std::string dir = vxTestSandbox() + "/locale";
        std::filesystem::create_directories(dir);
        const std::string command = "localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            // glibc looks for locales under LOCPATH, so it must be set before setlocale asks for
            // the new one.
            setenv("LOCPATH", dir.c_str(), 1);
            comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        }
    }
    // The locale and LOCPATH belong to the whole process, so later tests would inherit them. The
    // pointer oldLocPath tells an unset variable from an empty one, which the saved string alone
    // cannot do.
    auto restore = [&] {
        std::setlocale(LC_NUMERIC, saved.c_str());
        if (oldLocPath) setenv("LOCPATH", savedLocPath.c_str(), 1);
        else unsetenv("LOCPATH");
    };
    if (!comma) {
        restore();
        GTEST_SKIP() << "no locale with a decimal comma can be had";
    }
    char probe[16];
    // Proves that the comma is really in force. Without this check the test could pass under a
    // locale that writes a point anyway.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5") << "the locale writes a decimal comma";
    const MatrixPtr m = makeMatrix(1, 2, {1.5, -0.25});
    const std::string path = vxTestSandbox() + "/locale.txt";
    EXPECT_EQ(model55().mWriteMatrix(m.get(), path.c_str()), 0);
    EXPECT_NE(readAll(path).find("1.500000\t-0.250000\t\n"), std::string::npos);
    // The reader also accepts a null matrix pointer and then allocates the matrix itself. Reading
    // under the same locale matters too: a parser that follows the locale would stop at the point
    // and take 1.500000 as 1.
    MATRIX* read = nullptr;
    EXPECT_EQ(model55().mReadMatrix(&read, path.c_str()), 0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->data[0][0], 1.5);
    MatrixDispose(read);
    restore();
}

TEST(PolyMatrixFile, ReaderAcceptsCommentsLineEndsAndSeparators)
{
    // The text mixes what the reader has to cope with: the longer keyword for the rows, a comma,
    // blanks and tabs as separators, leading blanks, a plus sign, exponents, and a comment inside
    // the data block.
    const std::string path = vxWriteSandboxFile(
        "crlf.txt", "PolyMatrix\r\n\r\nNUMBER_OF_ROWS, 2\r\nCOLS 3\r\n\r\nBEGIN_DATA\r\n# a comment\r\n"
                    "-1.5e-3\t+2\t1e300\t\r\n  4.25\t5\t6\r\nEND_DATA\r\n");
    short status = 0;
    MATRIX* m = MatrixAllocate(1, 1, &status);
    ASSERT_EQ(model55().mReadMatrix(&m, path.c_str()), 0);
    ASSERT_EQ(m->rows, 2);
    ASSERT_EQ(m->cols, 3);
    const double expected[6] = {-1.5e-3, 2, 1e300, 4.25, 5, 6};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(m->data[k / 3][k % 3], expected[k]) << k;
    MatrixDispose(m);
}

TEST(PolyMatrixFile, ReaderRefusesBadFilesAndKeepsTheMatrix)
{
    const std::string good = "PolyMatrix\n\nROWS\t2\nCOLS\t2\n\nBEGIN_DATA\n1\t2\t\n3\t4\t\nEND_DATA\n";
    struct Case
    {
        const char* what;
        std::string text;
    };
    // Most cases spoil one thing. The counts 32767 x 32767 ask for about a thousand million
    // elements from a few bytes of text, so they must be checked against the file. In the empty
    // data block a number follows END_DATA and must not be read as data. The last text is valid
    // apart from its length.
    const Case cases[] = {
        {"no rows", "COLS\t2\nBEGIN_DATA\n1\t2\t\nEND_DATA\n"},
        {"zero rows", "ROWS\t0\nCOLS\t2\nBEGIN_DATA\n1\t2\t\nEND_DATA\n"},
        {"negative cols", "ROWS\t1\nCOLS\t-2\nBEGIN_DATA\n1\t2\t\nEND_DATA\n"},
        {"absurd rows", "ROWS\t40000\nCOLS\t1\nBEGIN_DATA\n1\t\nEND_DATA\n"},
        {"huge count", "ROWS\t1e30\nCOLS\t1\nBEGIN_DATA\n1\t\nEND_DATA\n"},
        {"nan count", "ROWS\tnan\nCOLS\t1\nBEGIN_DATA\n1\t\nEND_DATA\n"},
        {"counts beyond the file", "ROWS\t32767\nCOLS\t32767\nBEGIN_DATA\n1\t2\t\nEND_DATA\n"},
        {"short data", "ROWS\t3\nCOLS\t3\nBEGIN_DATA\n1\t2\t3\t\n4\t5\t\n"},
        {"text for a number", "ROWS\t1\nCOLS\t2\nBEGIN_DATA\n1\tx\t\nEND_DATA\n"},
        {"infinite number", "ROWS\t1\nCOLS\t2\nBEGIN_DATA\n1\tinf\t\nEND_DATA\n"},
        {"no data block", "ROWS\t1\nCOLS\t1\n"},
        {"empty data block", "ROWS\t1\nCOLS\t1\nBEGIN_DATA\n# only a comment\nEND_DATA\n1\n"},
        {"empty file", ""},
        {"256000 bytes", good + std::string(256000 - good.size(), '\n')},
    };
    for (const Case& c : cases) {
        const std::string path = vxWriteSandboxFile("bad.txt", c.text);
        short status = 0;
        MATRIX* m = MatrixAllocate(1, 1, &status);
        // The old pointer is kept to show that a failed read neither replaces nor clears the
        // caller's matrix. The caller still owns it and disposes of it.
        MATRIX* const before = m;
        EXPECT_EQ(model55().mReadMatrix(&m, path.c_str()), -1) << c.what;
        EXPECT_EQ(m, before) << c.what;
        MatrixDispose(m);
    }
    // One byte less is still read.
    const std::string path = vxWriteSandboxFile("limit.txt", good + std::string(255999 - good.size(), '\n'));
    MATRIX* m = nullptr;
    EXPECT_EQ(model55().mReadMatrix(&m, path.c_str()), 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->data[1][1], 4.0);
    MatrixDispose(m);
    EXPECT_EQ(model55().mReadMatrix(&m, (vxTestSandbox() + "/missing.txt").c_str()), -1);
}

TEST(PolyMatrixFile, RelativePathsLieInThePrivateWorkingFolder)
{
    const MatrixPtr m = makeMatrix(1, 1, {0.5});
    ASSERT_EQ(model55().mWriteMatrix(m.get(), "RGB2Spectrum.txt"), 0);
    const std::string path = vx_platform::privateTempFolder().toStdString() + "/RGB2Spectrum.txt";
    EXPECT_EQ(readAll(path), "PolyMatrix\n\nROWS\t1\nCOLS\t1\n\nBEGIN_DATA\n0.500000\t\nEND_DATA\n");
    MATRIX* read = nullptr;
    EXPECT_EQ(model55().mReadMatrix(&read, "RGB2Spectrum.txt"), 0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->data[0][0], 0.5);
    MatrixDispose(read);
    // Missing folders are not created on the way; the write fails with -1.
    EXPECT_EQ(model55().mWriteMatrix(m.get(), (vxTestSandbox() + "/no/such/folder/m.txt").c_str()), -1);
}

TEST(PolyMatrixFile, SpectralExportHoldsOneSpectrumPerColumn)
{
    // Three spectra of four samples, 5 nm apart from 400 nm: patch i is column i.
    const MatrixPtr m = makeMatrix(4, 3, {10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33});
    // This range would hold 31 samples, while the matrix has four rows. The exported spectra keep
    // the start of 400 but use steps of 5, so they end at 400 + 3 * 5 = 415.
    SPECTRUM first{};
    first.start = 400;
    first.end = 700;
    first.increment = 10;
    const std::string path = vxTestSandbox() + "/spectra.cgats";
    ASSERT_EQ(model55().mWriteMatrix(&first, m.get(), path.c_str()), 0);

    CollectData set;
    CollectData* p = &set;
    ASSERT_EQ(CollectTheData(path.c_str(), &p), 0) << readAll(path);
    ASSERT_EQ(set.count, 3);
    ASSERT_TRUE(set.hasSpectra);
    for (int i = 0; i < 3; ++i) {
        const SPECTRUM& s = set.colors[i].spectrum;
        EXPECT_EQ(s.start, 400);
        EXPECT_EQ(s.increment, 5);
        EXPECT_EQ(s.end, 415);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(s.samples[k], m->data[k][i], 1e-4) << i << ", " << k;
    }

    // With 121 rows the export returns -1 instead of writing a shortened spectrum.
    MatrixPtr tooLong = makeMatrix(121, 1);
    EXPECT_EQ(model55().mWriteMatrix(&first, tooLong.get(), path.c_str()), -1);
}
