/*
 * Converts colours by plain arithmetic, with results returned through pointers or as the function
 * value. The matrix functions scale their input to about 0 to 1, apply a fixed 3x3 matrix,
 * optionally multiply by the reciprocals of the row sums (normalise), and scale back. Helpers in
 * the unnamed namespaces hold the steps that several public functions share: the signed power, the
 * 16-bit encoding, the HSV core, the ATD reconstruction and the JND polynomial. Many functions
 * come in forward and inverse pairs whose constants depend on each other, so a change to one side
 * must be matched in the other.
 */
#include "DeviceRGB.h"

#include <algorithm>
#include <cmath>

#include "ColorConversions.h"

namespace {

constexpr float kDegToRadF = 0.01745328f;

// x^p with the sign of x kept, so that slightly negative camera values stay on the curve's
// mirror image instead of turning into NaN.
double signedPow(double x, double p)
{
    // std::pow of a negative base with a fractional exponent is NaN, so the power is taken of -x
    // and negated: signedPow(-0.25, 0.5) is -0.5.
    return x < 0.0 ? -std::pow(-x, p) : std::pow(x, p);
}

float limit(double v, float low, float high)
{
    return ClampValue(float(v), low, high);
}

// Shared tail of the three XYZ2RGB16*Gamma forms.
void encode16(double r, double g, double b, float gamma, float* R, float* G, float* B)
{
    // gamma must not be zero. With gamma 2, a linear 0.25 becomes 0.5 and is stored as 32767.5;
    // the results are not rounded.
    const double inv = 1.0 / gamma;
    const double out[3] = {signedPow(r, inv) * 65535.0, signedPow(g, inv) * 65535.0,
                           signedPow(b, inv) * 65535.0};
    float* dst[3] = {R, G, B};
    for (int i = 0; i < 3; ++i)
        *dst[i] = float(out[i] > 65535.0 ? 65535.0 : out[i]);  // negatives are passed on
}

// Hue comes from which channel is largest plus the signed difference of the other two, in sextants
// of 60 degrees. For (1, 0.5, 0), delta is 1 and H = 0.5 * 60 = 30. H and S are ratios and do not
// depend on the scale of the input; V carries that scale.
void hsvFromRGB(double r, double g, double b, HSVCol* out)
{
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    out->V = float(mx);
    // Tested before the division by mx below. HSVtoRGB accepts the H = -1 set here because S = 0
    // makes it return before it looks at the hue.
    if (mx == 0.0) {
        out->H = -1.0f;
        out->S = 0.0f;
        return;
    }
    const double delta = mx - mn;
    out->S = float(delta / mx);
    if (delta == 0.0) {
        out->H = 0.0f;  // a grey has no hue; keep it a number
        return;
    }
    double h;
    if (r == mx)
        h = (g - b) / delta;
    else if (g == mx)
        h = (b - r) / delta + 2.0;
    else
        h = (r - g) / delta + 4.0;
    h *= 60.0;
    // When red is largest and blue exceeds green the angle is negative: (1, 0, 0.5) gives -30,
    // stored as 330.
    if (h < 0.0)
        h += 360.0;
    out->H = float(h);
}

// DICOM PS3.14 coefficients of the JND index as a polynomial in log10(L).
double jndOfLuminance(double L)
{
    static constexpr float c[9] = {71.498068f,  94.593053f,   41.912053f,
                                   9.8247004f,  0.28175407f,  -1.1878455f,
                                   -0.18014349f, 0.14710899f, -0.017046845f};
    // Written as a negated comparison so that NaN also returns 0, as do zero and negative
    // luminances, which have no logarithm.
    if (!(L > 0.0))
        return 0.0;
    const double x = std::log10(L);
    // Horner's scheme from the highest coefficient down. At L = 1 the logarithm is 0 and the
    // result is c[0], about 71.5.
    double j = c[8];
    for (int k = 7; k >= 0; --k)
        j = j * x + c[k];
    // Near the bottom of the scale the polynomial falls below zero, to about -20.8 at L = 0.01, so
    // the index is held at 0 there.
    return j < 0.0 ? 0.0 : j;
}

// The top of the DICOM scale. The polynomial turns back down above it, so a search for a JND
// index beyond the scale would never end.
constexpr float kMaxJndLuminance = 4000.0f;

float firstLuminanceReaching(double target)
{
    // A linear search, so its cost grows with the answer, up to some 400,000 polynomial
    // evaluations near the top. A target of 0 or less returns the starting value 0.01.
    float L = 0.01f;
    while (jndOfLuminance(L) < target && L < kMaxJndLuminance)
        L += 0.01f;
    return L;
}

unsigned char toByte(int v)
{
    return (unsigned char)(v < 0 ? 0 : (v > 255 ? 255 : v));
}

}  // namespace

