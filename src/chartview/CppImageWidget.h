// The chart item QML sees ("CppImageWidget" in module "CppImage" 1.0): shows the current shot of
// the job it is bound to through its overlay, a vx_ImagePatchGridWidget it owns and feeds with
// its painter and its mouse and hover events, finds the chart in a loaded shot, chooses the
// display profile, and starts profiling and the QA report.
//
// Everything but paint runs on the GUI thread. The overlay is sized and prepared from
// updatePolish; paint only hands the painter to the overlay, which draws what the GUI thread
// prepared. The item reaches the controller through vx_ChartItemHostIF.
#pragma once

#include "qmrk_ColorWorldIF.h"
#include "qmrk_ColorimetryIF.h"
#include "vx_JobIF.h"
#include "vx_ProfilingThreadMgrIF.h"
#include "vx_ReportRecord.h"
#include "vx_Statistics.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QPolygonF>
#include <QSet>
#include <QQuickPaintedItem>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>
#include <vector>

class vx_ImagePatchGridWidget;

class CppImageWidget : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QString shot READ shot WRITE addShot)
    Q_PROPERTY(QString action READ action WRITE setAction)
    Q_PROPERTY(bool greenDelta MEMBER m_greenDelta WRITE setGreenDeltaChecked NOTIFY signalGreenDeltaChecked)
    Q_PROPERTY(bool yellowDelta MEMBER m_yellowDelta WRITE setYellowDeltaChecked NOTIFY signalYellowDeltaChecked)
    Q_PROPERTY(bool redDelta MEMBER m_redDelta WRITE setRedDeltaChecked NOTIFY signalRedDeltaChecked)
    Q_PROPERTY(QString deltaEStatistics MEMBER m_deltaEStatistics NOTIFY signalDeltaEChanged)
    Q_PROPERTY(bool deltaEIsGood READ deltaEIsGood NOTIFY signalDeltaEChanged)
    // The shot shown is no good only through another shot of the run, which the result named as
    // what spoils the profile: its mark points the user there, not here.
    Q_PROPERTY(bool deltaESpoiledByAnotherShot READ deltaESpoiledByAnotherShot NOTIFY signalDeltaEChanged)
    Q_PROPERTY(QString deltaEValue MEMBER m_deltaEValue NOTIFY signalDeltaEChanged)
    Q_PROPERTY(QString deltaLabel MEMBER m_deltaLabel NOTIFY signalDeltaEChanged)
    // The exposure the figures hold at, for beside deltaEValue: "at +1.00 EV", or empty.
    Q_PROPERTY(QString exposureNote READ exposureNote NOTIFY signalDeltaEChanged)
    Q_PROPERTY(QString clippedNote READ clippedNote NOTIFY signalDeltaEChanged)
    // Where the shot's raw file records another light's neutral: the figure balanced on the chart's grey.
    Q_PROPERTY(QString whiteBalanceNote READ whiteBalanceNote NOTIFY signalDeltaEChanged)
    Q_PROPERTY(double qaSliderValue MEMBER m_qaSliderValue WRITE qaSliderChanged NOTIFY signalDeltaEChanged)
    Q_PROPERTY(bool isLastShot MEMBER m_isLastShot NOTIFY signalIsLastShotChanged)
    Q_PROPERTY(bool isWhiteImageRequested MEMBER m_isWhiteImageRequested NOTIFY signalIsWhiteImageRequestedChanged)
    Q_PROPERTY(bool isFilmCurveMissing MEMBER m_isFilmCurveMissing NOTIFY signalIsFilmCurveMissingChanged)
    Q_PROPERTY(QString errorExtractFilmCurve MEMBER m_errorExtractFilmCurve NOTIFY signalErrorExtractFilmCurveChanged)
    Q_PROPERTY(bool isMaskExtended MEMBER m_isMaskExtended NOTIFY signalIsMaskExtendedChanged)
    // Whether the current target's grid lies on its chart: false after the chart recognition
    // found no chart, until the user moves a point of the grid.
    Q_PROPERTY(bool isGridPlaced READ isGridPlaced NOTIFY signalIsGridPlacedChanged)

