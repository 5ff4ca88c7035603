// The overlay's preparation and painting: the grid's outline, control points and cell lines, and
// every patch filled with its display or class colour, recorded on the GUI thread into a picture
// that the paint replays. The same preparation signals the statistics of the evaluated patches
// and writes the diagnostic table (a debug message of "vx.chartview") once per new result.

#include "vx_ImagePatchGridWidget.h"
#include "vx_ChartviewLog.h"

#include "PatchGrid.h"
#include "PatchIF.h"
#include "Target.h"
#include "qmrk_ColorImageIF.h"
#include "vx_JobIF.h"
#include "vx_PatchEvaluation.h"

#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>

namespace {

using ColorImage = std::unique_ptr<qmrk_ColorImageIF>;

// Handle colour while m_gridPlaced holds; drawSelectionPoint switches to the next constant when it
// does not.
const QColor kPointColor(53, 219, 144);
// The points of a grid the detection could not place.
const QColor kUnplacedPointColor(255, 140, 0);

bool isCorner(int point)
{
    // Outline points run 0 to 7 around the grid with the corners on the even numbers, and point 8
    // is the centre. A negative number, meaning no selected point, gives false, so callers need no
    // separate test.
    return point == 0 || point == 2 || point == 4 || point == 6;
}

QColor opaque(double r, double g, double b)
{
    // Components are fractions of full scale. A colour match can leave that range, so the result
    // is clamped after rounding: 1.2 gives 306 and becomes 255, and -0.1 becomes 0. QColor would
    // treat components outside 0..255 as invalid.
    auto c = [](double v) { return int(std::clamp<long long>(vx_roundHalfUp(v * 255.0), 0, 255)); };
    return QColor(c(r), c(g), c(b));
}

// The colour of a lightness ("LC") or black ("BK") control patch by its largest deviation from
// the mean of its kind, in percent of full scale.
QColor controlColor(double deviation, const double bounds[3])
{
    // The bounds must ascend and each belongs to the better class. With 1, 3 and 5, a deviation of
    // 3.0 is still yellow, 3.1 is orange and 5.1 is red.
    if (deviation <= bounds[0])
        return QColor(0, 255, 0);
    if (deviation <= bounds[1])
        return QColor(255, 255, 0);
    if (deviation <= bounds[2])
        return QColor(255, 100, 0);
    return QColor(255, 0, 0);
}

const char* formulaName(int formula)
{
    // The order must match the integer values of the evaluator's formula; a value outside the
    // table is answered with "unknown" instead of an access past its end.
    static const char* const names[] = {"dE1976", "dE1994", "dE2000", "dE2000L"};
    return formula >= 0 && formula < 4 ? names[formula] : "unknown";
}

// printf into a growing byte array.
template <typename... Args>
void appendf(QByteArray& out, const char* format, Args... args)
{
    // One call adds at most 255 characters. snprintf returns the length the full text would have
    // had, so the length is capped before appending, or a longer text would read past the buffer.
    // A failed or empty format adds nothing.
    char buffer[256];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    if (n > 0)
        out.append(buffer, std::min<int>(n, int(sizeof buffer) - 1));
}

} // namespace

// --- preparation ---