// Matrix inverse of RGB2XYZ, to the rounding of the coefficients. Nothing is clamped, so XYZ
// values outside the device gamut give channels below 0 or above 100.
void XYZ2RGB(float X, float Y, float Z, float* R, float* G, float* B)
{
    const double x = X / 100.0, y = Y / 100.0, z = Z / 100.0;
    *R = float((1.6469 * x - 0.37577 * y - 0.25722 * z) * 100.0);
    *G = float((-0.65843 * x + 1.51938 * y + 0.13999 * z) * 100.0);
    *B = float((0.1204 * x - 0.07451 * y + 1.16186 * z) * 100.0);
}

// The rows sum to 0.9642, 1.0 and 0.82491, so R = G = B = 100 gives the D50 white 96.42, 100,
// 82.49.
void RGB2XYZ(float R, float G, float B, float* X, float* Y, float* Z)
{
    const double r = R / 100.0, g = G / 100.0, b = B / 100.0;
    *X = float((0.66629 * r + 0.17101 * g + 0.1269 * b) * 100.0);
    *Y = float((0.29337 * r + 0.72959 * g - 0.02296 * b) * 100.0);
    *Z = float((-0.05023 * r + 0.02907 * g + 0.84607 * b) * 100.0);
}

void RGB162XYZGamma(float R, float G, float B, float* X, float* Y, float* Z, float gamma,
                    bool normalise)
{
    const double r = signedPow(R / 65535.0, gamma);
    const double g = signedPow(G / 65535.0, gamma);
    const double b = signedPow(B / 65535.0, gamma);
    double x = 0.66629 * r + 0.171 * g + 0.1269 * b;
    double y = 0.29337 * r + 0.72959 * g - 0.02296 * b;
    double z = -0.05023 * r + 0.02907 * g + 0.84606 * b;
    // The factors are the reciprocals of the row sums: full RGB has x = 0.96419, and 0.96419 *
    // 1.03714 = 1. The multiplication by the white below then lands exactly on its components,
    // whereas without normalise the x and z of full RGB stay short of them.
    if (normalise) {
        x *= 1.03713997605404;
        y *= 1.0000000596046483;
        z *= 1.2122681956208756;
    }
    *X = limit(x * kD50_X, 0.0f, 150.0f);
    *Y = limit(y * kD50_Y, 0.0f, 150.0f);
    *Z = limit(z * kD50_Z, 0.0f, 150.0f);
}

// Treats the 16-bit values as linear and applies no limit. The row sums are 0.759, 0.8 and 0.636,
// so full RGB gives 75.9, 80 and 63.6, or 100 for X, Y and Z alike when normalise is set.
void RGB162XYZ(unsigned short R, unsigned short G, unsigned short B, float* X, float* Y, float* Z,
               bool normalise)
{
    const double r = R / 65535.0, g = G / 65535.0, b = B / 65535.0;
    double x = 0.407 * r + 0.253 * g + 0.099 * b;
    double y = 0.221 * r + 0.534 * g + 0.045 * b;
    double z = 0.023 * r + 0.118 * g + 0.495 * b;
    if (normalise) {
        x *= 1.3175231543251535;
        y *= 1.2499999813735487;
        z *= 1.5723269520754317;
    }
    *X = float(x * 100.0);
    *Y = float(y * 100.0);
    *Z = float(z * 100.0);
}

