// The minimiser of the camera model: a Levenberg-Marquardt least-squares start, then Powell's
// direction-set method over the parameter vector, line minimisations by downhill bracketing and
// Brent's parabolic/golden-section search.
#include "PowMat.h"
#include "vx_ProfileLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ColorScience/ColorConversions.h"
#include "patchdata/CollectData.h"

namespace {

constexpr int kMaxPasses = 200;
constexpr double kGolden = 1.618034;          // growth of the bracketing steps
constexpr double kMaxParabolicStep = 100.0;   // farthest parabolic step, in current steps
constexpr double kTinyDivisor = 1e-20;
constexpr int kMaxBrentIterations = 100;
constexpr double kGoldenSection = 0.381966;
constexpr double kBrentAbsTolerance = 2.220446049250313e-19;
constexpr double kLineTolerance = 1e-8;

// |a| with the sign of b.
double withSign(double a, double b)
{
    return b >= 0.0 ? std::fabs(a) : -std::fabs(a);
}

} // namespace

double PowMat::mF1dim(double t)
{
    const NRVec<double>& origin = *line_origin;
    const NRVec<double>& direction = *line_direction;
    for (int i = 0; i < line_dims; ++i) line_point_[i] = origin[i] + t * direction[i];
    return mFunc(line_point_);
}

void PowMat::mMnbrak(double& ax, double& bx, double& cx, double& fa, double& fb, double& fc)
{
    fa = mF1dim(ax);
    fb = mF1dim(bx);
    if (fb > fa) {  // walk downhill from a to b
        std::swap(ax, bx);
        std::swap(fa, fb);
    }
    cx = bx + kGolden * (bx - ax);
    fc = mF1dim(cx);
    while (fb > fc) {
        // The vertex of the parabola through a, b and c, not farther than the step limit.
        const double r = (bx - ax) * (fb - fc);
        const double q = (bx - cx) * (fb - fa);
        const double denominator = 2.0 * withSign(std::max(std::fabs(q - r), kTinyDivisor), q - r);
        double u = bx - ((bx - cx) * q - (bx - ax) * r) / denominator;
        const double limit = bx + kMaxParabolicStep * (cx - bx);
        double fu;
        if ((bx - u) * (u - cx) > 0.0) {
            // Between b and c: either a bracket already or a plain golden step beyond c.
            fu = mF1dim(u);
            if (fu < fc) {
                ax = bx, fa = fb;
                bx = u, fb = fu;
                return;
            }
            if (fu > fb) {
                cx = u, fc = fu;
                return;
            }
            u = cx + kGolden * (cx - bx);
            fu = mF1dim(u);
        } else if ((cx - u) * (u - limit) > 0.0) {
            // Beyond c, within the limit.
            fu = mF1dim(u);
            if (fu < fc) {
                bx = cx, fb = fc;
                cx = u, fc = fu;
                u = cx + kGolden * (cx - bx);
                fu = mF1dim(u);
            }
        } else if ((u - limit) * (limit - cx) >= 0.0) {
            u = limit;
            fu = mF1dim(u);
        } else {
            u = cx + kGolden * (cx - bx);
            fu = mF1dim(u);
        }
        ax = bx, fa = fb;
        bx = cx, fb = fc;
        cx = u, fc = fu;
    }
}