public:
    explicit CppImageWidget(QQuickItem* parent = nullptr);
    ~CppImageWidget() override;
    CppImageWidget(const CppImageWidget&) = delete;
    CppImageWidget& operator=(const CppImageWidget&) = delete;

    // --- construction and commands ---
    void initializeWidget();
    QString action() const { return m_action; }
    void setAction(const QString& text);

    // --- job binding, shots and image queries ---
    QString shot() const { return m_currentShot; }
    void setJobByName(const QString& name);
    QString jobByName() const;
    // Shows the shot and has the bound job load it. A shot that fails to load leaves the shots
    // list again, the shot shown before comes back, and the host forgets it and alerts the file
    // and the reader's reason. A shot that gave way to a newer one before it had loaded never
    // loaded either: it leaves the list (and the host forgets it) once the newer one's load ends.
    void addShot(const QString& shot);
    void addC1Tif(const QString& path);
    void addWhite(const QString& path);
    int getCurrentShotIndex() const;
    // Shows a shot of the bound job: of the target whose statistics slot is given (the job's target
    // index), or, where none is given, slot 1 under Standard Illuminant A and slot 0 under any
    // other light.
    void selectShot(const QString& shot, qmrk_ColorimetryIF::eIlluminant illuminant, int slot = -1);
    void resetRuntime(bool imageOnly);
    void setGridMovable(bool movable);
    void setLightnessControlVisible(bool visible);
    void setRenderingIntentToLab(qmrk_ColorWorldIF::eRenderingIntent intent);
    QVector<double> relativeRaw(const QPoint& point, int radius);
    QVector<double> relativeRGB(const QPoint& point, int radius);
    QImage zoomedImage(const QPoint& point, const QSize& size);

    // --- display profile ---
    void setImageProfileFromShot();
    void setImageProfile(const QString& path);
    void updateProfileToImage(const QString& path);
    void updatePixmapToImage(qmrk_ColorimetryIF::eIlluminant illuminant);

    // --- profiling, QA statistics and report ---
    // The job's run is prepared and started; the outcome arrives through the alerts and the
    // profiling manager's signals. Refused, with a warning, while a target's grid is not placed.
    void startProfiling();
    // Whether every target's grid is placed; when not, a warning tells the user to place it.
    Q_INVOKABLE bool checkGridsPlaced();
    bool isGridPlaced() const;
    void cancelProfiling();
    // Asks for a PDF file name and writes the QA report there; a request while one is being
    // written is ignored.
    void writeReport();
    // What the report prints: the last QA measurement, naming the profile file the run wrote.
    vx_ReportRecord reportRecord() const;
    // Reveals and opens a written report: only an existing, non-empty file.
    void showReport(const QString& path) const;
    // The first readable file of folder whose name up to its first dot is name (case-sensitive),
    // in the order the file system lists them; empty for an empty name (the folder is not read)
    // or when none matches.
    static QString customIlluminantFile(const QString& name, const QString& folder);
    // When name with the extension (no dot) is too long for a file name, the words that say so
    // and name the limit; else empty. Also the controller's words for a name the command line gave.
    static QString profileNameTooLongText(const QString& name, const QString& extension);
    void clearStatDeltaE();
    void qaSliderChanged(double value);
    // The shot shown is judged within the view's limit and the last run named nothing of its
    // light as spoiling the profile.
    bool deltaEIsGood() const;
    bool deltaESpoiledByAnotherShot() const;
    void setGreenDeltaChecked(bool checked);
    void setYellowDeltaChecked(bool checked);
    void setRedDeltaChecked(bool checked);

    // --- chart recognition (public for the controller's grid steps and for tests) ---
    // Places the job's grid for the overlay's rotation and lets the overlay measure; the score
    // (may be null) receives the mean delta E, or stays untouched when nothing was measured.
    void updateMaskToImage(float* score);

    // The rotation search: tries 0, 90, 180 and 270 in turn (tryAngle places and returns the
    // score, -1 for none) until a score from 0 to below the limit; the angle chosen (0 when none).
    // found (may be null) tells whether any score was below the limit.
    static int searchRotation(const std::function<float(int angle)>& tryAngle, bool* found = nullptr);
    // The size of the reduced image the chart is detected in, for a pixmap of that size turned
    // by rotation degrees.
    static QSize workingSize(const QSize& pixmap, int rotation);
    // The relative corners of the patch field of a chart image rendered from chart data.
    static QPolygonF knownLayoutCorners(int rows, int columns);
    // Corners turned by half a turn, in reverse order.
    static QPolygonF halfTurned(const QPolygonF& corners);

    // --- read by tests and the controller ---
    vx_JobIF* boundJob() const { return m_job; }
    vx_ImagePatchGridWidget* overlay() const { return m_overlay; }
    const QStringList& shots() const { return m_shots; }
    const QMap<QString, int>& shotRotations() const { return m_shotRotations; }
    const QMap<int, QPolygonF>& maskCache() const { return m_maskCache; }
    // The merged delta E distributions, one per illuminant slot (null: nothing measured).
    QList<const vx_Statistics*> statisticsSlots() const;

    void paint(QPainter* painter) override;