void XYZ2RGB16(float X, float Y, float Z, unsigned short* R, unsigned short* G, unsigned short* B,
               bool normalise)
{
    // Negative XYZ is set to zero before the matrix, as its negative coefficients would otherwise
    // turn it into extra signal in another channel.
    const double x = X < 0.0f ? 0.0 : X / 100.0;
    const double y = Y < 0.0f ? 0.0 : Y / 100.0;
    const double z = Z < 0.0f ? 0.0 : Z / 100.0;
    double r = 3.269 * x - 1.4357 * y - 0.524 * z;
    double g = -1.369 * x + 2.512 * y + 0.047 * z;
    double b = 0.175 * x - 0.532 * y + 2.035 * z;
    // Reciprocals of the row sums 1.3093, 1.19 and 1.678, so X = Y = Z = 100 gives full RGB,
    // matching the normalised RGB162XYZ. The limit before each cast is required, since converting
    // an out-of-range float to unsigned short is undefined; the cast drops the fraction.
    if (normalise) {
        r *= 0.7637669299413905;
        g *= 0.8403360098653185;
        b *= 0.5959475237610458;
    }
    *R = (unsigned short)limit(r * 65535.0, 0.0f, 65535.0f);
    *G = (unsigned short)limit(g * 65535.0, 0.0f, 65535.0f);
    *B = (unsigned short)limit(b * 65535.0, 0.0f, 65535.0f);
}

void RGB82XYZ(float R, float G, float B, float* X, float* Y, float* Z)
{
    const double r = R / 255.0, g = G / 255.0, b = B / 255.0;
    // The rows do not sum to 1, which is why the three outputs have different scale factors. For R
    // = G = B = 255, y is 0.392153, and times 255 that gives Y = 100.
    const double x = 0.25712 * r + 0.066193 * g + 0.049236 * b;
    const double y = 0.11517 * r + 0.28594 * g - 0.008957 * b;
    const double z = -0.02633 * r + 0.01479 * g + 0.43821 * b;
    *X = limit(x * 258.68896, 0.0f, 150.0f);
    *Y = limit(y * 255.0, 0.0f, 150.0f);
    *Z = limit(z * 193.26117, 0.0f, 150.0f);
}

namespace {

void xyzToRGB16Gamma(float X, float Y, float Z, double Xn, double Zn, float* R, float* G,
                     float* B, float gamma, bool normalise)
{
    // XYZ becomes a ratio to the white point, so 1 is white and the lower bound is the one that
    // acts on ordinary colours. Channels can still turn negative in the matrix, and encode16 keeps
    // their sign.
    const double x = limit(X / Xn, 0.0f, 150.0f);
    const double y = limit(Y / 100.0, 0.0f, 150.0f);
    const double z = limit(Z / Zn, 0.0f, 150.0f);
    double r = 1.6469 * x - 0.37577 * y - 0.25722 * z;
    double g = -0.65843 * x + 1.51938 * y + 0.13999 * z;
    double b = 0.1204 * x - 0.07451 * y + 1.11619 * z;
    // Scales white, x = y = z = 1, from the row sums 1.01391, 1.00094 and 1.16208 to 1, so white
    // encodes as 65535 in the three channels. Without it those sums exceed 1 and encode16 cuts
    // them to 65535.
    if (normalise) {
        r *= 0.9862807799471717;
        g *= 0.9990609174568478;
        b *= 0.8605260050718936;
    }
    encode16(r, g, b, gamma, R, G, B);
}

}  // namespace

void XYZ2RGB16Gamma(float X, float Y, float Z, float* R, float* G, float* B, float gamma,
                    bool normalise)
{
    xyzToRGB16Gamma(X, Y, Z, kD50_X, kD50_Z, R, G, B, gamma, normalise);
}

void XYZ2RGB16GammaD65(float X, float Y, float Z, float* R, float* G, float* B, float gamma,
                       bool normalise)
{
    // The D65 form swaps the white divisors and keeps the matrix: X = 95.047 becomes 1, just as
    // kD50_X does in the D50 form.
    xyzToRGB16Gamma(X, Y, Z, 95.047, 108.883, R, G, B, gamma, normalise);
}

