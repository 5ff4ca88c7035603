// The patch-grid overlay: the chart image view that also draws and edits the job's patch grid,
// measures the patches, classifies them by their colour difference, keeps their statistics and
// the QA report record, and reports the patch under the mouse.
//
// The chart item makes exactly one, without parent, makes itself the host item and never deletes
// it. Slots and accessors run on the GUI thread.
#pragma once

#include "vx_ImageWidget.h"
#include "vx_ReportRecord.h"
#include "vx_Statistics.h"

#include "qmrk_ColorWorldIF.h"

#include <QColor>
#include <QPixmap>
#include <QPoint>

class vx_ImagePatchGridWidget : public vx_ImageWidget
{
    Q_OBJECT

public:
    explicit vx_ImagePatchGridWidget(QckWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~vx_ImagePatchGridWidget() override;

    bool isGridMovable() const { return m_gridMovable; }
    bool isLightnessControlVisible() const { return m_lightnessControlVisible; }
    bool isSideBySide() const { return m_sideBySide; }
    // The job's grid is in its extended mode; false without job or grid.
    bool isMaskExtended() const;
    const vx_ReportRecord& reportRecord() const { return m_reportRecord; }
    // Stores, through each pointer that is not null, the address of the delta E statistics, of
    // the Metamorfoze verdict and of whether the Metamorfoze checks apply.
    void statistics(const vx_Statistics** stats, bool* passed, bool* active) const;

    void setStartupMode() override;
    void paintContent(QPainter* painter, bool startup) override;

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

protected:
    // The image-to-Lab match of the current intent (absolute for 3, relative otherwise), or null.
    const qmrk_ColorMatchIF* colorMatchToLab() const;
    // Sets one of the green, yellow and red flags and whether class colours show at all.
    void setClassColorFlag(bool& flag, bool input);
    // Rebuilds the statistics and the report record from the last measurement.
    void updateStatistics();

    bool m_gridMovable;
    bool m_lightnessControlVisible;
    bool m_sideBySide;
    bool m_greenDeltaColors;
    bool m_yellowDeltaColors;
    bool m_redDeltaColors;
    bool m_deltaColorsEnabled;
    double m_deltaColorsLimitForShow;
    bool m_measurementEnabled;
    bool m_pointDragging;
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
};
