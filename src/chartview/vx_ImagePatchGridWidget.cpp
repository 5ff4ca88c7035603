// The patch-grid overlay: construction, flags, the colour matches kept for measuring, and the
// hooks through which image, job and profile changes reach the statistics.

#include "vx_ImagePatchGridWidget.h"

#include "PatchGrid.h"
#include "vx_JobIF.h"
#include "vx_PatchEvaluation.h"

// The markers are compiled into the library's resources (rendered from SVG at build time); a
// static library needs its resources registered by name.
static void initChartViewResources()
{
    // The macro declares an external function, so it has to be expanded in a function outside any
    // namespace. That is why this helper stands before the unnamed namespace and not inside it.
    Q_INIT_RESOURCE(chartview_assets);
}

namespace {

using Intent = qmrk_ColorWorldIF::eRenderingIntent;
constexpr double kAutoBlackPoint = qmrk_ColorMatchIF::c_blackPointComp_auto;
constexpr int kQuickProfileRetryMs = 250;

// Registers the resources itself because both markers are loaded from the constructor's
// initializer list, before the constructor body could do it. The path starts with ":/", which
// makes Qt look in the resources and not on disk.
QPixmap markerPixmap(const char* path)
{
    initChartViewResources();
    return QPixmap(QString::fromLatin1(path));
}

} // namespace

// Nothing can be measured in Lab yet: the two image-to-Lab matches stay null until
// setImageProfile, the Lab-to-monitor one until setJob. A selected point of -1 means that none is
// selected.
vx_ImagePatchGridWidget::vx_ImagePatchGridWidget(QckWidget* parent, Qt::WindowFlags flags)
    : vx_ImageWidget(parent, flags), m_gridMovable(false), m_lightnessControlVisible(false),
      m_sideBySide(false), m_greenDeltaColors(false), m_yellowDeltaColors(false), m_redDeltaColors(false),
      m_deltaColorsEnabled(false), m_deltaColorsLimitForShow(-1.0), m_measurementEnabled(false),
      m_pointDragging(false), m_selectedPoint(-1), m_dragStart(0, 0), m_gridDragging(false),
      m_metamorfozeActive(false), m_metamorfozePassed(false),
      m_renderingIntentToLab(Intent::eRenderingIntent_AbsoluteColorimetric),
      m_colorMatchToLabAbsolute(nullptr), m_colorMatchToLabRelative(nullptr), m_colorMatchLabToMonitor(nullptr),
      m_lightningPixmap(markerPixmap(":/assets/icon-lightning2x.png")),
      m_reflectionPixmap(markerPixmap(":/assets/icon-reflection.png")), m_lastSignalled{0.0, 0.0, 0.0},
      m_signalled(false)
{
    // A quick profile that met a running full computation is tried again a moment later.
    m_quickProfileRetry.setSingleShot(true);
    m_quickProfileRetry.setInterval(kQuickProfileRetryMs);
    // The timeout does not measure by itself. It asks for a repaint, and the preparation of that
    // frame makes the new attempt on the GUI thread.
    connect(&m_quickProfileRetry, &QTimer::timeout, this, [this] { requestUpdate(); });
}

vx_ImagePatchGridWidget::~vx_ImagePatchGridWidget()
{
    // This class owns the three matches. The base destructor runs afterwards and deletes the image
    // profile, so the matches made from it go first.
    delete m_colorMatchLabToMonitor;
    delete m_colorMatchToLabRelative;
    delete m_colorMatchToLabAbsolute;
}

// --- accessors ---

bool vx_ImagePatchGridWidget::isMaskExtended() const
{
    PatchGrid* grid = m_job ? m_job->patchGrid() : nullptr;
    return grid && grid->stateTwo();
}

// The caller gets the address of the member, not a copy: the numbers behind it change with later
// measurements, and the pointer ends with the widget. The two flags are copied as they are at the
// time of the call.
void vx_ImagePatchGridWidget::statistics(const vx_Statistics** stats, bool* passed, bool* active) const
{
    if (stats)
        *stats = &m_statistics;
    if (passed)
        *passed = m_metamorfozePassed;
    if (active)
        *active = m_metamorfozeActive;
}

const qmrk_ColorMatchIF* vx_ImagePatchGridWidget::colorMatchToLab() const
{
    // Each intent other than absolute, perceptual for instance, gets the relative match. The
    // result is null as long as no match has been made for the chosen kind, so callers test it.
    return m_renderingIntentToLab == Intent::eRenderingIntent_AbsoluteColorimetric ? m_colorMatchToLabAbsolute
                                                                                  : m_colorMatchToLabRelative;
}

// --- flags ---

void vx_ImagePatchGridWidget::setGridMovable(bool input)
{
    if (input != m_gridMovable) {
        m_gridMovable = input;
        requestUpdate();
    }
}

void vx_ImagePatchGridWidget::setLightnessControlVisible(bool input)
{
    if (input != m_lightnessControlVisible) {
        m_lightnessControlVisible = input;
        requestUpdate();
    }
}

void vx_ImagePatchGridWidget::setSideBySide(bool input)
{
    if (input != m_sideBySide) {
        m_sideBySide = input;
        requestUpdate();
    }
}