void XYZ2RGB16MonGamma(float X, float Y, float Z, float* R, float* G, float* B, float gamma,
                       bool normalise)
{
    const double x = limit(X / double(kD50_X), 0.0f, 150.0f);
    const double y = limit(Y / 100.0, 0.0f, 150.0f);
    const double z = limit(Z / double(kD50_Z), 0.0f, 150.0f);
    double r = 2.48 * x - 1.14 * y - 0.33 * z;
    // This row already sums to 1, so green needs no normalising factor; red and blue sum to 1.01
    // and 0.99 and are corrected below.
    const double g = -1.04 * x + 2.01 * y + 0.03 * z;
    double b = 0.13 * x - 0.43 * y + 1.29 * z;
    if (normalise) {
        r *= 0.9900990192498218;
        b *= 1.0101010611854955;
    }
    encode16(r, g, b, gamma, R, G, B);
}

double sRGB_Gamma_forward(double x)
{
    // Negative input also takes the linear branch, which keeps std::pow away from negative bases.
    if (x <= 0.0031308)
        return 12.92 * x;
    return 1.055 * std::pow(x, 1.0 / 2.4) - 0.055;
}

double sRGB_Gamma_inverse(double x)
{
    // The threshold is 12.92 * 0.0031308, the forward curve's value at its own break, so both
    // directions switch branch at the same point. Change the two together.
    if (x <= 0.040449936)
        return x * 0.07739938080495357;  // x / 12.92
    return std::pow((x + 0.055) / 1.055, 2.4);
}

double Rec709_Gamma_forward(double x)
{
    if (x <= 0.018)
        return 4.5 * x;
    return 1.099 * std::pow(x, 0.45) - 0.099;
}

double Rec709_Gamma_inverse(double x)
{
    // 0.081 is 4.5 * 0.018, the forward curve's break carried over to the encoded side.
    if (x <= 0.081)
        return x / 4.5;
    return std::pow((x + 0.099) / 1.099, 1.0 / 0.45);
}

void RGBtoHSV(const RGBCol* in, HSVCol* out)
{
    hsvFromRGB(in->R, in->G, in->B, out);
}

void HSVtoRGB(const HSVCol* in, RGBCol* out)
{
    const float V = in->V, S = in->S;
    if (S == 0.0f) {
        out->R = out->G = out->B = V;
        return;
    }
    // Hue is an angle: 360 (and beyond) is taken round the circle, so that 360 is red like 0
    // instead of falling into the magenta sextant.
    double hue = std::fmod(double(in->H), 360.0);
    // std::fmod keeps the sign of its first argument, so -30 stays -30 here and becomes 330.
    if (hue < 0.0)
        hue += 360.0;
    const double h = hue / 60.0;
    const double i = std::floor(h);
    const double f = h - i;
    // Within a sextant p is the constant lowest channel, q falls from V to p and t rises from p to
    // V. For H = 30, S = 1, V = 1: f = 0.5, p = 0 and t = 0.5, giving (1, 0.5, 0).
    const float p = float(V * (1.0 - S));
    const float q = float(V * (1.0 - S * f));
    const float t = float(V * (1.0 - S * (1.0 - f)));
    switch (int(i)) {
    case 0: *out = {V, t, p}; break;
    case 1: *out = {q, V, p}; break;
    case 2: *out = {p, V, t}; break;
    case 3: *out = {p, q, V}; break;
    case 4: *out = {t, p, V}; break;
    default: *out = {V, p, q}; break;
    }
}

void XYZtoHSV(const XYZCol* in, HSVCol* out, bool decode)
{
    const double x = in->X / 100.0, y = in->Y / 100.0, z = in->Z / 100.0;
    // The clamp keeps the largest channel at 0 or above, so the zero test in hsvFromRGB catches
    // colours that are black after clipping. The blue factor 1.2121212 is 1 / 0.825, the inverse
    // of the Z row in HSVtoXYZ.
    const double r = std::clamp(1.345183 * x - 0.2550558 * y - 0.050546274 * z, 0.0, 1.0);
    const double g = std::clamp(-0.544119 * x + 1.507663 * y + 0.020445682 * z, 0.0, 1.0);
    const double b = std::clamp(1.2121212 * z, 0.0, 1.0);
    hsvFromRGB(r, g, b, out);
    if (decode)
        out->V = float(sRGB_Gamma_inverse(out->V));
}

