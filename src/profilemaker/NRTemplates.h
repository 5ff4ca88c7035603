// Small owning vector and row-major matrix templates of the minimiser: sized once, indexed
// without checks, copied deeply.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

template <typename T>
class NRVec
{
public:
    NRVec() = default;
    explicit NRVec(int n, T value = T()) : v_(size_t(std::max(n, 0)), value) {}
    // Copies n values, so the source array may go away afterwards; a count of zero or less gives
    // an empty vector.
    NRVec(const T* values, int n) : v_(values, values + std::max(n, 0)) {}

    int size() const { return int(v_.size()); }
    T& operator[](int i) { return v_[size_t(i)]; }
    const T& operator[](int i) const { return v_[size_t(i)]; }
    T* data() { return v_.data(); }
    const T* data() const { return v_.data(); }

private:
    std::vector<T> v_;
};

template <typename T>
class NRMat
{
public:
    NRMat() = default;
    NRMat(int rows, int cols, T value = T())
        : rows_(std::max(rows, 0)), cols_(std::max(cols, 0)), v_(size_t(rows_) * size_t(cols_), value)
    {
    }

    int nrows() const { return rows_; }
    int ncols() const { return cols_; }
    // Returns the start of row r, so that m[r][c] reads element r * cols + c. The pointer ends
    // with the matrix or when another is assigned to it.
    T* operator[](int r) { return v_.data() + size_t(r) * size_t(cols_); }
    const T* operator[](int r) const { return v_.data() + size_t(r) * size_t(cols_); }

    static NRMat identity(int n)
    {
        NRMat m(n, n, T());
        for (int i = 0; i < n; ++i) m[i][i] = T(1);
        return m;
    }

private:
    // Must stay declared before v_: members are initialised in declaration order, and the
    // constructor sizes v_ from these two.
    int rows_ = 0, cols_ = 0;
    std::vector<T> v_;
};