signals:
    void signalDeltaEChanged();
    void signalIsLastShotChanged();
    void signalIsWhiteImageRequestedChanged();
    void signalIsFilmCurveMissingChanged();
    void signalErrorExtractFilmCurveChanged();
    void signalIsMaskExtendedChanged();
    void signalIsGridPlacedChanged();
    void signalGreenDeltaChecked(bool checked);
    void signalYellowDeltaChecked(bool checked);
    void signalRedDeltaChecked(bool checked);
    void signalMouseReleased();

public slots:
    void catchDeltaEThresholdsChanged();
    void catchPickerValuesChanged();
    void catchProfileCreationAborted();
    // notRecorded: the profile is in place, but the disk reported an error while recording it.
    void catchProfileCreationDone(const QString& profilePath, bool notRecorded = false);
    void catchProfileCreationError(int code, const QString& reason = QString());
    void catchProfileCreationProgress(double fraction);

private slots:
    void catchImageLoaded(bool ok, const QString& filmCurveText);
    // The job's shots were brought to another exposure: the view shows them as they are now.
    void catchShotsExposureChanged();
    void catchWhiteLoaded(bool ok);
    void catchC1TifLoaded(int code);
    void catchErrorExtractFilmCurve(int code);
    // The overlay's measurement found no film curve in the Capture One TIFF just given.
    void filmCurveNotExtracted();
    void catchMouseReleased();
    void catchStatistics(double quantile10, double mean, double quantile90, bool passed, bool active);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void updatePolish() override;
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;

    // The chart detection in the reduced image (CalculateMask's arguments); replaceable so that
    // tests can count and script detections.
    using MaskDetector = std::function<int(unsigned int* pixels, int width, int height, double* x, double* y,
                                           int count, int rows, int columns)>;
    void setMaskDetector(MaskDetector detector) { m_maskDetector = std::move(detector); }

    // How the merge reads the statistics of the target just selected (the overlay's statistics
    // call); replaceable so that tests can hand in distributions and Metamorfoze verdicts.
    using StatisticsReader = std::function<void(const vx_Statistics** stats, bool* passed, bool* active)>;
    void setStatisticsReader(StatisticsReader reader) { m_statisticsReader = std::move(reader); }
    // The record of the target just measured (the overlay's: its clipped patches and their
    // figures), null where there is none; replaceable so that tests can hand in a shot's.
    using RecordReader = std::function<const vx_ReportRecord*()>;
    void setRecordReader(RecordReader reader) { m_recordReader = std::move(reader); }

    // The profiling manager whose run signals the item follows and which cancel asks (not owned;
    // null: the program's one manager); replaceable so that tests can play a run.
    void setProfilingManager(vx_ProfilingThreadMgrIF* manager);