void HSVtoXYZ(const HSVCol* in, XYZCol* out, bool encode)
{
    HSVCol hsv = *in;
    // Done on a copy and before the expansion, so the three channels scale together while hue and
    // saturation stay put. It undoes the decode step of XYZtoHSV.
    if (encode)
        hsv.V = float(sRGB_Gamma_forward(hsv.V));
    RGBCol rgb;
    HSVtoRGB(&hsv, &rgb);
    const double r = std::clamp(double(rgb.R), 0.0, 1.0);
    const double g = std::clamp(double(rgb.G), 0.0, 1.0);
    const double b = std::clamp(double(rgb.B), 0.0, 1.0);
    out->X = float((0.798 * r + 0.135 * g + 0.031 * b) * 100.0);
    out->Y = float((0.288 * r + 0.712 * g) * 100.0);
    out->Z = float(0.825 * b * 100.0);
}

void RGB2HLS(const RGBCol* in, float* H, float* L, float* S)
{
    const float R = in->R, G = in->G, B = in->B;
    const float mx = std::max({R, G, B});
    const float mn = std::min({R, G, B});
    *L = 0.5f * (mx + mn) / 2.55f;
    // Greys leave here because delta is 0; black and white would also zero one of the saturation
    // denominators below.
    if (mx == mn) {
        *H = 0.0f;
        *S = 0.0f;
        return;
    }
    // For (200, 100, 50), delta is 150 and L is 49.02, so S = 100 * 150 / 250 = 60 and H = (50 *
    // 120 + 1) / 300, about 20.
    const float delta = mx - mn;
    *S = (*L < 50.0f) ? 100.0f * delta / (mx + mn) : 100.0f * delta / (510.0f - mx - mn);
    float h;
    if (R == mx)
        h = ((G - B) * 120.0f + 1.0f) / (2.0f * delta);
    else if (G == mx)
        h = ((B - R) * 120.0f + 1.0f) / (2.0f * delta) + 120.0f;
    else
        h = ((R - G) * 120.0f + 1.0f) / (2.0f * delta) + 240.0f;
    if (h < 0.0f)
        h += 360.0f;
    *H = h;
}

void HLS2RGB(float H, float L, float S, RGBCol* out)
{
    if (S == 0.0f) {
        out->R = out->G = out->B = L;
        return;
    }
    // m2 and m1 are the largest and smallest channel times 100. L = 50 with S = 100 gives m2 =
    // 10000 and m1 = 0, a channel range of 0 to 100.
    const double m2 = (L < 50.0f) ? (S + 100.0) * L : (L + S) * 100.0 - double(L) * S;
    const double m1 = 200.0 * L - m2;
    // Gives one channel from its hue offset: a ramp up over 60 degrees, a plateau at m2, a ramp
    // down, then m1. It wraps by a single turn, which is enough for H from 0 to 360, where the
    // offsets run from -120 to 480.
    auto val = [m1, m2](double h) {
        if (h < 0.0)
            h += 360.0;
        else if (h > 360.0)
            h -= 360.0;
        if (h < 60.0)
            return float(((m2 - m1) * 2.0 * h + 120.0 * m1 + 50.0) / 12000.0);
        if (h < 180.0)
            return float(m2 / 100.0);
        if (h < 240.0)
            return float(((240.0 - h) * 2.0 * (m2 - m1) + 120.0 * m1 + 50.0) / 12000.0);
        return float(m1 / 100.0);
    };
    out->R = val(H + 120.0);
    out->G = val(H);
    out->B = val(H - 120.0);
}

