/*
 * Owns deep copies of up to three equally long 16-bit tables. Both constructors fill a fresh
 * object through copyTables, and the destructor frees through clear, which leaves a valid empty
 * state behind. Assignment builds its copy in the by-value parameter and swaps it in, so the old
 * tables go with that parameter.
 */
#include "TransferFunction.h"

#include <algorithm>
#include <cstring>
#include <utility>

TransferFunction::TransferFunction(int size, const uint16_t* t0, const uint16_t* t1, const uint16_t* t2)
{
    const int count = !t0 ? 0 : !t1 ? 1 : !t2 ? 2 : 3;
    const uint16_t* tables[3] = {t0, t1, t2};
    copyTables(count, size, tables);
}

TransferFunction::TransferFunction(const TransferFunction& other)
{
    copyTables(other._count, other._size, other._tables);
}

TransferFunction& TransferFunction::operator=(TransferFunction other)
{
    swap(other);
    return *this;
}

TransferFunction::~TransferFunction()
{
    clear();
}

void TransferFunction::swap(TransferFunction& other) noexcept
{
    std::swap(_count, other._count);
    std::swap(_size, other._size);
    std::swap(_tables, other._tables);
}

void TransferFunction::copyTables(int count, int size, const uint16_t* const* tables)
{
    // Expects an empty object, since _tables is overwritten without being freed; with nothing to
    // copy, the members keep their empty defaults.
    if (count <= 0 || size <= 0)
        return;
    _tables = new uint16_t*[size_t(count)]();
    for (int i = 0; i < count; ++i) {
        _tables[i] = new uint16_t[size_t(size)];
        std::memcpy(_tables[i], tables[i], size_t(size) * sizeof(uint16_t));
    }
    _count = count;
    _size = size;
}

void TransferFunction::clear()
{
    for (int i = 0; i < _count; ++i)
        delete[] _tables[i];
    delete[] _tables;
    _tables = nullptr;
    _count = 0;
    _size = 0;
}

const uint16_t* TransferFunction::transferFunction(int i) const
{
    if (i < 0 || i >= _count || !_tables)
        return nullptr;
    return _tables[i];
}