double PowMat::mBrent(double ax, double bx, double cx, double tol, double& xmin)
{
    double lo = std::min(ax, cx), hi = std::max(ax, cx);
    // best: the lowest point so far; second and third: the two before it.
    double best = bx, second = bx, third = bx;
    double fBest = mF1dim(best), fSecond = fBest, fThird = fBest;
    double step = 0.0, previousStep = 0.0;
    for (int iteration = 0; iteration < kMaxBrentIterations; ++iteration) {
        const double middle = 0.5 * (lo + hi);
        const double tol1 = tol * std::fabs(best) + kBrentAbsTolerance;
        const double tol2 = 2.0 * tol1;
        if (std::fabs(best - middle) <= tol2 - 0.5 * (hi - lo)) {
            xmin = best;
            return fBest;
        }
        bool golden = true;
        if (std::fabs(previousStep) > tol1) {
            // Parabola through the three points; accepted when it falls inside the interval and
            // moves less than half the step before last.
            const double r = (best - second) * (fBest - fThird);
            double q = (best - third) * (fBest - fSecond);
            double p = (best - third) * q - (best - second) * r;
            q = 2.0 * (q - r);
            if (q > 0.0) p = -p;
            q = std::fabs(q);
            const double older = previousStep;
            if (std::fabs(p) < std::fabs(0.5 * q * older) && p > q * (lo - best) && p < q * (hi - best)) {
                previousStep = step;
                step = p / q;
                const double u = best + step;
                if (u - lo < tol2 || hi - u < tol2) step = withSign(tol1, middle - best);
                golden = false;
            }
        }
        if (golden) {
            previousStep = best >= middle ? lo - best : hi - best;
            step = kGoldenSection * previousStep;
        }
        const double u = std::fabs(step) >= tol1 ? best + step : best + withSign(tol1, step);
        const double fu = mF1dim(u);
        if (fu <= fBest) {
            if (u >= best)
                lo = best;
            else
                hi = best;
            third = second, fThird = fSecond;
            second = best, fSecond = fBest;
            best = u, fBest = fu;
        } else {
            if (u < best)
                lo = u;
            else
                hi = u;
            if (fu <= fSecond || second == best) {
                third = second, fThird = fSecond;
                second = u, fSecond = fu;
            } else if (fu <= fThird || third == best || third == second) {
                third = u, fThird = fu;
            }
        }
    }
    qCDebug(vxProfile, "Too many iterations in brent");
    xmin = best;
    return fBest;
}

void PowMat::mLinmin(NRVec<double>& p, NRVec<double>& xi, double& fret)
{
    line_dims = p.size();
    line_origin = &p;
    line_direction = &xi;
    if (line_point_.size() != line_dims) line_point_ = NRVec<double>(line_dims);
    double ax = 0.0, xx = 1.0, bx = 0.0, fa = 0.0, fx = 0.0, fb = 0.0;
    mMnbrak(ax, xx, bx, fa, fx, fb);
    double t = 0.0;
    fret = mBrent(ax, xx, bx, kLineTolerance, t);
    for (int i = 0; i < line_dims; ++i) {
        xi[i] *= t;
        p[i] += xi[i];
    }
}

short PowMat::mPowell(NRVec<double>& p, NRMat<double>& xi, double ftol, int& iter, double& fret)
{
    const int n = p.size();
    NRVec<double> passStart = p, direction(n), extrapolated(n);
    fret = mFunc(p);
    auto report = [&](int value) {
        if (progress && progress->progress_proc) progress->progress_proc(value, 100);
    };
    for (iter = 0;; ++iter) {
        const int percent = int(100.0 * std::pow(iter / double(kMaxPasses), 0.3));
        report(int(progress_start + (progress_end - progress_start) * percent / 100.0));
        if (progress && progress->abort_proc && progress->abort_proc() != 0) return kPowMatAborted;

        const double fStart = fret;
        int biggest = 0;
        double biggestDecrease = 0.0;
        for (int i = 0; i < n; ++i) {
            for (int k = 0; k < n; ++k) direction[k] = xi[k][i];
            const double before = fret;
            mLinmin(p, direction, fret);
            for (int k = 0; k < n; ++k) xi[k][i] = direction[k];
            if (before - fret > biggestDecrease) {
                biggestDecrease = before - fret;
                biggest = i;
            }
        }
        if (2.0 * (fStart - fret) <= ftol * (std::fabs(fStart) + std::fabs(fret)) + 1e-25) {
            if (progress_end == 100) report(100);
            return 0;
        }
        if (iter >= kMaxPasses) {
            qCDebug(vxProfile, "powell exceeding maximum iterations.");
            if (progress_end == 100) report(100);
            return 0;
        }
        for (int k = 0; k < n; ++k) {
            extrapolated[k] = 2.0 * p[k] - passStart[k];
            direction[k] = p[k] - passStart[k];
            passStart[k] = p[k];
        }
        const double fExtrapolated = mFunc(extrapolated);
        if (fExtrapolated < fStart) {
            const double a = fStart - fret - biggestDecrease;
            const double b = fStart - fExtrapolated;
            const double t = 2.0 * (fStart - 2.0 * fret + fExtrapolated) * a * a - biggestDecrease * b * b;
            if (t < 0.0) {
                // The average direction of the pass replaces the one of the largest decrease.
                mLinmin(p, direction, fret);
                for (int k = 0; k < n; ++k) {
                    xi[k][biggest] = xi[k][n - 1];
                    xi[k][n - 1] = direction[k];
                }
            }
        }
    }
}