void rgb_to_hls(int R, int G, int B, unsigned char* H, unsigned char* L, unsigned char* S)
{
    const int mx = std::max({R, G, B});
    const int mn = std::min({R, G, B});
    *L = toByte((mx + mn) / 2);
    if (mx == mn) {
        *H = 0;
        *S = 0;
        return;
    }
    const int delta = mx - mn;
    // Integer arithmetic that truncates. Since mx > mn here, both denominators are positive for
    // inputs of 0 to 255. (200, 100, 50) gives L = 125, S = 150 * 255 / 250 = 153 and H = 4251 /
    // 300 = 14.
    const int s = (mx + mn < 256) ? delta * 255 / (mx + mn) : delta * 255 / (510 - mx - mn);
    int h;
    if (R == mx)
        h = ((G - B) * 85 + 1) / (2 * delta);
    else if (G == mx)
        h = ((B - R) * 85 + 1) / (2 * delta) + 85;
    else
        h = ((R - G) * 85 + 1) / (2 * delta) + 170;
    // The circle is 255 steps long, a third of it being 85, so H ends at 254 at most for inputs of
    // 0 to 255.
    if (h < 0)
        h += 255;
    *H = toByte(h);
    *S = toByte(s);
}

void hls_to_rgb(int H, int L, int S, unsigned char* R, unsigned char* G, unsigned char* B)
{
    if (S == 0) {
        *R = *G = *B = toByte(L);
        return;
    }
    // q2 and q1 are the largest and smallest channel times 255, and 21675 below is 255 * 85. H =
    // 14, L = 125, S = 153 gives q2 = 51000 and q1 = 12750, hence (200, 99, 50): a round trip
    // through rgb_to_hls can lose a step to truncation.
    const int q2 = (L < 128) ? L * (S + 255) : (L + S) * 255 - L * S;
    const int q1 = 2 * 255 * L - q2;
    const int k = q1 * 85 + 127;
    auto val = [q1, q2, k](int h) {
        int v;
        if (h <= 42)
            v = (k + 2 * h * (q2 - q1)) / 21675;
        else if (h <= 127)
            v = q2 / 255;
        else if (h < 170)
            v = (k + 2 * (170 - h) * (q2 - q1)) / 21675;
        else
            v = q1 / 255;
        return toByte(v);
    };
    *R = val(H <= 170 ? H + 85 : H - 170);
    *G = val(H);
    *B = val(H < 85 ? H - 85 + 255 : H - 85);
}

void RGB2HSLa(const unsigned short rgb[3], unsigned short hsl[3])
{
    // 65535 / 257 is 255, so this maps 16 bits onto 8 and drops the remainder; the hue, saturation
    // and lightness therefore take 8-bit steps.
    const int r = int(rgb[0] / 257.0), g = int(rgb[1] / 257.0), b = int(rgb[2] / 257.0);
    unsigned char h, l, s;
    rgb_to_hls(r, g, b, &h, &l, &s);
    hsl[0] = (unsigned short)(h * 257);
    hsl[1] = (unsigned short)(s * 257);
    hsl[2] = (unsigned short)(l * 257);
}

void RGB162ATD(float R, float G, float B, float* A, float* T, float* D, float* ratio, float* C,
               float* h)
{
    // Negative channels are cut to zero so that e has a real square root and q is zero just for
    // black.
    const double r = std::max(0.0, R / 65535.0);
    const double g = std::max(0.0, G / 65535.0);
    const double b = std::max(0.0, B / 65535.0);
    const double e = (r + 3.0 * g) / 4.0;
    const double a = std::sqrt(e);
    const double t = r - g;
    const double d = (r + g - 2.0 * b) / 2.0;
    // C and h describe (t, d) scaled by a / q. atdComponents multiplies by ratio * a = (q / e) *
    // a, which cancels that scaling because a * a = e. Pure red has e = 0.25, a = 0.5, q = 1,
    // ratio = 4 and C = 55.9, so k = 4 * 0.5 * 0.559 = 1.118, the length of (1, 0.5).
    const double q = r + 1.5 * g + b;
    double tt = 0.0, dd = 0.0;
    if (q != 0.0) {
        tt = a * t / q;
        dd = d * a / q;
    }
    *T = float(t);
    *D = float(d);
    *C = float(std::sqrt(tt * tt + dd * dd) * 100.0);
    *h = HueAngle(float(tt), float(dd));
    // Without red and green there is no achromatic signal to relate to: no ratio rather than inf.
    *ratio = e > 0.0 ? float(q / e) : 0.0f;
    *A = float(a * 100.0);
}

