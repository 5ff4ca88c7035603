// Transfer functions and EXIF rationals.
#include "ExifInfo.h"
#include "TransferFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

// Checks TransferFunction as an owner of up to three 16-bit tables, and ExifInfo::Rational as a
// pair of integers converted from doubles and changed by simple arithmetic. The table tests cover
// counting, index limits and independence of copies. The fraction tests compare numerator and
// denominator exactly, since the readers and writers of EXIF data care about the stored pair and
// not just its value.
TEST(TransferFunction, CountFromLeadingTables)
{
    const uint16_t a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8}, c[4] = {9, 10, 11, 12};
    struct Case { const uint16_t* t0; const uint16_t* t1; const uint16_t* t2; int size; int count; };
    // Counting stops at the first null table, so a, null, c gives 1 and a leading null gives 0. A
    // size of zero or less also gives no tables, and size() is then 0 whatever was passed.
    for (const Case& k : {Case{a, b, c, 4, 3}, Case{a, b, nullptr, 4, 2}, Case{a, nullptr, c, 4, 1},
                          Case{nullptr, b, c, 4, 0}, Case{a, b, c, 0, 0}, Case{a, b, c, -3, 0}}) {
        TransferFunction tf(k.size, k.t0, k.t1, k.t2);
        EXPECT_EQ(tf.count(), k.count);
        EXPECT_EQ(tf.size(), k.count ? k.size : 0);
        EXPECT_EQ(tf.transferFunction(0) != nullptr, k.count > 0);
    }
    TransferFunction tf(4, a, b, c);
    EXPECT_EQ(tf.transferFunction(-1), nullptr);
    EXPECT_EQ(tf.transferFunction(3), nullptr);
    EXPECT_EQ(tf.transferFunction(2)[3], 12);
    EXPECT_NE(tf.transferFunction(0), a);  // copied
}

TEST(TransferFunction, DeepCopyAndAssignment)
{
    std::vector<uint16_t> t(65536);
    // A falling ramp makes entries easy to tell apart: entry 100 is 65535 - 100 = 65435.
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = uint16_t(65535 - i);
    TransferFunction src(65536, t.data(), t.data(), t.data());
    TransferFunction copy(src);
    // Clearing the source before looking at the copy shows that the copy has tables of its own.
    src.clear();
    EXPECT_EQ(src.count(), 0);
    EXPECT_EQ(src.size(), 0);
    ASSERT_EQ(copy.count(), 3);
    EXPECT_EQ(copy.transferFunction(2)[100], 65435);

    TransferFunction target(4, t.data());
    // The target goes from one table of 4 entries to two of 65536. The temporary is gone after
    // this statement, so the target must not depend on its storage.
    target = TransferFunction(65536, t.data(), t.data());
    EXPECT_EQ(target.count(), 2);
    EXPECT_EQ(target.size(), 65536);
    target = copy;
    EXPECT_EQ(target.count(), 3);
    EXPECT_NE(target.transferFunction(0), copy.transferFunction(0));
}

TEST(ExifRational, FromDouble)
{
    struct Case { double x; int n; int d; };
    // Fractions are not reduced: 0.8 gives 100/125 and 2.8 gives 28/10. Precision is limited too,
    // so 1.23456 rounds to 12346/10000 and 0.99999 to 1/1.
    const Case cases[] = {
        {0.004, 1, 250}, {1.0 / 60, 1, 60}, {0.5, 1, 2}, {0.8, 100, 125}, {0.3333333333, 1, 3},
        {0.3, 10000, 33333}, {0.99999, 1, 1}, {2.8, 28, 10}, {4.5, 45, 10}, {5.6, 56, 10},
        {8.0, 8, 1}, {24.0, 24, 1}, {1.23456, 12346, 10000},
        // Beyond the usual range: no fraction that fits 32 bits, or none at all.
        {0.0, 0, 0}, {std::nan(""), 0, 0}, {std::numeric_limits<double>::infinity(), 0, 0},
        {-std::numeric_limits<double>::infinity(), 0, 0}, {3e9, 0, 0}, {1e-12, 0, 0},
        {std::numeric_limits<double>::denorm_min(), 0, 0},
        // Negative values: the negated fraction of the magnitude.
        {-0.004, -1, 250}, {-5.6, -56, 10},
    };
    for (const Case& c : cases) {
        const ExifInfo::Rational r = ExifInfo::Rational::createFromDouble(c.x);
        EXPECT_EQ(r.numerator, c.n) << c.x;
        EXPECT_EQ(r.denominator, c.d) << c.x;
        // Starting from 7/7 shows that fromDouble overwrites both numbers, also in the rows that
        // expect 0/0.
        ExifInfo::Rational s(7, 7);
        s.fromDouble(c.x);
        EXPECT_EQ(s.numerator, c.n);
        EXPECT_EQ(s.denominator, c.d);
    }
}

TEST(ExifRational, Operations)
{
    ExifInfo::Rational r(1, 250);
    EXPECT_EQ(r.invers().numerator, 250);
    EXPECT_EQ(r.invers().denominator, 1);
    EXPECT_DOUBLE_EQ(ExifInfo::Rational(56, 10).toDouble(), 5.6);
    // Multiplying changes the numerator and dividing changes the denominator, with no reduction:
    // 1/250 becomes 2/250, then 2/500. The earlier invers() calls left r itself unchanged.
    r.multiplyWith(2);
    EXPECT_EQ(r.numerator, 2);
    EXPECT_EQ(r.denominator, 250);
    r.divideBy(2);
    EXPECT_EQ(r.denominator, 500);
    // A zero in either place makes a fraction invalid, which is how a value that was not read is
    // recognised.
    EXPECT_FALSE(ExifInfo::Rational(0, 1).isValid());
    EXPECT_FALSE(ExifInfo::Rational(1, 0).isValid());
    EXPECT_FALSE(ExifInfo::Rational().isValid());
    EXPECT_TRUE(ExifInfo::Rational(1, 250).isValid());
    ExifInfo::Rational a(1, 2), b(3, 4);
    a.swap(b);
    EXPECT_EQ(a.numerator, 3);
    EXPECT_EQ(b.denominator, 2);

    const ExifInfo info;
    EXPECT_FALSE(info.exposureTime.isValid() || info.fNumber.isValid() || info.shutterSpeed.isValid()
                 || info.aperture.isValid() || info.focalLength.isValid());
    EXPECT_EQ(info.isoSpeed, 0);
}
