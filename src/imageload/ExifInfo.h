#pragma once
// The shot's exposure facts as EXIF stores them: rationals kept as the file gives them
// (unreduced), 0/0 for a missing fact, and the ISO speed as a whole number.

#include <cstdint>

struct ExifInfo
{
    struct Rational
    {
        int32_t numerator = 0;
        int32_t denominator = 0;

        Rational() = default;
        Rational(int32_t n, int32_t d) : numerator(n), denominator(d) {}
        explicit Rational(double x) { fromDouble(x); }

        // A readable fraction of x: 1/250 for 0.004, 56/10 for 5.6, 100/125 for 0.8 (not
        // reduced). 0, NaN, infinities and values whose fraction leaves 32 bits give 0/0; a
        // negative value gives the negated fraction of its magnitude.
        static Rational createFromDouble(double x);
        void fromDouble(double x) { *this = createFromDouble(x); }
        bool isValid() const { return numerator != 0 && denominator != 0; }
        double toDouble() const { return double(numerator) / double(denominator); }
        Rational invers() const { return Rational(denominator, numerator); }
        void multiplyWith(int k) { numerator *= k; }
        void divideBy(int k) { denominator *= k; }
        void swap(Rational& other) noexcept
        {
            Rational t = *this;
            *this = other;
            other = t;
        }
    };

    Rational exposureTime;  // seconds
    Rational fNumber;
    int32_t isoSpeed = 0;
    Rational shutterSpeed;  // APEX, signed
    Rational aperture;      // APEX
    Rational focalLength;   // millimetres
};