namespace {

void atdComponents(float A, float C, float h, float ratio, double& e, double& T, double& D)
{
    const double a = A / 100.0;
    e = a * a;
    T = D = 0.0;
    // A zero A leaves T and D at zero, which makes the callers return black.
    if (a != 0.0) {
        const double k = ratio * a * (C / 100.0);
        T = k * std::cos(h * kDegToRadF);
        D = k * std::sin(h * kDegToRadF);
    }
}

}  // namespace

// The factors of e are close to the D50 white, so A = 100 with C = 0 gives about 96.42, 99.96,
// 82.49.
void ATD2XYZ(float A, float C, float h, float ratio, float* X, float* Y, float* Z)
{
    double e, T, D;
    atdComponents(A, C, h, ratio, e, T, D);
    *X = limit((0.9642 * e + 0.50706 * T - 0.13414 * D) * 100.0, 0.0f, 150.0f);
    *Y = limit((0.9996 * e + 0.03137 * T + 0.02295 * D) * 100.0, 0.0f, 150.0f);
    *Z = limit((0.8249 * e + 0.16614 * T - 0.84616 * D) * 100.0, 0.0f, 150.0f);
}

// Solves the definitions in RGB162ATD for the channels: with e = (r + 3g) / 4 and T = r - g, e +
// 0.75 T is r and e - 0.25 T is g. The weights must change together with those definitions.
void ATD2RGB16(float A, float C, float h, float ratio, float* R, float* G, float* B)
{
    double e, T, D;
    atdComponents(A, C, h, ratio, e, T, D);
    *R = limit((e + 0.75 * T) * 65535.0, 0.0f, 65535.0f);
    *G = limit((e - 0.25 * T) * 65535.0, 0.0f, 65535.0f);
    *B = limit((e + 0.25 * T - D) * 65535.0, 0.0f, 65535.0f);
}

namespace {

// Splits the complement c, m, y into a common part K, an overlap of two inks (R, G or B) and a
// rest of one (C, M or Y). (200, 100, 50) has c = 55, m = 155, y = 205, giving K = 55, R = 100, Y
// = 50; K + R returns m, and adding Y returns y. The template serves both record types, which
// share these member names.
template <typename Out>
void sevenColourants(const RGBCol* in, Out* out)
{
    const float c = 255.0f - in->R, m = 255.0f - in->G, y = 255.0f - in->B;
    out->R = std::max(0.0f, std::min(m, y) - c);
    out->Y = std::max(0.0f, y - std::max(c, m));
    out->G = std::max(0.0f, std::min(c, y) - m);
    out->C = std::max(0.0f, c - std::max(m, y));
    out->B = std::max(0.0f, std::min(c, m) - y);
    out->M = std::max(0.0f, m - std::max(c, y));
    out->K = std::min({c, m, y});
}

}  // namespace

void RGB2RYGCBMK(const RGBCol* in, RYGCBMKCol* out)
{
    sevenColourants(in, out);
}

void RGB2RYGCBMK(const RGBCol* in, MCCol* out)
{
    sevenColourants(in, out);
}

float Luminance2JND(float L)
{
    return float(jndOfLuminance(L));
}

float JND2Luminance(int j)
{
    return firstLuminanceReaching(j);
}

float Device2LumJND(float d, float L1, float L0)
{
    const double j1 = jndOfLuminance(L1), j0 = jndOfLuminance(L0);
    // The index is cut to a whole JND step, so an end point can come back slightly low: L0 = 1 has
    // index 71.498, and d = 0 then searches for 71 and returns about 0.99.
    const double k = std::trunc(j0 + d * (j1 - j0));
    return firstLuminanceReaching(k);
}