private:
    // Forgets the bound job: its load signals are disconnected and the overlay drops it.
    void unbindJob();
    // The end of the drop cycle, after the last target's shot has loaded.
    void lastShotDropped();
    // The end of the load of the shots added last: loaded (the last one) or failed for reason
    // (empty: a result no longer wanted, which ends nothing).
    void shotLoadEnded(bool loaded, const QString& reason);
    // The job's current images to the overlay, and a repaint.
    void showCurrentImages();
    // The angle each shot is turned by, by the path the job holds it under (a shot may have come
    // as a URL); the shot on view as the view turns it now.
    QMap<QString, int> shotAngles() const;
    // Rows and columns of the bound job's current target description (0 without one).
    QSize currentTargetLayout() const;
    // Whether the reference data of the bound job's current target are empty.
    bool currentReferenceEmpty() const;
    // Merges the QA statistics of every target of the bound job anew.
    void mergeStatDeltaE();
    // The figures of the current statistics to catchStatistics (10 %, mean, 90 %, the flags).
    void showCurrentStatistics();
    // The figures of a statistics slot's shots as the current ones; a merged slot whose shot is
    // past measuring shows none, never another shot's.
    void showSlot(int slot);
    // Whether the shots of a slot are clipped past measuring, as the last run or the last merge
    // found: they have no figures and no exposure of their own.
    bool slotPastMeasuring(int slot) const;
    // The delta E at the slider position (0 without current statistics); hands the display limit
    // derived from it to the overlay.
    double applyDisplayLimit();
    // The job's delta E formula name, "ΔE" without a job.
    QString deltaEFormulaName() const;
    // The result's sentences on the clipped patches of the shots the run measured (each shot of a
    // job of several named), empty where none is clipped.
    QStringList clippedPatchesText(bool several) const;
    // The mean of the patches of a slot that are not clipped where its shot clipped some and left
    // others; else the mean of all (the slot's statistics).
    double judgedMean(int slot) const;
    // The figures of a slot the view and the result judge the profile by: its patches that are not
    // clipped where its shot clipped some and left others, else all (null for none).
    const vx_Statistics* judgedStatistics(int slot) const;
    // The words that name the shot of a slot in the result: its light for a dual-light job, else
    // its file's name.
    QString shotOfSlot(int slot) const;
    // The exposure, in EV, at which the last run's figures of a slot's shot hold.
    double writtenExposureEV(int slot) const;
    // The patches clipped in a slot's shots, as the last merge found (one slot: the overlay's
    // record where the merge found none).
    int clippedInSlot(int slot, bool dual) const;
    // The result for shots that cannot be measured: which (first: the only one, or the one under
    // D65 of a dual-light job; second: the one under Standard Illuminant A), why, and that no
    // profile was written, or, for a profile written where the quality view finds a shot past
    // measuring, that no figure tells how it renders the chart.
    // raw: the shots are raw shots, clipped at their raw white level, not at the top of the scale.
    // shot: the file of the shot past measuring, of a job of several shots of one light.
    static QString overexposedText(bool first, bool second, bool dual, bool raw, bool written = false,
                                   const QString& shot = QString());
    // The refusal of shots of one light exposed differently (kScanShotExposuresDiffer): each shot
    // that differs named with how far it lies from the first, in EV, each whose light was too
    // uneven for its exposure to be read named with what spoiled it, why no profile was written
    // for a camera profile or an ICC profile, and what to do, with Auto Exposure on or off.
    QString exposuresDifferText(const DeltaE_Report& run, bool cameraProfile, bool autoExposure) const;
    // The result's sentences on what the run read of the light of each of its shots (shots: how
    // many) that spoils a profile, each naming its shot and what mends it; spoiling receives the
    // slots of the shots named. unreadTold false leaves out a light the run could not read.
    QStringList shotLightText(const DeltaE_Report& run, int shots, QList<int>* spoiling, bool unreadTold = true) const;
    // The chart is shown through a camera profile (a raw converter's rendering).
    bool cameraProfileShown() const;
    // The exposure, in stops of light, at which the ICC profile shown renders the shot's own values
    // as the figures say, where the shot was loaded with Auto Exposure: its samples were brought up
    // to the top of the scale, the profile was made from them and the view measures them. It is the
    // ratio of the light the profile gives the chart's lightest patch as measured to the light it
    // gives that patch as the file holds it. 0 for a camera profile, a shot not so brought up, or
    // without the patches' figures.
    double autoExposureEV() const;
    // The same for the shot of a statistics slot, from what the last merge found of it: each shot
    // of a job of several is brought up by a factor of its own.
    double autoExposureEV(int slot) const;
    // What the user of such a profile does: the figure holds at the exposure told beside it.
    static QString autoExposureText();
    // Why the job's first unusable reference data cannot be used, naming the data and the target.
    static QString referenceFaultAlertText(const vx_JobIF& job);
    // The job's shots are raw shots.
    bool shotsAreRaw() const;
    // "at +1.00 EV" while the chart is shown through the profile the last run wrote and that run's
    // figures of the shot shown hold at another exposure than the shot's own; else empty.
    QString exposureNote() const;
    // The same for the shots of a statistics slot (see m_slots).
    QString exposureNote(int slot) const;
    // The exposure, in EV, the profile the chart is shown through renders the shot shown at: the
    // one exposureNote names, else 0.
    double shownExposureEV() const;
    // Beside the figures of a camera profile on a shot with clipped patches, whichever they are,
    // how many (vx_Report::clippedNote); that the chart cannot be measured where too many are.
    QString clippedNote() const;
    QString whiteBalanceNote() const;
    // The light of a dual-light job's statistics slot, as the job names it.
    static QString lightOfSlot(int slot);
    // The bound job makes a dual-light profile (D65 + Std. Illuminant A).
    bool twoLights() const;
    // A figure of each slot given, each named by its light (a dual-light job) or its shot's file,
    // in one sentence part.
    QString shotsText(const QList<int>& shown, const std::function<QString(int)>& figure) const;
    // The rotation command: the overlay turns, the shot keeps the angle, the grid follows.
    void rotate(bool clockwise);
    // Marks the bound job's current target's grid as placed or not, for the overlay and QML.
    void setGridPlaced(bool placed);
    // The overlay shows the current target's placement state.
    void showGridPlaced();

    QStringList m_shots;
    QString m_currentShot;
    // The shots added whose load has not ended (the last one is being loaded, the others gave
    // way to it), and the shot shown before them (shown again when the load fails).
    QStringList m_loadingShots;
    QString m_shotBeforeLoad;
    QString m_action;
    // Not owned: the controller's job list owns the job. A job deleted while bound is dropped.
    QPointer<vx_JobIF> m_job;
    vx_ImagePatchGridWidget* m_overlay = nullptr;
    QMap<QString, int> m_shotRotations;
    QMap<int, QPolygonF> m_maskCache;
    // The bound job's targets whose grid the recognition could not place and the user has not
    // moved since.
    QSet<int> m_unplacedTargets;
    // The last placement came from a grid file the user saved for the shot.
    bool m_gridRestored = false;
    bool m_greenDelta = true;
    bool m_yellowDelta = true;
    bool m_redDelta = true;
    bool m_metamorfozePassed = false;
    bool m_metamorfozeActive = false;
    // What the last merge found of the shots of each statistics slot, slot j of target j: each shot
    // is exposed as it came and judged at its own exposure (with the dual camera illuminant slot 0
    // holds the shot under D65, slot 1 the one under Standard Illuminant A).
    struct Slot
    {
        // The colour differences of its patches; empty: nothing measured.
        vx_Statistics statistics;
        // Those of its patches that are not clipped, where its shot clipped some and left others:
        // what the quality bar's figures and mark judge, as the result does.
        vx_Statistics unclipped;
        // The chart's white is clipped in a shot.
        bool whiteClipped = false;
        // A shot has its white clipped and no neutral of its raw file to balance its figures on:
        // they are balanced on the lightest unclipped grey, as the fit is.
        bool greyBalanced = false;
        // A shot is clipped past measuring.
        bool overexposed = false;
        // How many of its patches are clipped.
        int clipped = 0;
        // The factor Auto Exposure brought its shot's samples up by (1: not brought up), and the
        // device values of its lightest patch as measured (empty without patches).
        double autoExposureFactor = 1.0;
        QVector<double> lightestDevice;
        // Where its shot's raw file records a neutral far from the chart's greys (a camera set for
        // another light), its figure balanced on the chart's grey.
        std::optional<double> otherLightFigure;
    };
    std::vector<Slot> m_slots;
    // The statistics of a slot, null where nothing was measured.
    const vx_Statistics* slotStatistics(int slot) const;
    std::optional<double> otherLightFigure(int slot) const;
    // The slot of the shot shown.
    int m_shownSlot = 0;
    const vx_Statistics* m_currentStatistics = nullptr;
    QString m_deltaEStatistics;
    // The middle figure last shown (the arithmetic mean); none before the first statistics.
    std::optional<double> m_storedMean;
    QString m_deltaEValue;
    QString m_deltaLabel;
    double m_qaSliderValue = 0.5;
    bool m_isLastShot = false;
    bool m_isMaskExtended = false;
    bool m_isWhiteImageRequested = false;
    bool m_isFilmCurveMissing = false;
    QString m_errorExtractFilmCurve;
    // A Capture One TIFF was accepted and its film curve not yet extracted.
    bool m_filmCurveAwaited = false;
    // The profile file the last run of the job wrote; empty before one.
    QString m_writtenProfilePath;
    // The exposure, in EV from the shot's own, at which that run's figures hold, of each slot's
    // shot (every shot is set on its own in the converter).
    QVector<double> m_writtenProfileExposureEV;
    // Whether that run found the shots of slot 0, and of slot 1, clipped past measuring.
    bool m_writtenProfileOverexposed[2] = {false, false};
    // The slots whose shots that run's result named as spoiling the profile it judged beyond the
    // view's limit.
    QList<int> m_spoilingSlots;
    // The profile file the chart is shown through; empty for the shot's own profile or none.
    QString m_shownProfilePath;
    MaskDetector m_maskDetector;
    StatisticsReader m_statisticsReader;
    RecordReader m_recordReader;
    QPointer<vx_ProfilingThreadMgrIF> m_profilingManager;
    bool m_writingReport = false;
};
