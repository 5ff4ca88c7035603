#include "TargetDef.h"

#include <cstddef>

TargetDef::TargetDef(int columns_, int rows_)
    : columns(columns_), rows(rows_)
{
    // Layouts come from chart definitions; a nonsensical size (real charts have at most a few
    // thousand patches) gets no cells rather than a huge or negative allocation.
    constexpr long long kMaxCells = 1LL << 20;
    if (columns > 0 && rows > 0 && static_cast<long long>(columns) * rows <= kMaxCells)
        cells.resize(static_cast<size_t>(columns) * static_cast<size_t>(rows));
}

TargetDef::~TargetDef() = default;

void TargetDef::mSetPatch(int column, int row, const LineRegion* region, int value)
{
    if (column < 0 || row < 0 || column >= columns || row >= rows)
        return;
    const size_t index = static_cast<size_t>(column) + static_cast<size_t>(columns) * static_cast<size_t>(row);
    if (index >= cells.size())
        return;
    Cell& cell = cells[index];
    cell.column = column;
    cell.row = row;
    if (value >= 0)
        cell.value = value;
    if (region)
        cell.region = region;
}