void vx_ImagePatchGridWidget::preparePaint()
{
    // The order here matters: the grid's points are settled, then the patches are measured, then
    // the base prepares the image, and only then is the overlay recorded from the results. On
    // another thread nothing is touched.
    if (!onGuiThread("preparePaint"))
        return;
    PatchGrid* grid = m_job ? m_job->patchGrid() : nullptr;
    Target* target = m_job ? m_job->target() : nullptr;
    // Without a grid or target the base is still prepared and recordOverlay still runs, which
    // replaces an earlier overlay with an empty one.
    if (grid && target) {
        grid->setTargetSize(target->rows(), target->columns());
        // At startup a grid with no selection gets its initial positions. While stateOne() holds,
        // just the corners are offered as handles, so the remaining points and the centre are
        // derived from the selected one.
        if (m_startupMode) {
            if (grid->noneSelected())
                grid->setInitialPositions();
            if (grid->stateOne()) {
                grid->setOtherPositions(m_selectedPoint);
                grid->setCenterPoint();
            }
        }
        // Sampling comes before recording because paintPatches reads the sampled colours and
        // deviations from the patches.
        if (m_measurementEnabled)
            measurePatchGrid(false);
        // A selected corner takes its dependent points along outside startup as well. The centre
        // follows under stateOne() alone; otherwise it is left where it is.
        if (isCorner(m_selectedPoint)) {
            grid->setOtherPositions(m_selectedPoint);
            if (grid->stateOne())
                grid->setCenterPoint();
        }
        if (m_selectedPoint >= 0)
            grid->setSelected(m_selectedPoint);
    }
    // A quick profile adopted just now is rendered by the base's preparation.
    vx_ImageWidget::preparePaint();
    recordOverlay();
}

void vx_ImagePatchGridWidget::recordOverlay()
{
    // The picture is built in a local object, so the painting side sees either the previous
    // overlay or the finished one, never a partial recording.
    QPicture picture;
    PatchGrid* grid = m_job ? m_job->patchGrid() : nullptr;
    if (grid && m_job->target()) {
        // The painter lives in this block so that its destructor ends the recording before the
        // picture is copied to the member below.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        // A grid not placed is dashed, and its patches carry no marks: they measure nothing.
        const QPen thin(QBrush(Qt::white), 1, m_gridPlaced ? Qt::SolidLine : Qt::DashLine);
        QPen thick(Qt::white);
        thick.setWidth(2);
        painter.setPen(thin);
        // Lines invert the image under them.
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        // The remainder closes the outline from point 7 back to point 0; the centre, point 8, is
        // not part of it.
        for (int i = 0; i < 8; ++i)
            painter.drawLine(visiblePos(grid->pos(i)), visiblePos(grid->pos((i + 1) % 8)));
        // Under stateOne() the four corners get handles, under stateTwo() all points do.
        // drawSelectionPoint leaves its own black pen behind, so the thin pen is set again after
        // each handle, ready for the cell lines.
        if (m_gridMovable)
            for (int j = 0; j < PatchGrid::kPoints; ++j)
                if ((grid->stateOne() && isCorner(j)) || grid->stateTwo()) {
                    drawSelectionPoint(&painter, grid->pos(j).x(), grid->pos(j).y());
                    painter.setPen(thin);
                }
        paintLines(&painter);
        if (m_gridPlaced)
            paintPatches(&painter, thin, thick);
    }
    // paintContent reads the member under the same mutex. The lock covers just the assignment, not
    // the recording.
    QMutexLocker lock(&m_pixmapMutex);
    m_overlayPicture = picture;
}

void vx_ImagePatchGridWidget::paintContent(QPainter* painter, bool startup)
{
    painter->setRenderHint(QPainter::Antialiasing);
    // The base paints the image first, because the overlay's Difference lines need it beneath them
    // to invert.
    vx_ImageWidget::paintContent(painter, startup);
    QPicture overlay;
    {
        // The picture is implicitly shared, so this copy is cheap, and replaying it after the lock
        // is released does not hold up the GUI thread in recordOverlay.
        QMutexLocker lock(&m_pixmapMutex);
        overlay = m_overlayPicture;
    }
    if (overlay.size() > 0)
        painter->drawPicture(0, 0, overlay);
}

// --- grid ---

