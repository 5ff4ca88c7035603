// The patch-grid overlay: the chart image view that also draws and edits the job's patch grid,
// measures the patches, classifies them by their colour difference, keeps their statistics and
// the QA report record, and reports the patch under the mouse.
//
// The chart item makes exactly one, without parent, makes itself the host item and never deletes
// it. Slots and accessors run on the GUI thread.
//
// Everything that measures, computes or evaluates runs in the GUI-thread preparation (preparePaint,
// run by the host from its polish): re-sampling the patches, the neutralize and shading factors,
// the quick profile with its adoption, the film curve and the grid file, the evaluation of every
// patch for the painting, statisticsChanged and the diagnostic table. The preparation records the
// overlay into a picture; paintContent, wherever Qt Quick paints, only replays that picture over
// the image. The measuring steps refuse (with a warning) to run on another thread.
#pragma once

#include "vx_ImageWidget.h"
#include "vx_ReportRecord.h"
#include "vx_Statistics.h"

#include "qmrk_ColorWorldIF.h"

#include <QColor>
#include <QLine>
#include <QPicture>
#include <QPixmap>
#include <QPoint>
#include <QTimer>
#include <QVector>

class PatchGridIF;
class PatchIF;
struct vx_QAThresholds;
class Target;
class TargetIF;
class QPen;

