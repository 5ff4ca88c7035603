// The grid of the target being looked for by the chart detection: its columns and rows, one cell
// per patch, and the lattice found in the image (the vectors to the right and downwards between
// neighbouring patches, with their directions). One TargetDef lives for one detection, so nothing
// learnt from one image leaks into the detection of the next.
#pragma once

#include <cstddef>
#include <vector>

struct LineRegion;

class TargetDef
{
public:
    struct Cell
    {
        const LineRegion* region = nullptr;
        int value = 0;
        int column = -1;
        int row = -1;
        bool flag = true;
    };

    TargetDef() = default;
    TargetDef(int columns, int rows);
    ~TargetDef();

    // Sets the cell at (column, row); a negative value leaves the cell's value, a null region its
    // region. Cells outside the grid are ignored.
    void mSetPatch(int column, int row, const LineRegion* region, int value);

    int columns = -1;
    int rows = -1;
    std::vector<Cell> cells;

    // Lattice vectors (pixels) between neighbouring patch centres, and their directions in
    // degrees (-180..180, 0 = +x, 90 = down the image). They start at zero for every detection;
    // an image without a candidate for one of them keeps zero there.
    float rightVec[2] = {0.0f, 0.0f};
    float downVec[2] = {0.0f, 0.0f};
    float rightAngle = 0.0f;
    float downAngle = 0.0f;
};
