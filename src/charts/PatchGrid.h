// The one implementation of PatchGridIF: a value type without resources, copied whole.
#pragma once

#include "PatchGridIF.h"

class PatchIF;

class PatchGrid : public PatchGridIF
{
public:
    PatchGrid();
    ~PatchGrid() override;
    PatchGrid(const PatchGrid&) = default;
    PatchGrid& operator=(const PatchGrid&) = default;

    bool loadFromFile(const QString& path, const QString& fileName, int rotation, const QPixmap* pixmap) override;
    bool saveToFile(const QString& path, const QString& fileName, int rotation, bool append) const override;
    void setInitialPositions() override;
    void setOtherPositions(int index) override;
    void setTargetSize(int rows, int columns) override;
    void setCenterPoint() override;
    void setCorners(const QPoint& topLeft, const QPoint& topRight, const QPoint& bottomLeft,
                    const QPoint& bottomRight) override;
    const QPoint& pos(int index) const override;
    void setPos(int index, const QPoint& point) override;
    void setPosInside(int index, QPoint point) override;
    bool noneSelected() override;
    void setNoneSelected() override;
    bool selected(int index) override;
    void setSelected(int index) override;
    void setStateOne() override;
    void setStateTwo() override;
    bool stateOne() override;
    bool stateTwo() override;
    void setImageSize(const QSize& size) override;
    void clone(PatchGridIF* other) override;
    int rows() override;
    int columns() override;
    int width() override;
    int height() override;
    QPoint point(unsigned column, unsigned row) override;
    QPoint point(const QPoint& p, const QPoint& q, const QPoint& r, const QPoint& s, float u, float v,
                 int quadrant) override;
    void calcColorPoints(unsigned column, unsigned row, double fraction) override;
    void calcRawColorPoints(const QTransform& toBuffer) override;
    bool calcColor(unsigned column, unsigned row, TargetIF* target, const RawImageIF* image, bool c1Tif) override;
    bool calcShading(unsigned column, unsigned row, TargetIF* target, const RawImageIF* image) override;
    QPoint colorPoint(int index) override;

    static constexpr int kPoints = 9;
    // Restore files are a dozen short lines; a larger file is not one and is refused.
    static constexpr qint64 kMaxRestoreFileBytes = 65536;

private:
    enum Sample { Chart, CaptureOne, Shading };
    // Scans the buffer quadrilateral of image and writes means and deviation into patch (when
    // there is one) as kind says. False when no pixel was usable.
    bool sample(const RawImageIF& image, PatchIF* patch, Sample kind) const;
    // Midpoints and centre from the corners, whatever is pinned.
    void midpointsFromCorners();
    QPoint centreOfMidpoints() const;
    static bool valid(int index) { return index >= 0 && index < kPoints; }

    int _imageWidth = -1;
    int _imageHeight = -1;
    int _targetRows = 0;
    int _targetColumns = 0;
    QPoint _positions[kPoints];
    bool _selected[kPoints] = {false, false, false, false, false, false, false, false, false};
    QPoint _colorPoints[4];
    QPoint _rawColorPoints[4];
    int _stage = 0;
    int _step = 3;
};