class vx_ImagePatchGridWidget : public vx_ImageWidget
{
    Q_OBJECT

public:
    explicit vx_ImagePatchGridWidget(QckWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~vx_ImagePatchGridWidget() override;

    bool isGridMovable() const { return m_gridMovable; }
    // Whether the grid lies where the chart was found or the user put it. A grid the detection
    // could not place is drawn dashed with warning-coloured points and no patch marks, until
    // the user has moved one of its points (gridMovedByUser).
    bool isGridPlaced() const { return m_gridPlaced; }
    void setGridPlaced(bool placed);
    bool isLightnessControlVisible() const { return m_lightnessControlVisible; }
    bool isSideBySide() const { return m_sideBySide; }
    // The job's grid is in its extended mode; false without job or grid.
    bool isMaskExtended() const;
    const vx_ReportRecord& reportRecord() const { return m_reportRecord; }
    // Stores, through each pointer that is not null, the address of the delta E statistics, of
    // the Metamorfoze verdict and of whether the Metamorfoze checks apply.
    void statistics(const vx_Statistics** stats, bool* passed, bool* active) const;
    // Samples the patches of the shown shot now (when measuring is on) and rebuilds the
    // statistics from them, so that statistics describes this very shot, not a pending repaint.
    void measureStatistics();
    // The largest delta E whose class colour shows.
    double deltaColorsLimitForShow() const { return m_deltaColorsLimitForShow; }

    void setStartupMode() override;
    void preparePaint() override;
    void paintContent(QPainter* painter, bool startup) override;

    // --- QA measurement ---
    // Samples every patch of the grid (row by row); with two passes once with each reading of
    // the target, keeping the one whose quick profile fits better. The smaller pass score (-1 when
    // a pass failed), or -1 for one pass.
    float measurePatches(PatchGridIF* grid, TargetIF* target, bool twoPasses);
    // Samples (unless forced), prepares the factors and, when forced or pending, builds the quick
    // profile. Its mean delta E, or -1.
    float measurePatchGrid(bool force);
    // Samples the bound job's current target anew from that target's own shot, turned by angle
    // degrees, as the target shown is sampled: its patches' values and shading and its factors,
    // which a run writes. For a target not shown: the images shown stay, and the overlay's own
    // factors are that target's until the shown one is measured again.
    void sampleJobTarget(int angle);
    // shot: the chart image the target was sampled from (an 8-bit one sums its greys).
    void prepareNeutralize(PatchGridIF* grid, TargetIF* target, const RawImageIF* shot);
    void prepareScaleRGB(PatchGridIF* grid, TargetIF* target);
    void prepareShading(PatchGridIF* grid, TargetIF* target);
    // A measurement that met a running full computation waits for this retry.
    bool isQuickProfileRetryScheduled() const { return m_quickProfileRetry.isActive(); }

    // The cell lines of one quarter of the grid (1 top-left, 2 top-right, 3 bottom-right, 4
    // bottom-left) in grid coordinates: column lines, then row lines. Each quarter draws every
    // second line of its half; for an even count the middle lines belong to quarters 2 and 3
    // (columns) and 3 and 4 (rows).
    static QVector<QLine> quarterLines(const QPoint& topLeft, const QPoint& topRight, const QPoint& bottomLeft,
                                       const QPoint& bottomRight, int quarter, int rows, int columns);

    // --- editing (item coordinates) ---
    bool isInsideTarget(const QPoint& p) const;
    // The patch whose cell contains p (its sampling quad is set), or null.
    PatchIF* findPatch(const QPoint& p) const;
    // The control point within 10 item pixels of p in both axes, or -1.
    int findSelectedPoint(const QPoint& p) const;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;

signals:
    // Minimum, mean and maximum delta E after each patch evaluation.
    void statisticsChanged(double, double, double);
    void patchInfo(bool show, int x, int y, bool isGrey = false, const QColor& refColor = QColor(),
                   const QColor& profColor = QColor(), double refL = 0.0, double refA = 0.0,
                   double refB = 0.0, double refC = 0.0, double refH = 0.0, double profL = 0.0,
                   double profA = 0.0, double profB = 0.0, double profC = 0.0, double profH = 0.0,
                   double delL = 0.0, double delA = 0.0, double delB = 0.0, double delC = 0.0,
                   double delH = 0.0, double delE = 0.0, double avgDE = 0.0, double maxDE = 0.0);
    void pickerInfo(int x, int y);
    // The user has dragged a point of the grid to a new place.
    void gridMovedByUser();
    // A Capture One TIFF was measured on a chart without usable grey-balance patches: it gives
    // no film curve, and none was stored.
    void filmCurveNotExtracted();

public slots:
    void setGridMovable(bool input);
    void setLightnessControlVisible(bool input);
    void setMaskExtended(bool input);
    void setSideBySide(bool input);
    void setGreenDeltaColorsEnabled(bool input);
    void setYellowDeltaColorsEnabled(bool input);
    void setRedDeltaColorsEnabled(bool input);
    void setDeltaColorsEnabled(bool input);
    void setDeltaColorsLimitForShow(double input);
    void setMeasurementEnabled(bool input);
    void doMeasurement(float* avgDeltaE = nullptr);
    void clearImageProfile() override;
    void setImageProfile(const qmrk_ColorProfileIF& imageProfile) override;
    void setJob(vx_JobIF* job) override;
    void setPixmap(const QPixmap* pixmap, const RawImageIF* rawChartImage = nullptr,
                   const QPixmap* prettyPixmap = nullptr, const RawImageIF* rawWhiteImage = nullptr) override;
    virtual void setRenderingIntentToLab(qmrk_ColorWorldIF::eRenderingIntent renderingIntent);
    void setImageRGBFactor(const QVector<double>& imageRGBFactor) override;
    void setTemperature(double temperature) override;
    void setShotWhite(const qmrk_ColorProfileIF::ShotWhite* white) override;

protected:
    // The image-to-Lab match of the current intent (absolute for 3, relative otherwise), or null.
    const qmrk_ColorMatchIF* colorMatchToLab() const;
    // Sets one of the green, yellow and red flags and whether class colours show at all.
    void setClassColorFlag(bool& flag, bool input);
    // Rebuilds the statistics and the report record from the last measurement.
    void updateStatistics();

    // The one call of the quick-profile computation (tests replace it): n patches in column
    // order, ignore flags, three-byte class codes, device RGB 0..255 and reference XYZ. The
    // buffer is released with free. CreateInputProfile's status.
    virtual short createQuickProfile(int n, const bool* ignore, const char* codes, const double* rgb,
                                     const double* xyz, unsigned char** bytes, unsigned long* length,
                                     float* mean, float* max);
    // False, with a warning naming the step, when called off the GUI thread.
    bool onGuiThread(const char* step) const;

    // Painting, recorded by the preparation.
    void drawSelectionPoint(QPainter* painter, int x, int y);
    void paintLines(QPainter* painter);
    void paintLines(QPainter* painter, const QPoint& topLeft, const QPoint& topRight, const QPoint& bottomLeft,
                    const QPoint& bottomRight, int quarter);
    void paintPatches(QPainter* painter, const QPen& thin, const QPen& thick);
    // The picture of the grid and the patches for the current state.
    void recordOverlay();
    // A patch's fill: its class colour when class colours are shown for it (enabled, its colour's
    // flag set, within the show limit), else its display colour.
    QColor patchFillColor(const QColor& display, double deltaE, double deltaL, double deltaC, bool greyBalance,
                          const vx_QAThresholds& thresholds) const;

    bool m_gridMovable;
    bool m_gridPlaced = true;
    bool m_lightnessControlVisible;
    bool m_sideBySide;
    bool m_greenDeltaColors;
    bool m_yellowDeltaColors;
    bool m_redDeltaColors;
    bool m_deltaColorsEnabled;
    double m_deltaColorsLimitForShow;
    bool m_measurementEnabled;
    bool m_pointDragging;
    // The point being dragged has moved.
    bool m_dragMoved = false;
    int m_selectedPoint;
    QPoint m_dragStart;
    bool m_gridDragging;
    vx_ReportRecord m_reportRecord;
    vx_Statistics m_statistics;
    bool m_metamorfozeActive;
    bool m_metamorfozePassed;
    qmrk_ColorWorldIF::eRenderingIntent m_renderingIntentToLab;
    qmrk_ColorMatchIF* m_colorMatchToLabAbsolute;
    qmrk_ColorMatchIF* m_colorMatchToLabRelative;
    qmrk_ColorMatchIF* m_colorMatchLabToMonitor;
    QPixmap m_lightningPixmap;
    QPixmap m_reflectionPixmap;
    // The overlay as the last preparation recorded it (guarded by m_pixmapMutex).
    QPicture m_overlayPicture;
    // The last diagnostic table written and the last statistics signalled.
    QByteArray m_lastDiagnosticTable;
    double m_lastSignalled[3];
    bool m_signalled;
    QTimer m_quickProfileRetry;

private:
    // The images a target's patches are sampled from, and the maps of its grid onto them.
    struct Sources
    {
        const RawImageIF* chart;
        const RawImageIF* white;
        const RawImageIF* c1; // null: none
        QTransform toChart;
        QTransform toC1;
    };
    void samplePatches(PatchGridIF* grid, TargetIF* target, const Sources& from);
    // A camera profile balances the shot on the camera's neutral estimated from the target's white
    // patch (vx_PatchEvaluator::shotWhite) as a converter balances it on the shot's own. The record
    // counts the shot's clipped patches for every profile.
    void applyShotWhite(Target& target);
    // The adoption of a better quick profile for the display (see measurePatchGrid).
    void adoptQuickProfile(const unsigned char* bytes, unsigned long length, double mean);
    void extractFilmCurve(int n, const bool* ignore, const char* codes, const double* c1, const double* raw);
};