void vx_ImagePatchGridWidget::setMaskExtended(bool input)
{
    PatchGrid* grid = m_job ? m_job->patchGrid() : nullptr;
    // The mode is kept in the grid, not in this widget. Without a grid the request is dropped and
    // not remembered for a later one.
    if (!grid || grid->stateTwo() == input)
        return;
    if (input) {
        grid->setStateTwo();
    } else {
        // Back to the rectangle of the corners: midpoints and centre follow them again.
        grid->setStateOne();
        grid->setOtherPositions(-1);
    }
    requestUpdate();
}

// The flag is a reference to one of the three members and is written before the common flag is
// derived from them. With only green on, switching green off gives false; with green and yellow
// on, it stays true.
void vx_ImagePatchGridWidget::setClassColorFlag(bool& flag, bool input)
{
    if (input != flag) {
        flag = input;
        // Class colours are painted at all while one of the three is.
        m_deltaColorsEnabled = m_greenDeltaColors || m_yellowDeltaColors || m_redDeltaColors;
        requestUpdate();
    }
}

void vx_ImagePatchGridWidget::setGreenDeltaColorsEnabled(bool input)
{
    setClassColorFlag(m_greenDeltaColors, input);
}

void vx_ImagePatchGridWidget::setYellowDeltaColorsEnabled(bool input)
{
    setClassColorFlag(m_yellowDeltaColors, input);
}

void vx_ImagePatchGridWidget::setRedDeltaColorsEnabled(bool input)
{
    setClassColorFlag(m_redDeltaColors, input);
}

void vx_ImagePatchGridWidget::setDeltaColorsEnabled(bool input)
{
    // The comparison is with the common flag. If only green is on, that flag is already true, and
    // a call with true leaves yellow and red off.
    if (input != m_deltaColorsEnabled) {
        m_greenDeltaColors = m_yellowDeltaColors = m_redDeltaColors = m_deltaColorsEnabled = input;
        requestUpdate();
    }
}

void vx_ImagePatchGridWidget::setDeltaColorsLimitForShow(double input)
{
    // A new limit also switches all three colours on, whatever was set before. Setting the same
    // limit again changes no flag.
    if (input != m_deltaColorsLimitForShow) {
        m_deltaColorsLimitForShow = input;
        m_greenDeltaColors = m_yellowDeltaColors = m_redDeltaColors = m_deltaColorsEnabled = true;
        requestUpdate();
    }
}

void vx_ImagePatchGridWidget::setMeasurementEnabled(bool input)
{
    if (input != m_measurementEnabled) {
        m_measurementEnabled = input;
        requestUpdate();
    }
}

void vx_ImagePatchGridWidget::setRenderingIntentToLab(qmrk_ColorWorldIF::eRenderingIntent renderingIntent)
{
    if (renderingIntent == m_renderingIntentToLab)
        return;
    m_renderingIntentToLab = renderingIntent;
    // colorMatchToLab now returns the other match, so statistics made with the old intent no
    // longer hold. Both matches are kept ready, and a change of intent creates none.
    updateStatistics();
    requestUpdate();
}

void vx_ImagePatchGridWidget::setStartupMode()
{
    // The base setPixmap calls this while it holds m_pixmapMutex, so this override must not call
    // anything that takes that mutex, such as pixmapSize.
    vx_ImageWidget::setStartupMode();
    m_selectedPoint = -1;
}

// --- image, job and profile ---

void vx_ImagePatchGridWidget::setImageProfile(const qmrk_ColorProfileIF& imageProfile)
{
    // The base calls the virtual clearImageProfile, which lands in the override below and drops
    // the old Lab matches. After that it stores its own copy of the profile, from which the new
    // matches are made.
    vx_ImageWidget::setImageProfile(imageProfile);
    if (m_imageProfile) {
        if (qmrk_ColorProfileIF* lab = qmrk_ColorProfileIF::createLabProfile()) {
            delete m_colorMatchToLabAbsolute;
            m_colorMatchToLabAbsolute = qmrk_ColorMatchIF::createColorMatch(
                m_imageProfile, lab, Intent::eRenderingIntent_AbsoluteColorimetric, kAutoBlackPoint, kAutoBlackPoint);
            delete m_colorMatchToLabRelative;
            m_colorMatchToLabRelative = qmrk_ColorMatchIF::createColorMatch(
                m_imageProfile, lab, Intent::eRenderingIntent_RelativeColorimetric, kAutoBlackPoint, kAutoBlackPoint);
            delete lab;
        }
    }
    // Without a match for the current intent there is nothing new to evaluate, and the statistics
    // stay as clearImageProfile left them.
    if (colorMatchToLab()) {
        updateStatistics();
        requestUpdate();
    }
}

void vx_ImagePatchGridWidget::clearImageProfile()
{
    // Noted before the matches go, because afterwards it could not be told whether the statistics
    // had rested on them.
    const bool had = m_colorMatchToLabAbsolute || m_colorMatchToLabRelative;
    deleteAndClear(m_colorMatchToLabAbsolute);
    deleteAndClear(m_colorMatchToLabRelative);
    if (had) {
        updateStatistics();
        requestUpdate();
    }
    // Comes last because the base deletes m_imageProfile, which until here still exists for
    // updateStatistics.
    vx_ImageWidget::clearImageProfile();
}

