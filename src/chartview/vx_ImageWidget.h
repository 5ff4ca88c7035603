// The chart image view: one chart image of a job, kept as a preview pixmap plus its raw pixels,
// rotated in steps of 90 degrees, scaled for display, colour-matched from the image's profile (or
// the quick profile of the QA measurement) to the monitor, draggable, with pixel read-outs and a
// loupe image. Only its subclass, the patch-grid overlay, is ever made.
//
// Painting is split in two: preparePaint (GUI thread, run by the host from its polish) fits and
// centres a new image, rescales and fills the colour-matched caches; paint (wherever Qt Quick
// paints the host) only draws those caches. QPixmaps, colour matching and the job are thereby
// only ever touched on the GUI thread. m_pixmapMutex guards the pixmap state and the cached
// images between the GUI thread, which writes them, and painting, which reads them.
#pragma once

#include "QckWidget.h"

#include "qmrk_ColorMatchIF.h"
#include "qmrk_ColorProfileIF.h"

#include <QColor>
#include <QImage>
#include <QMutex>
#include <QPixmap>
#include <QPoint>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <QVector>

class RawImageIF;
class qmrk_BezierLut;
class qmrk_ColorImageIF;
class qmrk_Spline1;
class vx_JobIF;

class vx_ImageWidget : public QckWidget
{
    Q_OBJECT

public:
    static constexpr double maxScaleFactor = 4.0;
    static constexpr double minScaleFactor = 0.05;
    static constexpr double scaleFactorStep = 1.25;
    // Mean delta E a quick profile must beat to be used for the display.
    static constexpr double c_quickDeltaELimit = 10.0;
    // Background of the item, of the rotated pixmaps and of the loupe image.
    static const QColor contentBgrColor;