namespace {

constexpr int kMaxLeastSquaresIterations = 200;
constexpr double kLambdaStart = 1e-3;
constexpr double kLambdaLimit = 1e12;
constexpr double kLeastSquaresMinGain = 1e-4;  // relative

double labF(double t)
{
    constexpr double kEpsilon = 216.0 / 24389.0, kKappa = 24389.0 / 27.0;
    return t > kEpsilon ? CubeRoot(t) : (kKappa * t + 16.0) / 116.0;
}

// Solves the symmetric positive system a x = b (n x n, row by row) by Cholesky; false when it is
// not positive definite. a is overwritten.
bool choleskySolve(std::vector<double>& a, std::vector<double>& b, int n)
{
    for (int j = 0; j < n; ++j) {
        double d = a[size_t(j) * n + j];
        for (int k = 0; k < j; ++k) d -= a[size_t(j) * n + k] * a[size_t(j) * n + k];
        if (!(d > 0.0)) return false;
        d = std::sqrt(d);
        a[size_t(j) * n + j] = d;
        for (int i = j + 1; i < n; ++i) {
            double s = a[size_t(i) * n + j];
            for (int k = 0; k < j; ++k) s -= a[size_t(i) * n + k] * a[size_t(j) * n + k];
            a[size_t(i) * n + j] = s / d;
        }
    }
    for (int i = 0; i < n; ++i) {
        double s = b[i];
        for (int k = 0; k < i; ++k) s -= a[size_t(i) * n + k] * b[k];
        b[i] = s / a[size_t(i) * n + i];
    }
    for (int i = n - 1; i >= 0; --i) {
        double s = b[i];
        for (int k = i + 1; k < n; ++k) s -= a[size_t(k) * n + i] * b[k];
        b[i] = s / a[size_t(i) * n + i];
    }
    return true;
}

} // namespace