void vx_ImagePatchGridWidget::setJob(vx_JobIF* job)
{
    vx_ImageWidget::setJob(job);
    // Shading found for the previous job must not be applied to the patches of the new one.
    m_shadingLevel = 0.0;
    m_shadingChannel = 0;
    deleteAndClear(m_colorMatchLabToMonitor);
    qmrk_ColorProfileIF* lab = qmrk_ColorProfileIF::createLabProfile();
    qmrk_ColorProfileIF* monitor = qmrk_ColorProfileIF::createSysProfile();
    // Without a system monitor profile the default RGB profile takes its place. If that cannot be
    // made either, the match stays null.
    if (!monitor)
        monitor = qmrk_ColorProfileIF::createProfile(m_defaultRGBProfilePath);
    if (lab && monitor)
        m_colorMatchLabToMonitor = qmrk_ColorMatchIF::createColorMatch(
            lab, monitor, Intent::eRenderingIntent_RelativeColorimetric, kAutoBlackPoint, kAutoBlackPoint);
    delete monitor;
    delete lab;
}

void vx_ImagePatchGridWidget::setPixmap(const QPixmap* pixmap, const RawImageIF* rawChartImage,
                                        const QPixmap* prettyPixmap, const RawImageIF* rawWhiteImage)
{
    // The base has to store the pixmap first: pixmapSize below reads the new one and takes the
    // mutex that the base has released by then. The base also asks for the repaint.
    vx_ImageWidget::setPixmap(pixmap, rawChartImage, prettyPixmap, rawWhiteImage);
    if (PatchGrid* grid = m_job ? m_job->patchGrid() : nullptr)
        grid->setImageSize(pixmapSize());
    updateStatistics();
}

void vx_ImagePatchGridWidget::setImageRGBFactor(const QVector<double>& imageRGBFactor)
{
    vx_ImageWidget::setImageRGBFactor(imageRGBFactor);
    // Runs on each call, even when the factors are the same as before.
    if (colorMatchToLab()) {
        updateStatistics();
        requestUpdate();
    }
}

void vx_ImagePatchGridWidget::setTemperature(double temperature)
{
    vx_ImageWidget::setTemperature(temperature);
    // Both matches take the temperature, not only the one in use, so that a later change of intent
    // finds the other one up to date.
    if (m_colorMatchToLabAbsolute)
        m_colorMatchToLabAbsolute->setTemperature(temperature);
    if (m_colorMatchToLabRelative)
        m_colorMatchToLabRelative->setTemperature(temperature);
    if (colorMatchToLab()) {
        updateStatistics();
        requestUpdate();
    }
}

void vx_ImagePatchGridWidget::setShotWhite(const qmrk_ColorProfileIF::ShotWhite* white)
{
    // Unlike setTemperature, this leaves the statistics alone. A caller that wants them for the
    // new white has to rebuild them.
    vx_ImageWidget::setShotWhite(white);
    if (m_colorMatchToLabAbsolute)
        m_colorMatchToLabAbsolute->setShotWhite(white);
    if (m_colorMatchToLabRelative)
        m_colorMatchToLabRelative->setShotWhite(white);
}

void vx_ImagePatchGridWidget::applyShotWhite(Target& target)
{
    if (!m_imageProfile)
        return;
    // Built anew for each call, so that it works with the current factors and shading.
    const vx_PatchEvaluator evaluator(m_job, m_imageProfile, nullptr, imageRGBFactorPtr(), m_shadingLevel,
                                      m_shadingChannel);
    if (!m_imageProfile->isDCP()) {
        // A shot that is no raw shot for a camera profile clips at the top of its scale: its
        // clipped patches are counted by the same rule, though nothing is balanced on a white.
        const WhiteChoice choice = evaluator.clippingOf(target);
        m_reportRecord.clippedPatches = choice.clipped;
        m_reportRecord.overexposed = choice.overexposed;
        m_reportRecord.fileNeutral = false;
        return;
    }
    qmrk_ColorProfileIF::ShotWhite now, was;
    WhiteChoice choice;
    // The new white and the one the profile holds are fetched side by side. A change is a white
    // gained, a white lost, or two whites that differ; no white before and after counts as none.
    // Without this test each measurement would call setShotWhite, which asks for another repaint.
    const bool found = evaluator.shotWhite(target, now, &choice), had = m_imageProfile->shotWhite(was);
    m_reportRecord.whiteClipped = choice.lightestClipped;
    m_reportRecord.clippedPatches = choice.clipped;
    m_reportRecord.overexposed = choice.overexposed;
    // The neutral is read only when a white was found; otherwise the evaluator need not have
    // filled it.
    m_reportRecord.fileNeutral = found && now.hasNeutral;
    // The profile and its matches hold one shot white: a new one renders everything anew.
    if (found != had || (found && now != was))
        setShotWhite(found ? &now : nullptr);
}
