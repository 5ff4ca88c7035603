/*
 * Lays nine control points over a chart image and derives from them lattice points, patch areas
 * and mean pixel values. Points 0 to 7 run clockwise from the top left, corners even and edge
 * midpoints odd, and 8 is the centre. Unpinned points follow a moved corner, and point()
 * interpolates within one of four quadrants. To measure, calcColorPoints comes first, then
 * calcRawColorPoints if the pixel buffer has other coordinates, then calcColor or calcShading; the
 * patch corners pass between them in members. The control points can also be saved and restored.
 */
#include "PatchGrid.h"
#include "vx_ChartsLog.h"

#include "PatchIF.h"
#include "TargetIF.h"

#include "imageload/RawImageIF.h"
#include "patchdata/WhitePatch.h"

#include <QFile>
#include <QPixmap>
#include <QRegularExpression>
#include <QSize>
#include <QTextStream>
#include <QTransform>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

PatchGridIF::~PatchGridIF() = default;

namespace {

// A real value to the nearest integer, halves upward (qRound's rule), kept inside the int range
// so that no point computed from far-off coordinates overflows.
int roundHalfUp(double d)
{
    // Sends 2.5 to 3 and -2.5 to -2. The range is tested before the cast, since converting a
    // double outside the int range is undefined. The negated comparison also catches NaN, which
    // becomes 0.
    const double r = std::floor(d + 0.5);
    if (!(r > double(INT_MIN))) return std::isnan(r) ? 0 : INT_MIN;
    return r < double(INT_MAX) ? int(r) : INT_MAX;
}

// Cut toward zero, kept inside the int range.
int truncate(double d)
{
    // With 0.5 added first, as point() does, this differs from roundHalfUp below zero: -1.2 + 0.5
    // = -0.7 is cut to 0, where roundHalfUp(-1.2) gives -1.
    if (std::isnan(d)) return 0;
    if (d <= double(INT_MIN)) return INT_MIN;
    if (d >= double(INT_MAX)) return INT_MAX;
    return int(d);
}

QPoint roundedMean(const QPoint& a, const QPoint& b)
{
    // The sum is formed in double so that two large coordinates cannot overflow int. 10 and 15
    // give 12.5 and so 13.
    return QPoint(roundHalfUp((double(a.x()) + b.x()) * 0.5), roundHalfUp((double(a.y()) + b.y()) * 0.5));
}

// Control points lie on a chart image shown on screen; coordinates beyond this are no positions.
constexpr long kMaxCoordinate = 1000000;

// Accumulators of a few channels live on the stack.
constexpr unsigned kStackChannels = 16;

} // namespace

PatchGrid::PatchGrid() = default;
PatchGrid::~PatchGrid() = default;