double PowMat::labResiduals(const NRVec<double>& p, double* residuals)
{
    mResults(&params, const_cast<double*>(p.data()));
    const int n = std::clamp<int>(params.channels, 1, kOptMaxChannels);
    const unsigned int flags = effectiveFlags(unsigned(params.flags));
    const size_t count = size_t(data->count);
    residual_stages_.resize(count * size_t(n));
    bool dirty[kOptMaxChannels];
    for (int k = 0; k < n; ++k) {
        const StageKey key = stageKey(k, flags);
        dirty[k] = !residual_valid_[k] || !sameStage(residual_keys_[k], key);
        residual_keys_[k] = key;
        residual_valid_[k] = true;
    }
    // Likewise the f values of an output whose matrix row, offsets and stage stay.
    const bool anyStage = std::any_of(dirty, dirty + n, [](bool d) { return d; });
    residual_f_.resize(count * 3);
    bool outputDirty[3];
    for (int i = 0; i < 3; ++i) {
        double key[kOutputKeyLength];
        outputKey(i, flags, key);
        outputDirty[i] = anyStage || !residual_output_valid_[i]
                         || std::memcmp(key, residual_output_keys_[i], sizeof key) != 0;
        std::memcpy(residual_output_keys_[i], key, sizeof key);
        residual_output_valid_[i] = true;
    }
    double sum = 0.0;
    for (int j = 0; j < data->count; ++j) {
        const G_COLOR& c = data->colors[j];
        double v[kOptMaxChannels];
        for (int k = 0; k < n; ++k) {
            double& stage = residual_stages_[size_t(k) * count + size_t(j)];
            if (dirty[k]) stage = inputStage(k, c.device[k] / 255.0, flags, false);
            v[k] = stage;
        }
        double* f = residual_f_.data() + 3 * size_t(j);
        if (outputDirty[0]) f[0] = labF(outputValue(0, n, v, flags) * 100.0 / kD50_X);
        if (outputDirty[1]) f[1] = labF(outputValue(1, n, v, flags));
        if (outputDirty[2]) f[2] = labF(outputValue(2, n, v, flags) * 100.0 / kD50_Z);
        const double fx = f[0], fy = f[1], fz = f[2];
        const double lab[3] = {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
        const double ref[3] = {c.lab.L, c.lab.a, c.lab.b};
        for (int k = 0; k < 3; ++k) {
            const double r = std::isfinite(lab[k]) ? lab[k] - ref[k] : 1e6;
            residuals[3 * j + k] = r;
            sum += r * r;
        }
    }
    return sum;
}

void PowMat::leastSquaresStart(NRVec<double>& p)
{
    // Powell's line searches crawl along the narrow curved valleys that the mean colour difference
    // forms between matrix, bias, curve and gamma; the sum of squared Lab differences is smooth
    // there and a damped Gauss-Newton walk reaches the valley floor in few steps. The result is
    // only a start: the stage's own objective decides whether it is kept.
    const int n = p.size();
    const int m = 3 * data->count;
    if (n <= 0 || m <= 0) return;
    const double fStart = mFunc(p);
    std::fill(std::begin(residual_valid_), std::end(residual_valid_), false);
    std::fill(std::begin(residual_output_valid_), std::end(residual_output_valid_), false);
    NRVec<double> x = p, trial(n), shifted(n);
    const size_t rows = size_t(m), cols = size_t(n);
    std::vector<double> r(rows), rTrial(rows), rPlus(rows), rMinus(rows);
    std::vector<double> jac(rows * cols), a(cols * cols), ata(cols * cols), g(cols), step(cols);
    double sse = labResiduals(x, r.data());
    double lambda = kLambdaStart;
    for (int iteration = 0; iteration < kMaxLeastSquaresIterations && sse > 1e-20; ++iteration) {
        // Central differences: the shaping curves take their parameters in single precision.
        for (int k = 0; k < n; ++k) {
            const double h = 1e-5 * std::max(std::fabs(x[k]), 0.1);
            shifted = x;
            shifted[k] = x[k] + h;
            labResiduals(shifted, rPlus.data());
            shifted[k] = x[k] - h;
            labResiduals(shifted, rMinus.data());
            for (int i = 0; i < m; ++i) jac[size_t(i) * n + k] = (rPlus[i] - rMinus[i]) / (2.0 * h);
        }
        for (int k = 0; k < n; ++k) {
            double s = 0.0;
            for (int i = 0; i < m; ++i) s += jac[size_t(i) * n + k] * r[i];
            g[k] = s;
            for (int l = 0; l <= k; ++l) {
                double t = 0.0;
                for (int i = 0; i < m; ++i) t += jac[size_t(i) * n + k] * jac[size_t(i) * n + l];
                ata[size_t(k) * n + l] = ata[size_t(l) * n + k] = t;
            }
        }
        double maxDiagonal = 0.0;
        for (int k = 0; k < n; ++k) maxDiagonal = std::max(maxDiagonal, ata[size_t(k) * n + k]);
        bool improved = false;
        double sseTrial = sse;
        while (lambda < kLambdaLimit) {
            a = ata;
            // Damping scaled by each parameter's own curvature, with a floor for the ones the
            // clamps of the model leave (nearly) without effect.
            for (int k = 0; k < n; ++k)
                a[size_t(k) * n + k] += lambda * std::max(ata[size_t(k) * n + k], 1e-9 * maxDiagonal) + 1e-12;
            for (int k = 0; k < n; ++k) step[k] = -g[k];
            if (choleskySolve(a, step, n)) {
                for (int k = 0; k < n; ++k) trial[k] = x[k] + step[k];
                sseTrial = labResiduals(trial, rTrial.data());
                if (sseTrial < sse) {
                    improved = true;
                    break;
                }
            }
            lambda *= 10.0;
        }
        if (!improved) break;
        lambda = std::max(lambda * 0.1, 1e-12);
        const double gain = sse - sseTrial;
        x = trial;
        r.swap(rTrial);
        sse = sseTrial;
        // Steps that gain less than this crawl along the floor the single-precision parts of the
        // model leave; the Powell search takes over from there.
        if (gain <= kLeastSquaresMinGain * sse) break;
    }
    // mFunc keeps the better vector in work; the search goes on from it only when it improved.
    if (mFunc(x) < fStart) p = x;
    mResults(&params, p.data());
}
