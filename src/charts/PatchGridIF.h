// The grid laid over a chart image to say where the patches of a target lie: nine control points
// (corners, edge midpoints, centre) in the coordinates of the image as the chart view shows it,
// the target's rows and columns, the sampling quadrilateral of each patch cell, and the mean and
// deviation of the pixels inside it, written into the target's patches. The control points are
// saved and restored per chart image in a small text file (the restore file).
//
// Control points are numbered clockwise from the top-left corner: 0 top-left, 1 top midpoint,
// 2 top-right, 3 right midpoint, 4 bottom-right, 5 bottom midpoint, 6 bottom-left, 7 left
// midpoint, 8 centre. Quadrilateral points: 0 near the cell's top-left node, 1 top-right,
// 2 bottom-right, 3 bottom-left.
//
// A pinned point stays where the user or setCorners put it when the others follow a moved
// corner. In stage one the grid stays the rectangle of its corners; in stage two every control
// point may be placed and the lattice bends through all nine.
#pragma once

#include <QPoint>
#include <QString>

class QPixmap;
class QSize;
class QTransform;
class RawImageIF;
class TargetIF;

class PatchGridIF
{
public:
    virtual ~PatchGridIF();

    // Restores the control points, pins and stage from a restore file, only when the file was
    // written for the same image file name, pixmap size and rotation (an empty name, a null
    // pixmap or a negative rotation accepts any). True when the file was taken.
    virtual bool loadFromFile(const QString& path, const QString& fileName, int rotation, const QPixmap* pixmap) = 0;
    // Writes the restore file (UTF-8). False when it cannot be written.
    virtual bool saveToFile(const QString& path, const QString& fileName, int rotation, bool append) const = 0;
    // The four corners on the image corners (width and height, not width - 1).
    virtual void setInitialPositions() = 0;
    // Updates the points that depend on the moved corner index; -1 recomputes midpoints and
    // centre from the corners.
    virtual void setOtherPositions(int index) = 0;
    virtual void setTargetSize(int rows, int columns) = 0;
    // The centre from the four midpoints, unless it is pinned.
    virtual void setCenterPoint() = 0;
    // Places and pins the four corners (stage one).
    virtual void setCorners(const QPoint& topLeft, const QPoint& topRight, const QPoint& bottomLeft,
                            const QPoint& bottomRight) = 0;
    virtual const QPoint& pos(int index) const = 0;
    virtual void setPos(int index, const QPoint& point) = 0;
    // Sets a control point clamped into 0..width() and 0..height().
    virtual void setPosInside(int index, QPoint point) = 0;
    virtual bool noneSelected() = 0;
    virtual void setNoneSelected() = 0;
    virtual bool selected(int index) = 0;
    virtual void setSelected(int index) = 0;
    // Stage one unpins the midpoints and the centre; the corners keep their pins.
    virtual void setStateOne() = 0;
    virtual void setStateTwo() = 0;
    virtual bool stateOne() = 0;
    virtual bool stateTwo() = 0;
    virtual void setImageSize(const QSize& size) = 0;
    // Copies image size, rows, columns, control points, pins and stage from another PatchGrid.
    virtual void clone(PatchGridIF* other) = 0;
    virtual int rows() = 0;
    virtual int columns() = 0;
    virtual int width() = 0;
    virtual int height() = 0;
    // Lattice node (column, row), 0 <= column <= columns(), 0 <= row <= rows(); corner 0 while
    // the grid has no rows or columns.
    virtual QPoint point(unsigned column, unsigned row) = 0;
    // Bilinear position (u, v) inside the quadrant spanned by p (top-left), q (top-right), r
    // (bottom-left) and s (bottom-right); quadrant is not used.
    virtual QPoint point(const QPoint& p, const QPoint& q, const QPoint& r, const QPoint& s, float u, float v,
                         int quadrant) = 0;
    // The sampling quadrilateral of cell (column, row): the cell shrunk about its centre to
    // fraction of its size (0.5 in the chart view), in grid and in buffer coordinates.
    virtual void calcColorPoints(unsigned column, unsigned row, double fraction) = 0;
    // Maps the quadrilateral from grid coordinates into the pixel buffer to be sampled.
    virtual void calcRawColorPoints(const QTransform& toBuffer) = 0;
    // Samples the buffer quadrilateral: means per channel and the mean of the channels'
    // deviations, on the 16-bit scale, into the chart-image (or, with c1Tif, the Capture One
    // TIFF) values of the patch at (column, row). False when no pixel of the image lies inside
    // (the patch then gets means and deviation 0).
    virtual bool calcColor(unsigned column, unsigned row, TargetIF* target, const RawImageIF* image, bool c1Tif) = 0;
    // The same for the white image, into the patch's shading values; without a white image the
    // shading values become 0 and the result is false.
    virtual bool calcShading(unsigned column, unsigned row, TargetIF* target, const RawImageIF* image) = 0;
    virtual QPoint colorPoint(int index) = 0;
};