    // Both arguments are ignored: the view is painted by its host, never placed in a scene.
    explicit vx_ImageWidget(QckWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~vx_ImageWidget() override;
    vx_ImageWidget(const vx_ImageWidget&) = delete;
    vx_ImageWidget& operator=(const vx_ImageWidget&) = delete;

    // --- plain setters and accessors ---
    const QString& defaultRGBProfilePath() const { return m_defaultRGBProfilePath; }
    bool isImageMovable() const { return m_imageMovable; }
    int rotationAngle() const { return m_rotationAngle; }
    double scaleFactor() const { return m_scaleFactor; }
    const qmrk_ColorProfileIF* imageProfile() const { return m_imageProfile; }
    const qmrk_ColorMatchIF* colorMatchToDefault() const { return m_colorMatchToDefault; }
    const qmrk_ColorMatchIF* colorMatchToMonitor() const { return m_colorMatchToMonitor; }
    const QVector<double>& imageRGBFactor() const { return m_imageRGBFactor; }
    // The three factors, or null unless exactly three are set.
    const double* imageRGBFactorPtr() const;
    // Channels 0 to 2; any other channel is ignored.
    void setNeutralizeFactor(unsigned int channel, double value);
    void resetNeutralizeFactors();
    void setScaleRGBFactor(double factor) { m_scaleRGBFactor = factor; }
    void resetScaleRGBFactor() { m_scaleRGBFactor = 1.0; }
    // The unrotated pixmap's size, (-1, -1) without one.
    QSize pixmapSize() const;

    // --- geometry ---
    // Clamps to minScaleFactor..maxScaleFactor; with keepCentre the image point under the item's
    // centre stays there. True when the factor changed.
    bool setScaleFactor(double newScaleFactor, bool keepCentre);
    // The largest power of 1.25 at which the unrotated pixmap fits the item (1.0 without one).
    double autoScaleFactor() const;
    // The rotation of the shown image, moved to start at (0, 0). c1Tif: maps the Capture One
    // TIFF's coordinates onto the rotated chart image.
    QTransform transformRaw(bool c1Tif) const;
    // The same for a pixmap of that size turned by angle degrees; c1Tif maps the Capture One TIFF
    // c1 onto the rotated chart image of its shot chart (the identity where either is missing).
    static QTransform rotatedRaw(int angle, const QSize& pixmap, const RawImageIF* chart, const RawImageIF* c1,
                                 bool c1Tif);
    // A point of the rotated, unscaled image in item coordinates.
    QPointF visiblePos(const QPoint& p) const;
    double visibleX(int x) const;
    double visibleY(int y) const;

    // --- painting ---
    // Draws what preparePaint cached; never rescales or matches.
    void paint(QPainter* painter) override;

    // --- rendering ---
    // Rebuilds the rotated and scaled images and the scaled raw images; empties every cache.
    void scalePixmap();
    // The raw image resampled (nearest neighbour) onto the display raster of width x height;
    // null for float or empty samples, or when the buffer cannot be made. The caller owns it.
    static RawImageIF* createRawImageScaled(const RawImageIF& image, const QTransform& transform,
                                            int width, int height, double scale);
    // The shown image matched through match from its scaled raw values, after shading correction
    // (useWhite), neutralize factors, the film curve, a decoding gamma and an exposure factor.
    QImage matchPixmap(const qmrk_ColorMatchIF& match, const double* neutralizeFactors,
                       const qmrk_BezierLut* gammaLut, const qmrk_Spline1* gammaCurve, double gamma,
                       double scale, bool useWhite) const;
    // The scaled raw chart image corrected by the scaled white image, unmatched.
    QImage rawCorrectPixmap() const;

    // --- read-outs (GUI thread; item coordinates) ---
    QVector<double> relativeRaw(const QPoint& point, int radius);
    static QVector<double> relativeRaw(const RawImageIF& image, const QPoint& point, int radius);
    QVector<double> relativeRGB(const QPoint& point, int radius);
    QImage zoomedImage(const QPoint& point, const QSize& size);

    // --- events (public: the host forwards them) ---
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

signals:
    void signalFileDropped(QString);

public slots:
    void setDefaultRGBProfilePath(const QString& path);
    void setImageMovable(bool input);
    virtual void clearImageProfile();
    virtual void setImageProfile(const qmrk_ColorProfileIF& imageProfile);
    virtual void setJob(vx_JobIF* job);
    // Copies of everything given (null stays null): the raw images' samples and the pixmaps are
    // shared with the given ones, not copied, until one side writes them. The next preparation
    // fits and centres.
    virtual void setPixmap(const QPixmap* pixmap, const RawImageIF* rawChartImage = nullptr,
                           const QPixmap* prettyPixmap = nullptr, const RawImageIF* rawWhiteImage = nullptr);
    void setRotateCCW();
    void setRotateCW();
    void setRotationAngle(int newAngle);
    void setIncZoom();
    void setDecZoom();
    void setScaleFactor(double newScaleFactor);
    virtual void setImageRGBFactor(const QVector<double>& imageRGBFactor);
    virtual void setTemperature(double temperature);
    // The shot white a camera profile balances the shot on (qmrk_ColorProfileIF::setShotWhite), for
    // the image profile and its display matches; null clears it.
    virtual void setShotWhite(const qmrk_ColorProfileIF::ShotWhite* white);

public:
    virtual void setStartupMode();
    virtual void paintContent(QPainter* painter, bool startup);
    // GUI thread: a new image is fitted and centred, and the matched image that paint shows is
    // computed when its cache is empty. The host calls it from updatePolish after sizing the view.
    virtual void preparePaint();

protected:
    // Event positions become pixels with halves rounded upwards.
    static QPoint roundedPos(const QPointF& p);
    // Deletes an owned object and forgets it.
    template <typename T>
    static void deleteAndClear(T*& p)
    {
        delete p;
        p = nullptr;
    }
    // The scale at which the image fits the view, the image rescaled and centred at it.
    void fitAndCentre();
    // The render rule: matchPixmap with the job's factors, film curve and exposure for match.
    QImage renderMatch(const qmrk_ColorMatchIF& match, bool useWhite) const;
    // Fills an empty cache with renderMatch; nothing without a match.
    void fillMatchedCache(QImage& cache, const qmrk_ColorMatchIF* match, bool useWhite);
    // Empties the shown images and every matched cache (under m_pixmapMutex).
    void clearCachedImages();
    // Drops the quick-profile display after a change of image, job or rotation.
    void resetQuickProfile();
    // The colour space the raw data are viewed in, and a view over a raw image in it.
    qmrk_ColorProfileIF::eColorSpace rawColorSpace() const;
    bool isGreyProfile() const;
    static qmrk_ColorImageIF* createRawView(const RawImageIF& raw, qmrk_ColorProfileIF::eColorSpace space,
                                            bool grey);

    vx_JobIF* m_job;
    bool m_imageMovable;
    bool m_startupMode;
    bool m_dragging;
    int m_rotationAngle;
    double m_scaleFactor;
    mutable QMutex m_pixmapMutex;
    // Read only: written, they would first take a copy of the samples they share with the job's.
    const RawImageIF* m_rawChartImage;
    RawImageIF* m_rawChartImageScaled;
    const RawImageIF* m_rawWhiteImage;
    RawImageIF* m_rawWhiteImageScaled;
    QPixmap* m_pixmap;
    QPixmap* m_prettyPixmap;
    QImage m_scaledImage;
    QImage m_scaledPrettyImage;
    QImage m_monitorImage;
    QImage m_defaultImage;
    QPoint m_offset;
    // Whether the image is shown as fitted and centred (no zoom or move since), and the size the
    // last preparation saw: a view whose size changes follows it.
    bool m_fitted = false;
    QSizeF m_preparedSize;
    QPoint m_lastMousePos;
    QString m_defaultRGBProfilePath;
    qmrk_ColorProfileIF* m_imageProfile;
    QVector<double> m_imageRGBFactor;
    qmrk_ColorMatchIF* m_colorMatchToDefault;
    qmrk_ColorMatchIF* m_colorMatchToMonitor;
    double m_neutralizeFactor[3];
    double m_scaleRGBFactor;
    QImage m_quickDefaultImage;
    QImage m_quickMonitorImage;
    qmrk_ColorMatchIF* m_quickColorMatchToDefault;
    qmrk_ColorMatchIF* m_quickColorMatchToMonitor;
    bool m_measurementPending;
    double m_quickDeltaE;
    double m_shadingLevel;
    qint16 m_shadingChannel;
};