bool PatchGrid::saveToFile(const QString& path, const QString& fileName, int rotation, bool append) const
{
    QFile file(path);
    // Appending puts this grid behind what the file already holds. loadFromFile reads on through
    // such a file, and the last usable POSITION line of a point wins.
    if (!file.open(append ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // UTF-8 whatever the locale, so a name written under one locale reads back under another.
    QTextStream out(&file);
    out.setCodec("UTF-8");
    // A name, size or rotation that is not known is left out. A later load that asks for it then
    // fails, because its match flag never becomes true.
    if (!fileName.isEmpty()) out << "FILENAME\t" << fileName << "\n";
    if (_imageWidth > 0 && _imageHeight > 0) out << "IMAGESIZE\t" << _imageWidth << "\t" << _imageHeight << "\n";
    if (rotation >= 0) out << "ROTATIONANGLE\t" << rotation << "\n";
    for (int i = 0; i < kPoints; ++i)
        out << "POSITION\t" << i << "\t" << _positions[i].x() << "\t" << _positions[i].y() << "\t"
            << (_selected[i] ? 1 : 0) << "\n";
    out << "SELECTIONSTATUS\t" << (_stage == 1 ? "STAGETWO" : "STAGEONE") << "\n";
    // Flushing pushes the stream's text to the file before the status is read. The error is asked
    // again after close, which can itself fail.
    out.flush();
    const bool written = out.status() == QTextStream::Ok && file.error() == QFileDevice::NoError;
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

bool PatchGrid::loadFromFile(const QString& path, const QString& fileName, int rotation, const QPixmap* pixmap)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    if (file.size() > kMaxRestoreFileBytes) return false;
    QTextStream in(&file);
    in.setCodec("UTF-8");

    // A condition the caller leaves open (empty name, null pixmap, negative rotation) counts as
    // met from the start. Once met, a condition stays met, so a later line of the same key is not
    // compared again.
    bool nameMatches = fileName.isEmpty();
    bool sizeMatches = pixmap == nullptr;
    bool rotationMatches = rotation < 0;
    // The file is taken whole or not at all: nothing changes until every check has passed.
    QPoint positions[kPoints];
    bool pins[kPoints] = {};
    bool given[kPoints] = {};
    // Without a SELECTIONSTATUS line the grid keeps its present stage.
    int stage = _stage;
    const QRegularExpression separator(QStringLiteral("\\s"));

    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QStringList parts = line.split(separator);
        if (parts.size() < 2) continue;
        const QString& key = parts[0];
        // The text after the key is taken whole, not from the parts, so a file name with blanks
        // such as "my chart.tif" survives the split at white space.
        const QString rest = line.mid(key.size() + 1);
        if (key == QLatin1String("FILENAME")) {
            if (!nameMatches) nameMatches = fileName == rest;
            // Leaving the loop with the flag still false is what makes the load fail after it; the
            // same holds for size and rotation.
            if (!nameMatches) break;
        } else if (key == QLatin1String("IMAGESIZE")) {
            if (!sizeMatches) {
                bool okW = false, okH = false;
                const int w = parts.value(1).toInt(&okW);
                const int h = parts.value(2).toInt(&okH);
                sizeMatches = okW && okH && w > 0 && h > 0 && w == pixmap->width() && h == pixmap->height();
            }
            if (!sizeMatches) break;
        } else if (key == QLatin1String("ROTATIONANGLE")) {
            if (!rotationMatches) {
                bool ok = false;
                const int value = parts.value(1).toInt(&ok);
                if (ok) rotationMatches = value == rotation;
            }
            if (!rotationMatches) break;
        } else if (key == QLatin1String("POSITION")) {
            bool ok[4] = {};
            long v[4] = {};
            for (int k = 0; k < 4; ++k) v[k] = parts.value(k + 1).toLong(&ok[k]);
            // A line needs the key and four whole numbers. The index range protects the arrays
            // below, and the coordinate limit lets the values fit an int. An unusable line is
            // skipped and does not fail the load.
            const bool usable = parts.size() >= 5 && ok[0] && ok[1] && ok[2] && ok[3] && v[0] >= 0 && v[0] < kPoints &&
                                v[1] >= -kMaxCoordinate && v[1] <= kMaxCoordinate && v[2] >= -kMaxCoordinate &&
                                v[2] <= kMaxCoordinate;
            if (!usable) {
                qCDebug(vxCharts, "error in value for key '%s'", key.toLocal8Bit().constData());
                continue;
            }
            positions[v[0]] = QPoint(int(v[1]), int(v[2]));
            pins[v[0]] = v[3] != 0;
            given[v[0]] = true;
        } else if (key == QLatin1String("SELECTIONSTATUS")) {
            stage = rest == QLatin1String("STAGETWO") ? 1 : 0;
        }
    }
    file.close();
    if (!(nameMatches && sizeMatches && rotationMatches)) return false;
    for (int i = 0; i < kPoints; ++i) {
        // A point without a usable line keeps its present position and pin.
        if (!given[i]) continue;
        _positions[i] = positions[i];
        _selected[i] = pins[i];
    }
    _stage = stage;
    return true;
}

void PatchGrid::setInitialPositions()
{
    // Needs the image size to be set before. Only the corners are placed; the midpoints and the
    // centre stay where they were until setOtherPositions(-1) derives them.
    _positions[0] = QPoint(0, 0);
    _positions[2] = QPoint(_imageWidth, 0);
    _positions[4] = QPoint(_imageWidth, _imageHeight);
    _positions[6] = QPoint(0, _imageHeight);
}

void PatchGrid::midpointsFromCorners()
{
    // Overwrites the midpoints and the centre whether they are pinned or not. Code that must
    // respect pins goes through follow and setCenterPoint instead.
    _positions[1] = roundedMean(_positions[0], _positions[2]);
    _positions[3] = roundedMean(_positions[2], _positions[4]);
    _positions[5] = roundedMean(_positions[4], _positions[6]);
    _positions[7] = roundedMean(_positions[0], _positions[6]);
    // Last, because the centre is the mean of the four midpoints just set.
    _positions[8] = centreOfMidpoints();
}

QPoint PatchGrid::centreOfMidpoints() const
{
    // Taken from the midpoints and not the corners, so a midpoint moved by hand shifts the centre
    // too. Midpoints (50, 0), (100, 40), (50, 80) and (0, 40) give (50, 40).
    double x = 0.0, y = 0.0;
    for (int i : {1, 3, 5, 7}) {
        x += _positions[i].x();
        y += _positions[i].y();
    }
    return QPoint(roundHalfUp(x * 0.25), roundHalfUp(y * 0.25));
}

void PatchGrid::setOtherPositions(int index)
{
    // Call this after the moved point has been stored, as its new position is read from there. An
    // index of -1 names no corner and rebuilds the points between the corners in either stage.
    if (index == -1) {
        midpointsFromCorners();
        return;
    }
    QPoint* p = _positions;
    if (_stage == 0) {
        // The moved corner drags its neighbours so the grid stays a rectangle.
        switch (index) {
        // Corner 2 shares the top edge and takes the height, corner 6 shares the left edge and
        // takes the x. Moving corner 0 to (10, 20) puts corner 2 at y = 20 and corner 6 at x = 10.
        // A pinned neighbour stays put, and the shape may then stop being a rectangle.
        case 0:
            if (!_selected[2]) p[2].setY(p[0].y());
            if (!_selected[6]) p[6].setX(p[0].x());
            break;
        case 2:
            if (!_selected[0]) p[0].setY(p[2].y());
            if (!_selected[4]) p[4].setX(p[2].x());
            break;
        case 4:
            if (!_selected[2]) p[2].setX(p[4].x());
            if (!_selected[6]) p[6].setY(p[4].y());
            break;
        case 6:
            if (!_selected[4]) p[4].setY(p[6].y());
            if (!_selected[0]) p[0].setX(p[6].x());
            break;
        default: break;
        }
        // Runs for an index that is no corner as well, so in stage one a midpoint moved by hand is
        // put back between its corners.
        midpointsFromCorners();
        return;
    }
    // Stage two: only the two midpoints beside the moved corner follow.
    const auto follow = [&](int midpoint, int a, int b) {
        if (!_selected[midpoint]) p[midpoint] = roundedMean(p[a], p[b]);
    };
    switch (index) {
    case 0:
        follow(1, 0, 2);
        follow(7, 0, 6);
        break;
    case 2:
        follow(1, 0, 2);
        follow(3, 2, 4);
        break;
    case 4:
        follow(3, 2, 4);
        follow(5, 4, 6);
        break;
    case 6:
        follow(5, 4, 6);
        follow(7, 0, 6);
        break;
    default: break;
    }
    // A moved midpoint matches no case above, and then only the centre follows. A centre placed by
    // hand must be pinned, or it is computed anew here.
    setCenterPoint();
}

void PatchGrid::setTargetSize(int rows, int columns)
{
    _targetRows = rows;
    _targetColumns = columns;
}

void PatchGrid::setCenterPoint()
{
    if (!_selected[8]) _positions[8] = centreOfMidpoints();
}

void PatchGrid::setCorners(const QPoint& topLeft, const QPoint& topRight, const QPoint& bottomLeft,
                           const QPoint& bottomRight)
{
    // Clears the pins of the midpoints and the centre, which are derived again below. The corners
    // are then pinned, so dragging one later does not shift the others. Indices run clockwise
    // while the parameters name the bottom left first: bottomRight is 4 and bottomLeft is 6.
    setStateOne();
    _positions[0] = topLeft;
    _positions[2] = topRight;
    _positions[4] = bottomRight;
    _positions[6] = bottomLeft;
    for (int i : {0, 2, 4, 6}) _selected[i] = true;
    setOtherPositions(-1);
}

const QPoint& PatchGrid::pos(int index) const
{
    // A wrong index is answered with a static point, since the returned reference has to outlive
    // the call.
    static const QPoint none;
    return valid(index) ? _positions[index] : none;
}

void PatchGrid::setPos(int index, const QPoint& point)
{
    if (valid(index)) _positions[index] = point;
}

void PatchGrid::setPosInside(int index, QPoint point)
{
    // Both ends are allowed: at a width of 100, x may be 100, as for the right corners in
    // setInitialPositions. A negative image size counts as 0.
    point.setX(std::min(std::max(point.x(), 0), std::max(_imageWidth, 0)));
    point.setY(std::min(std::max(point.y(), 0), std::max(_imageHeight, 0)));
    setPos(index, point);
}

bool PatchGrid::noneSelected()
{
    return std::none_of(std::begin(_selected), std::end(_selected), [](bool s) { return s; });
}

void PatchGrid::setNoneSelected() { std::fill(std::begin(_selected), std::end(_selected), false); }
bool PatchGrid::selected(int index) { return valid(index) && _selected[index]; }

void PatchGrid::setSelected(int index)
{
    if (valid(index)) _selected[index] = true;
}

void PatchGrid::setStateOne()
{
    // The pins of the corners survive the return to stage one; only those of the midpoints and the
    // centre are cleared.
    _stage = 0;
    for (int i : {1, 3, 5, 7, 8}) _selected[i] = false;
}

void PatchGrid::setStateTwo() { _stage = 1; }
bool PatchGrid::stateOne() { return _stage == 0; }
bool PatchGrid::stateTwo() { return _stage == 1; }

void PatchGrid::setImageSize(const QSize& size)
{
    _imageWidth = size.width();
    _imageHeight = size.height();
}

void PatchGrid::clone(PatchGridIF* other)
{
    // A null pointer or another implementation of the interface leaves this grid unchanged. The
    // patch corners are not copied, so calcColorPoints has to run on this grid before it samples.
    const PatchGrid* grid = dynamic_cast<const PatchGrid*>(other);
    if (!grid || grid == this) return;
    _imageWidth = grid->_imageWidth;
    _imageHeight = grid->_imageHeight;
    _targetRows = grid->_targetRows;
    _targetColumns = grid->_targetColumns;
    std::copy(std::begin(grid->_positions), std::end(grid->_positions), std::begin(_positions));
    std::copy(std::begin(grid->_selected), std::end(grid->_selected), std::begin(_selected));
    _stage = grid->_stage;
}

int PatchGrid::rows() { return _targetRows; }
int PatchGrid::columns() { return _targetColumns; }
int PatchGrid::width() { return _imageWidth; }
int PatchGrid::height() { return _imageHeight; }

QPoint PatchGrid::point(unsigned column, unsigned row)
{
    // Without rows or columns there is no lattice to divide.
    if (_targetRows <= 0 || _targetColumns <= 0) return _positions[0];
    // The halves are real numbers, as an odd count has its middle inside a column. With 5 columns
    // the middle is 2.5, and column 3 lies 0.5 into the right half. A column equal to the count
    // gives the far edge, which calcColorPoints needs for the last patch.
    const double hc = _targetColumns * 0.5, hr = _targetRows * 0.5;
    const QPoint* p = _positions;
    // Each quadrant is passed as top left, top right, bottom left, bottom right, with column and
    // row measured from its own top left. A position exactly on a middle line belongs to the right
    // or lower quadrant, where its offset is 0.
    if (column < hc && row < hr) return point(p[0], p[1], p[7], p[8], float(column), float(row), 0);
    if (column < hc) return point(p[7], p[8], p[6], p[5], float(column), float(row - hr), 2);
    if (row < hr) return point(p[1], p[2], p[8], p[3], float(column - hc), float(row), 1);
    return point(p[8], p[3], p[5], p[4], float(column - hc), float(row - hr), 3);
}

QPoint PatchGrid::point(const QPoint& p, const QPoint& q, const QPoint& r, const QPoint& s, float u, float v, int)
{
    if (_targetRows <= 0 || _targetColumns <= 0) return p;
    // x is interpolated along the top and bottom edges and then between them by v; y along the
    // left and right edges and then by u. For 4 columns and 3 rows, HC is 2 and HR 1.5. In a
    // quadrant from (0, 0) to (100, 60), u = 1 and v = 1 give x = 100 / 2 = 50 and y = 60 / 1.5 =
    // 40.
    const float HC = float(_targetColumns * 0.5), HR = float(_targetRows * 0.5);
    // Single-precision sums, the + 0.5 in double: the rounding of the lattice the chart view
    // draws and the restore files were written with.
    const float top = float(p.x()) + float(double(q.x()) - p.x()) / HC * u;
    const float bottom = float(r.x()) + float(double(s.x()) - r.x()) / HC * u;
    // The edge values become whole pixels before the second interpolation. Rounding only once at
    // the end can land on a neighbouring pixel.
    const int xt = truncate(double(top) + 0.5);
    const int xb = truncate(double(bottom) + 0.5);
    const int X = truncate(double((float(xt) * (HR - v) + float(xb) * v) / HR) + 0.5);
    const float left = float(p.y()) + float(double(r.y()) - p.y()) / HR * v;
    const float right = float(q.y()) + float(double(s.y()) - q.y()) / HR * v;
    const int yl = truncate(double(left) + 0.5);
    const int yr = truncate(double(right) + 0.5);
    const int Y = truncate(double((float(yl) * (HC - u) + float(yr) * u) / HC) + 0.5);
    return QPoint(X, Y);
}

void PatchGrid::calcColorPoints(unsigned column, unsigned row, double fraction)
{
    // A and D are opposite corners, as are B and C. Each moves towards the middle by 1 - fraction
    // of its half diagonal. For a cell from (0, 0) to (100, 60) and a fraction of 0.5, the half
    // diagonal (50, 30) shrinks to (25, 15), so A goes to (25, 15) and D to (75, 45). A fraction
    // of 1 keeps the whole cell.
    const QPoint A = point(column, row), B = point(column + 1, row);
    const QPoint C = point(column, row + 1), D = point(column + 1, row + 1);
    const double d1x = roundHalfUp((double(D.x()) - A.x()) * 0.5), d1y = roundHalfUp((double(D.y()) - A.y()) * 0.5);
    const double d2x = roundHalfUp((double(C.x()) - B.x()) * 0.5), d2y = roundHalfUp((double(C.y()) - B.y()) * 0.5);
    const double s = 1.0 - fraction;
    const double e1x = roundHalfUp(d1x * s), e1y = roundHalfUp(d1y * s);
    const double e2x = roundHalfUp(d2x * s), e2y = roundHalfUp(d2y * s);
    // Stored in the order A, B, D, C, around the outline, because sample joins each point with the
    // next to get the edges.
    _colorPoints[0] = QPoint(roundHalfUp(A.x() + e1x), roundHalfUp(A.y() + e1y));
    _colorPoints[1] = QPoint(roundHalfUp(B.x() + e2x), roundHalfUp(B.y() + e2y));
    _colorPoints[2] = QPoint(roundHalfUp(D.x() - e1x), roundHalfUp(D.y() - e1y));
    _colorPoints[3] = QPoint(roundHalfUp(C.x() - e2x), roundHalfUp(C.y() - e2y));
    // The raw corners start out equal to the image ones, so an untransformed buffer needs no
    // further step. This copy also undoes an earlier calcRawColorPoints, which therefore has to
    // follow each call.
    std::copy(std::begin(_colorPoints), std::end(_colorPoints), std::begin(_rawColorPoints));
}

void PatchGrid::calcRawColorPoints(const QTransform& toBuffer)
{
    // Reads the image corners and not its own last result, so repeated calls do not pile up the
    // transform.
    for (int i = 0; i < 4; ++i) {
        // Mapped in real numbers and rounded here, so a point far outside stays a far point.
        const QPointF mapped = toBuffer.map(QPointF(_colorPoints[i]));
        _rawColorPoints[i] = QPoint(roundHalfUp(mapped.x()), roundHalfUp(mapped.y()));
    }
}

bool PatchGrid::sample(const RawImageIF& image, PatchIF* patch, Sample kind) const
{
    const int type = image.type();
    // An image of another type counts as having no channels: no pixel is read and the result is
    // false.
    const unsigned channels = type >= 1 && type <= 3 ? image.channels() : 0;
    double stackSums[2 * kStackChannels];
    std::vector<double> heapSums;
    double* sums = stackSums;
    if (channels > kStackChannels) {
        heapSums.resize(2 * size_t(channels));
        sums = heapSums.data();
    }
    // One buffer serves both: the first half holds the sums, the second the sums of squares.
    double* sumSq = sums + channels;
    std::fill(sums, sums + 2 * channels, 0.0);
    // Per channel, the pixels at the raw white level: a patch is clipped where its pixels reach
    // it, not where its mean comes near it. The level is the shot's own, where its decode put it,
    // on the 16-bit scale the samples are summed on; a pixel counts from half a step below it.
    std::vector<long long> atWhite(kind == Chart ? channels : 0, 0);
    // Both vectors are empty unless a chart is sampled, so they may be indexed only behind the
    // kind == Chart test.
    std::vector<double> atWhiteFrom(atWhite.size());
    for (unsigned c = 0; c < atWhiteFrom.size(); ++c)
        atWhiteFrom[c] = image.whiteLevel(c) * toSixteenBitScale(type) - kAtRawWhiteLevelOffset;
    long long count = 0;

    const long long width = image.width(), height = image.height();
    const QPoint* q = _rawColorPoints;
    long long ymin = q[0].y(), ymax = q[0].y();
    for (int i = 1; i < 4; ++i) {
        ymin = std::min<long long>(ymin, q[i].y());
        ymax = std::max<long long>(ymax, q[i].y());
    }
    // Rows ymin .. ymax - 1, of them only 1 .. height - 1 hold usable pixels (row 0 and
    // column 0 are never sampled).
    const long long yFirst = std::max(ymin, 1LL), yLast = std::min(ymax - 1, height - 1);
    for (long long y = yFirst; channels > 0 && y <= yLast; ++y) {
        // Starting the wrong way round leaves xmin above xmax on a row that meets no edge, and the
        // pixel loop then does not run.
        long long xmin = 9999999, xmax = -9999999;
        for (int i = 0; i < 4; ++i) {
            const QPoint& a = q[i];
            const QPoint& b = q[(i + 1) % 4];
            // A level edge would divide by zero below. It adds its two ends, and only on its own
            // row.
            if (a.y() == b.y()) {
                if (y == b.y()) {
                    xmin = std::min<long long>({xmin, a.x(), b.x()});
                    xmax = std::max<long long>({xmax, a.x(), b.x()});
                }
                continue;
            }
            // t is the row's place along the edge, 0 at a and 1 at b; outside that range the edge
            // does not meet the row. For an edge from (10, 20) to (30, 60), row 30 gives t = 0.25
            // and x = 15.
            const double t = double(y - a.y()) / (double(b.y()) - a.y());
            if (t < 0.0 || t > 1.0) continue;
            const long long x = a.x() + (long long)std::floor((double(b.x()) - a.x()) * t + 0.5);
            // Only the outermost crossings are kept, so a row is sampled from the first to the
            // last edge even where the outline is dented.
            xmin = std::min(xmin, x);
            xmax = std::max(xmax, x);
        }
        // Every third pixel from xmin on; the first usable one is the first at x >= 1.
        long long x = xmin;
        // Moves on by whole steps, which keeps the raster that starts at xmin. With a step of 3
        // and xmin = -4, (1 + 4 + 2) / 3 = 2 steps lead to x = 2.
        if (x < 1) x += (1 - x + _step - 1) / _step * _step;
        const long long xLast = std::min(xmax, width - 1);
        for (; x <= xLast; x += _step) {
            const uint32_t px = uint32_t(x), py = uint32_t(y);
            for (unsigned c = 0; c < channels; ++c) {
                double v;
                // The three sample types are brought to one 16-bit scale, so their means compare:
                // 255 x 257 = 65535, and a float of 1.0 gives 65535 as well.
                if (type == 1)
                    v = image.at8(px, py, c) * 257.0;
                else if (type == 2)
                    v = image.at(px, py, c);
                else
                    v = double(image.atFP(px, py, c)) * 65535.0; // float samples are 0..1
                sums[c] += v;
                sumSq[c] += v * v;
                if (kind == Chart && v >= atWhiteFrom[c]) ++atWhite[c];
            }
            ++count;
        }
    }

    if (patch) {
        // Comes before the values, since the patch drops channels beyond its count. A shading pass
        // leaves the count alone, as changing it could hide or clear chart values already stored.
        if (kind != Shading) patch->setNumInputChannels(channels);
        double deviations = 0.0;
        for (unsigned c = 0; c < channels; ++c) {
            // No usable pixel writes 0, never the NaN of 0 / 0.
            const double mean = count > 0 ? sums[c] / double(count) : 0.0;
            // Mean of the squares less the square of the mean: samples 2 and 4 give 10 - 9 = 1.
            // Rounding can push an even area slightly below zero, so the root is taken only of a
            // positive value.
            const double variance = count > 0 ? sumSq[c] / double(count) - mean * mean : 0.0;
            const double sd = variance > 0.0 ? std::sqrt(variance) : 0.0;
            deviations += sd;
            if (kind == Chart) {
                patch->setSampledColor(int(c), mean);
                // A share from 0 to 1: 3 pixels at white among 12 give 0.25.
                patch->setSampledClipped(int(c), count > 0 ? double(atWhite[c]) / double(count) : 0.0);
            } else if (kind == CaptureOne) {
                patch->setSampledC1Tif(int(c), mean);
            } else {
                patch->setSampledShading(int(c), mean);
            }
        }
        // The patch gets one figure, the plain mean of the channels' deviations: 1, 2 and 3 give
        // 2.
        const double deviation = channels > 0 ? deviations / channels : 0.0;
        if (kind == Chart)
            patch->setStddev(deviation);
        else if (kind == CaptureOne)
            patch->setStddevC1Tif(deviation);
        else
            patch->setStddevShading(deviation);
    }
    // False means that no usable pixel was hit; a given patch has then been written with zeros.
    return count > 0;
}

bool PatchGrid::calcColor(unsigned column, unsigned row, TargetIF* target, const RawImageIF* image, bool c1Tif)
{
    if (!image) return false;
    // Without a target or patch the area is still sampled, and the result tells whether it holds
    // usable pixels.
    PatchIF* patch = target ? target->patch(column, row) : nullptr;
    return sample(*image, patch, c1Tif ? CaptureOne : Chart);
}

bool PatchGrid::calcShading(unsigned column, unsigned row, TargetIF* target, const RawImageIF* image)
{
    PatchIF* patch = target ? target->patch(column, row) : nullptr;
    // Without a shading image the patch's shading values are set to 0, so those of an earlier pass
    // do not linger. calcColor, by contrast, leaves the patch untouched when it gets no image.
    if (!image || image->type() == 0) {
        if (patch) {
            for (unsigned c = 0; c < patch->numInputChannels(); ++c) patch->setSampledShading(int(c), 0.0);
            patch->setStddevShading(0.0);
        }
        return false;
    }
    return sample(*image, patch, Shading);
}

// Answers the corner in image coordinates, not the transformed one that sample reads; the index
// follows the outline, so 2 is the bottom right.
QPoint PatchGrid::colorPoint(int index) { return index >= 0 && index < 4 ? _colorPoints[index] : QPoint(); }