void vx_ImagePatchGridWidget::drawSelectionPoint(QPainter* painter, int x, int y)
{
    // Takes grid coordinates and maps them to the item, while the radii of 8 and 1 are item pixels
    // and so keep their size at any zoom. SourceOver gives the handle its true colour instead of
    // an inverted one. On return the mode is Difference again and the brush is empty, which the
    // line drawing relies on.
    const QPointF centre(visibleX(x), visibleY(y));
    const QColor colour = m_gridPlaced ? kPointColor : kUnplacedPointColor;
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setPen(QPen(QBrush(colour), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(colour);
    painter->drawEllipse(centre, 8.0, 8.0);
    painter->setPen(QPen(QBrush(Qt::black), 2));
    painter->setBrush(Qt::black);
    painter->drawEllipse(centre, 1.0, 1.0);
    painter->setBrush(Qt::NoBrush);
    painter->setCompositionMode(QPainter::CompositionMode_Difference);
}

QVector<QLine> vx_ImagePatchGridWidget::quarterLines(const QPoint& tl, const QPoint& tr, const QPoint& bl,
                                                     const QPoint& br, int quarter, int rows, int columns)
{
    QVector<QLine> lines;
    // Integer products divided with truncation toward zero, as the cells are laid out.
    auto at = [](const QPoint& a, const QPoint& b, int i, int n) {
        // The product is formed before the division, since i / n alone would be 0 for every i
        // below n.
        return QPoint(a.x() + (b.x() - a.x()) * i / n, a.y() + (b.y() - a.y()) * i / n);
    };
    // A quarter spans half the columns, so one cell is a step of 2 out of columns. With 6 columns
    // the left quarters draw at 2/6 and 4/6 and the right ones at 0, 2/6 and 4/6, where 0 is the
    // centre line. With 5 the left draws at 2/5 and 4/5 and the right at 1/5 and 3/5, as the
    // middle column straddles the centre. Starting the left quarters at 2 leaves the outer edge to
    // the outline.
    if (columns > 0)
        for (int i = (quarter == 2 || quarter == 3) ? columns % 2 : 2; i < columns; i += 2)
            lines.append(QLine(at(tl, tr, i, columns), at(bl, br, i, columns)));
    // Rows follow the same scheme, with the lower quarters 3 and 4 owning the horizontal centre
    // line when the number of rows is even.
    if (rows > 0)
        for (int i = (quarter == 3 || quarter == 4) ? rows % 2 : 2; i < rows; i += 2)
            lines.append(QLine(at(tl, bl, i, rows), at(tr, br, i, rows)));
    return lines;
}

void vx_ImagePatchGridWidget::paintLines(QPainter* painter)
{
    PatchGrid* grid = m_job ? m_job->patchGrid() : nullptr;
    if (!grid)
        return;
    // Quarters 1..4 (top-left, top-right, bottom-right, bottom-left) by their corner points.
    static const int corners[4][4] = {{0, 1, 7, 8}, {1, 2, 8, 3}, {8, 3, 5, 4}, {7, 8, 6, 5}};
    // Each table row is in the order top-left, top-right, bottom-left, bottom-right, and point 8
    // occurs in all four. The number passed on starts at 1, since quarterLines decides by it who
    // draws the centre lines.
    for (int q = 0; q < 4; ++q)
        paintLines(painter, grid->pos(corners[q][0]), grid->pos(corners[q][1]), grid->pos(corners[q][2]),
                   grid->pos(corners[q][3]), q + 1);
}

void vx_ImagePatchGridWidget::paintLines(QPainter* painter, const QPoint& topLeft, const QPoint& topRight,
                                         const QPoint& bottomLeft, const QPoint& bottomRight, int quarter)
{
    Target* target = m_job ? m_job->target() : nullptr;
    if (!target)
        return;
    for (const QLine& l : quarterLines(topLeft, topRight, bottomLeft, bottomRight, quarter, target->rows(),
                                       target->columns()))
        painter->drawLine(QPointF(visibleX(l.x1()), visibleY(l.y1())), QPointF(visibleX(l.x2()), visibleY(l.y2())));
}

// --- patches ---

QColor vx_ImagePatchGridWidget::patchFillColor(const QColor& display, double deltaE, double deltaL, double deltaC,
                                               bool greyBalance, const vx_QAThresholds& thresholds) const
{
    // The tenth-rounded value serves just the display limit; the class colour is chosen from the
    // unrounded differences. A negative deltaE stands for no difference and keeps the display
    // colour, while a negative limit lets every difference through.
    const double e = vx_roundToTenth(deltaE);
    if (deltaE < 0.0 || !m_deltaColorsEnabled
        || !(m_deltaColorsLimitForShow < 0.0 || vx_withinLimit(e, m_deltaColorsLimitForShow)))
        return display;
    const QColor c = vx_toleranceColor(greyBalance, deltaE, deltaL, deltaC, thresholds);
    // The class is read back from the colour itself: red below 100 counts as green, otherwise a
    // green part of 0 counts as red, and the rest is yellow. A change to the colours of
    // vx_toleranceColor has to keep these tests valid, or the three switches act on the wrong
    // class.
    const bool green = c.red() < 100, red = c.green() == 0;
    const bool shown = green ? m_greenDeltaColors : red ? m_redDeltaColors : m_yellowDeltaColors;
    return shown ? c : display;
}

void vx_ImagePatchGridWidget::paintPatches(QPainter* painter, const QPen& thin, const QPen& thick)
{
    PatchGrid* grid = m_job ? m_job->patchGrid() : nullptr;
    Target* target = m_job ? m_job->target() : nullptr;
    if (!grid || !target)
        return;
    // Built with the same arguments as the evaluator in updateStatistics, so that the overlay and
    // the report judge a patch alike.
    const vx_PatchEvaluator evaluator(m_job, m_imageProfile, colorMatchToLab(), imageRGBFactorPtr(), m_shadingLevel,
                                      m_shadingChannel);
    const bool metamorfoze = vx_isMetamorfozeMode(m_job);
    const vx_QAThresholds thresholds = vx_QAThresholds::fromSettings();
    // A shot clipped past measuring gives no differences (updateStatistics).
    const bool haveLab = colorMatchToLab() != nullptr && !m_reportRecord.overexposed;
    // The full match takes precedence over the quick one; if both are null, the job's own
    // conversion supplies the colours below.
    const qmrk_ColorMatchIF* display = m_colorMatchToMonitor ? m_colorMatchToMonitor : m_quickColorMatchToMonitor;
    auto channelOf = [](const PatchIF& p, int j) { return p.numInputChannels() == 1 ? 0 : j; };

    // The means the "LC" and "BK" markers compare against.
    double means[2][3] = {{0, 0, 0}, {0, 0, 0}};
    int counts[2] = {0, 0};
    for (int row = 0; row < target->rows(); ++row)
        for (int column = 0; column < target->columns(); ++column) {
            const PatchIF* p = target->patch(unsigned(column), unsigned(row));
            const int kind = !p ? -1 : p->type() == PatchIF::PatchLightnessControl ? 0
                                     : p->type() == PatchIF::PatchBlack           ? 1
                                                                                  : -1;
            if (kind < 0)
                continue;
            // Dividing by the shading ratio takes uneven light out of the samples, so that it does
            // not count as a deviation between patches of one kind.
            for (int j = 0; j < 3; ++j)
                means[kind][j] += p->sampledColor(channelOf(*p, j)) / evaluator.shadingRatio(*p);
            ++counts[kind];
        }
    // The count is tested in the loop condition to avoid a division by zero. A kind without
    // patches keeps a mean of 0, which no marker then reads.
    for (int kind = 0; kind < 2; ++kind)
        for (int j = 0; j < 3 && counts[kind] > 0; ++j)
            means[kind][j] /= counts[kind];
    static const double lcBounds[3] = {1.0, 3.0, 5.0}, bkBounds[3] = {0.1, 0.3, 1.5};

    const QTransform toRaw = transformRaw(false).inverted();
    // The minimum starts at the largest double so that the first measured patch replaces it; with
    // no such patch it is exchanged for 0 before it is reported.
    double minimum = std::numeric_limits<double>::max(), sum = 0.0, maximum = 0.0;
    int count = 0;
    QByteArray table;
    bool tablePassed = true;
    vx_MetamorfozeLimits limits;
    if (haveLab) {
        // Each device channel beyond three takes seven characters in a row, a space and a six-wide
        // number, so the heading and rule are widened to match: a four-channel device adds seven.
        const QByteArray extra(7 * std::max(0, evaluator.deviceChannels() - 3), ' ');
        const QByteArray extraRule(7 * std::max(0, evaluator.deviceChannels() - 3), '-');
        appendf(table, "ID    CTL       measured RGB    %s      matched to Lab         reference Lab       deltaE\n",
                extra.constData());
        appendf(table, "---   ---   --------------------%s   --------------------   --------------------   ------\n",
                extraRule.constData());
    }

    for (int row = 0; row < target->rows(); ++row)
        for (int column = 0; column < target->columns(); ++column) {
            const PatchIF* patch = target->patch(unsigned(column), unsigned(row));
            if (!patch)
                continue;
            const unsigned c0 = unsigned(column), r0 = unsigned(row);
            // An ignored patch is crossed by one diagonal of its cell and takes no part in fills,
            // statistics or table. The pen goes back to thin because the loop continues here.
            if (patch->type() == PatchIF::PatchIgnored) {
                painter->setPen(thick);
                painter->drawLine(visiblePos(grid->point(c0, r0)), visiblePos(grid->point(c0 + 1, r0 + 1)));
                painter->setPen(thin);
                continue;
            }
            painter->setPen(thick);
            // The grid holds the corners of one patch at a time, and colorPoint below reads them,
            // so they must be computed anew for each patch before its shape is built.
            grid->calcColorPoints(c0, r0, 0.5);
            grid->calcRawColorPoints(toRaw);
            double sampled[3];
            for (int j = 0; j < 3; ++j)
                sampled[j] = patch->sampledColor(channelOf(*patch, j));
            // The reference is set ahead of evaluation so that a patch not yet sampled still has
            // one for the triangle; the other fields keep their defaults.
            vx_PatchEvaluator::Result r;
            r.referenceLab = evaluator.referenceLab(*patch);
            QColor fill;
            // Three exact zeros mean the patch has not been sampled, the same test
            // updateStatistics makes. It is then filled with its nominal device colour, stored on
            // a 0..255 scale.
            if (sampled[0] == 0.0 && sampled[1] == 0.0 && sampled[2] == 0.0) {
                fill = opaque(patch->devColor(0) / 255.0, patch->devColor(1) / 255.0, patch->devColor(2) / 255.0);
            } else {
                r = evaluator.evaluate(*patch);
                double rgb[3] = {sampled[0] / 65535.0, sampled[1] / 65535.0, sampled[2] / 65535.0};
                if (display) {
                    const ColorImage device(evaluator.deviceImage(r));
                    const ColorImage out(qmrk_ColorImageIF::createColorImage(
                        1, 1, qmrk_ColorProfileIF::eColorSpace_RGB, 16, 3, 0, false));
                    // The colour is converted as a single pixel of 16-bit RGB. If an image cannot
                    // be created or the match fails, rgb keeps the scaled samples and the patch is
                    // still filled.
                    if (device && out && display->matchImage(*device, *out, imageRGBFactorPtr()))
                        for (int j = 0; j < 3; ++j)
                            rgb[j] = *reinterpret_cast<const quint16*>(out->data(0, 0, j)) / 65535.0;
                } else {
                    m_job->convertToPrettyColor(rgb, 3);
                }
                fill = opaque(rgb[0], rgb[1], rgb[2]);
                // Evaluation can end without a measurement; such a patch is drawn but must not
                // enter the minimum, mean or maximum.
                if (r.measured) {
                    minimum = std::min(minimum, r.deltaE);
                    maximum = std::max(maximum, r.deltaE);
                    sum += r.deltaE;
                    ++count;
                }
            }

            // Shapes in item pixels.
            QPolygonF quad;
            for (int i = 0; i < 4; ++i)
                quad << visiblePos(grid->colorPoint(i));
            const QRectF bounds = quad.boundingRect();
            QPolygonF triangle;
            // Corners 0, 1 and 3 cut the quad along a diagonal, so the reference colour covers one
            // half and the patch's own stays visible in the other.
            triangle << quad[0] << quad[1] << quad[3];
            double side = std::numeric_limits<double>::max();
            for (int i = 0; i < 4; ++i)
                side = std::min(side, QLineF(quad[i], quad[(i + 1) % 4]).length());
            // The marker is sized by the shortest edge, so a skewed patch gets a smaller one. An
            // edge of 20 pixels gives a radius of 12 and an icon box of 24; a tiny patch rounds to
            // 0 and gets none.
            const int radius = int(vx_roundHalfUp(0.6 * side));
            QPainterPath quadPath;
            quadPath.addPolygon(quad);
            quadPath.closeSubpath();
            // Fills must replace the image, whereas under Difference they would be mixed with it.
            // The mode is set back once the patch is filled.
            painter->setCompositionMode(QPainter::CompositionMode_Source);

            const int kind = patch->type() == PatchIF::PatchLightnessControl ? 0
                : patch->type() == PatchIF::PatchBlack                       ? 1
                                                                             : -1;
            if (kind >= 0 && m_lightnessControlVisible) {
                const double ratio = evaluator.shadingRatio(*patch);
                double deviation = 0.0;
                // The worst channel decides. 655.35 is one percent of the 16-bit full scale, so a
                // sample 1310.7 off its mean deviates by 2 percent: yellow for a lightness patch,
                // but red for a black one, whose last bound is 1.5.
                for (int j = 0; j < 3; ++j)
                    deviation = std::max(deviation, std::fabs(sampled[j] / ratio - means[kind][j]) / 655.35);
                painter->fillPath(quadPath, controlColor(deviation, kind == 0 ? lcBounds : bkBounds));
                const QPixmap& marker = kind == 0 ? m_lightningPixmap : m_reflectionPixmap;
                if (!marker.isNull() && radius > 0) {
                    // An image, not a pixmap: the picture is replayed where Qt Quick paints.
                    const QImage icon = marker.toImage().scaled(2 * radius, 2 * radius, Qt::KeepAspectRatio,
                                                                Qt::SmoothTransformation);
                    // SourceOver keeps the fill visible through the icon's transparent pixels,
                    // which Source would overwrite.
                    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
                    painter->drawImage(bounds.center() - QPointF(radius, radius), icon);
                    painter->setCompositionMode(QPainter::CompositionMode_Source);
                }
            } else {
                const bool grey = patch->type() == PatchIF::PatchGreyBalance;
                painter->fillPath(quadPath, patchFillColor(fill, r.deltaE, r.deltaL, r.deltaC, grey, thresholds));
                qmrk_ColorimetryIF::rgbColor reference;
                // With no differences to show, the reference is painted over half of the patch for
                // comparison by eye, provided it can be converted to the monitor.
                if (!haveLab && m_colorMatchLabToMonitor && vx_labToRGB(*m_colorMatchLabToMonitor, r.referenceLab, reference)) {
                    QPainterPath path;
                    path.addPolygon(triangle);
                    path.closeSubpath();
                    painter->fillPath(path, opaque(reference.r, reference.g, reference.b));
                }
            }
            painter->setCompositionMode(QPainter::CompositionMode_Difference);
            // A patch with a large spread of samples, and each lightness control patch, is
            // outlined with the thick pen set at the top of the loop.
            if (patch->stddev() > 3000.0 || patch->type() == PatchIF::PatchLightnessControl) {
                painter->setBrush(Qt::NoBrush);
                painter->drawPolygon(quad);
            }
            painter->setPen(thin);

            if (haveLab) {
                // A patch without a measurement still gets a row, with just its name and control.
                // The Latin-1 temporaries live until the call ends, so the pointers passed are
                // valid.
                appendf(table, "%3s  %3s", patch->name().toLatin1().constData(), patch->control().toLatin1().constData());
                if (r.measured) {
                    table.append("  ");
                    // Dividing by 257 brings 16-bit values to 0..255, as 65535 / 257 is 255.
                    // Shading and the channel's factor are applied first.
                    for (int c = 0; c < evaluator.deviceChannels(); ++c)
                        appendf(table, " %6.2lf",
                                vx_shadingCorrected(*patch, c, m_shadingLevel, m_shadingChannel) * evaluator.factor(c)
                                    / 257.0);
                    appendf(table, "   %6.2lf %6.2lf %6.2lf", r.measuredLab.L, r.measuredLab.a, r.measuredLab.b);
                    appendf(table, "   %6.2lf %6.2lf %6.2lf", r.referenceLab.L, r.referenceLab.a, r.referenceLab.b);
                    appendf(table, "   %6.2lf", r.deltaE);
                    // The check runs in every mode, but its marks and the verdict are written in
                    // Metamorfoze mode alone. gain() is read right after it, while it belongs to
                    // this patch.
                    const auto f = limits.check(patch->name(), patch->type() == PatchIF::PatchGreyBalance, r.deltaE,
                                                r.deltaL, r.deltaC, r.measuredLab.L, r.referenceLab.L);
                    if (metamorfoze) {
                        if (f.lightness)
                            appendf(table, " !!! deltaL = %.2lf > 2.0", r.deltaL);
                        if (f.chroma)
                            appendf(table, " !!! deltaC = %.2lf > 2.0", r.deltaC);
                        if (f.deltaE)
                            appendf(table, " !!! deltaE = %.2lf > 10.0", r.deltaE);
                        if (f.gain)
                            appendf(table, " !!! gainMod = %.2lf not in 80..108", limits.gain());
                    }
                    tablePassed = tablePassed && !f.any();
                }
                table.append('\n');
            }
        }

    // The last table and the last signalled figures stay as they were, so a later return to the
    // same result is not announced again.
    if (!haveLab)
        return; // nothing measured: no statistics to tell
    const double mean = count > 0 ? sum / count : 0.0;
    // With no measured patch all three figures are 0, not the starting value of the minimum.
    const double stats[3] = {count > 0 ? minimum : 0.0, mean, count > 0 ? maximum : 0.0};
    const bool meanFails = mean > vx_MetamorfozeLimits::maxMeanDeltaE;
    appendf(table, "Statistics: deltaE = %.2lf ... %.2lf ... %.2lf%s\n", stats[0], stats[1], stats[2],
            metamorfoze && meanFails ? " !!! avg > 4.0" : "");
    if (metamorfoze)
        appendf(table, "Metamorfoze (dE_type = %s) %s\n", formulaName(int(evaluator.formula())),
                tablePassed && !meanFails ? "PASSED" : "FAILED");
    // The text is compared, so a change below the printed two decimals is not logged again: 1.231
    // and 1.234 both read 1.23. The signal below compares the exact values and can still go out.
    if (table != m_lastDiagnosticTable) {
        m_lastDiagnosticTable = table;
        // One message for the table, its lines as written (the last line's end is the message's).
        qCDebug(vxChartview, "%s", table.endsWith('\n') ? table.left(table.size() - 1).constData() : table.constData());
    }
    // m_signalled lets the first result through whatever m_lastSignalled holds. Both are updated
    // before the signal, so a slot that prepares the overlay again with the same figures does not
    // cause another.
    if (!m_signalled || !std::equal(stats, stats + 3, m_lastSignalled)) {
        m_signalled = true;
        std::copy(stats, stats + 3, m_lastSignalled);
        emit statisticsChanged(stats[0], stats[1], stats[2]);
    }
}
