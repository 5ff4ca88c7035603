// The interface through which the rest of the program reaches a profiling job: its targets and
// their pictures, the job file and the pages' texts, the chart images of the current target with
// the signals of their background loads, the film curve, the patch grid, the profile naming and
// the preparation of a profiling run. "Current" means the job's current target throughout.
#pragma once

#include "csContext.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

struct ExifInfo;
class PatchGrid;
class RawImageIF;
class Target;
class TransferFunctionIF;
class csSpectrum;
class qmrk_BezierLut;
class qmrk_ColorCurve;
class qmrk_Spline1;
class vx_jobExpertSettings;
struct EXPERT_SETTINGS;

// What the pages show of a job's current target.
struct TargetMetaData
{
    QString vendor;
    QString model;
    int referenceLines = 0;
    int columns = 0;
    int rows = 0;
    bool isSpectral = false;
};

class vx_JobIF : public QObject
{
    Q_OBJECT

public:
    // Held as int: a value read from elsewhere may be none of these ("?").
    enum eProfileType : int { eICC = 0, eDNG = 1, eICC_C1 = 2 };

    // New jobs; the caller owns them.
    static vx_JobIF* create(const QString& filmCurvesDirPath, const QString& tempDirPath);
    static vx_JobIF* create(const QString& filmCurvesDirPath, const QString& tempDirPath,
                            const QString& profileName, const QString& chartImageFilePath,
                            const QString& whiteImageFilePath);
    static QString prepareProfileName(const QString& name, const QString& extension, int index,
                                      bool numbered, bool& flag);

    virtual const QString& jobID() const = 0;
    // The name, or the ID while the name is empty.
    virtual const QString& humanReadableJobName() const = 0;
    virtual void setHumandReadableJobName(const QString& name) = 0;
    virtual const QString& humanReadableTargetName() const = 0;
    virtual bool initiallyDisabled() const = 0;
    virtual void setGammaLut(const qmrk_BezierLut& lut) = 0;
    // The film curve, only for a Capture One ICC profile from raw shots; else null.
    virtual const qmrk_BezierLut* gammaLut() const = 0;
    virtual void setGammaCurve(const qmrk_Spline1& curve) = 0;
    virtual const qmrk_Spline1* gammaCurve() const = 0;
    virtual TargetMetaData targetMetaData() const = 0;
    // The picture of target index (below 0: the current one); null outside the targets.
    virtual QPixmap targetImage(int index) const = 0;
    virtual void readFromXML(const QString& path) = 0;
    virtual QString makeUIXMLString() = 0;
    virtual QString makeExportXMLString() = 0;
    // The light and the observer a run saw the chart's spectra under; the job keeps its own copy
    // of the light (null clears it).
    virtual void setIlluminantSpectrum(const csSpectrum* spectrum, csContext::Observer observer) = 0;
    virtual const csSpectrum* illuminantSpectrum() const = 0;
    virtual csContext::Observer illuminantObserver() const = 0;
    virtual void setTargetIlluminant(const QString& name) = 0;
    virtual const QString& targetIlluminant() const = 0;
    virtual void resetRuntime() = 0;
    virtual bool loadPatchGrid(int rotationAngle) = 0;
    virtual void resetPatchGrid() = 0;
    virtual void savePatchGrid(int rotationAngle) const = 0;
    virtual bool hasFilmCurve(const QString& cameraName) const = 0;
    virtual bool writeFilmCurve(const qmrk_ColorCurve& curve, const QString& cameraName) const = 0;
    // shotRotations: the angle the chart view turns each shot by, by the shot's path; each
    // target's grid is saved for the angle of its own shot (0 for a shot not in it). 0 when the
    // run is started; 7 when a target's reference data did not load (unusableReferenceTarget); 8 when
    // spectral reference data name a light whose file gives no spectrum; 9 when that file's
    // spectrum holds no light (no value above 0).
    virtual int prepare(QString& profileFileName, bool connectionSpaceXYZ, int optimization,
                        csContext::Illuminant illuminant, const QString& illuminantFile,
                        EXPERT_SETTINGS* expert, bool filmMode, const qmrk_BezierLut* gammaLut,
                        const qmrk_Spline1* gammaCurve, double gamma, double value2,
                        const QMap<QString, int>& shotRotations) = 0;
    // The folder the profile goes to, with a trailing "/".
    virtual QString profileBasePath() const = 0;
    // The file a run started now writes: the folder, the profile name and its extension.
    QString profileFilePath() const
    {
        bool numbered = false;
        return profileBasePath() + prepareProfileName(profileName(), profileExtension(), 0, false, numbered);
    }
    virtual const QString& profileName() const = 0;
    virtual void setProfileName(const QString& name) = 0;
    virtual const QString& profilePrefix() const = 0;
    virtual void setProfilePrefix(const QString& prefix) = 0;
    virtual const QString& profileExtension() const = 0;
    virtual void setProfileExtension(const QString& extension) = 0;
    virtual QString profileTypeString() const = 0;
    virtual eProfileType profileType() const = 0;
    virtual void setProfileType(eProfileType type) = 0;
    virtual bool useWhite() const = 0;
    virtual void setUseWhite(bool use) = 0;
    virtual const QString& referenceFilePath() const = 0;
    // Loads the current target's chart model; true when it loaded.
    virtual bool updateTarget() = 0;
    virtual bool isChartImageFileICC() const = 0;
    virtual bool isChartImageFileTxt() const = 0;
    virtual bool isChartImageFileTxtForDCP() const = 0;
    virtual QStringList chartImageFileNames() const = 0;
    virtual QString chartImageFileName(int index) const = 0;
    virtual const QString& chartImageFilePath(int index) const = 0;
    virtual void setChartImageFilePath(const QString& path) = 0;
    virtual QString whiteImageFileName() const = 0;
    virtual const QString& whiteImageFilePath() const = 0;
    virtual void setWhiteImageFilePath(const QString& path) = 0;
    virtual QString cameraName() const = 0;
    virtual const QString& cameraMake() const = 0;
    virtual const QString& cameraModel() const = 0;
    virtual QSize imageOrgSize() const = 0;
    virtual QSize imageSize() const = 0;
    virtual bool isC1Images() const = 0;
    virtual bool isC1Image() const = 0;
    virtual bool isRawImages() const = 0;
    virtual bool isRawImage() const = 0;
    virtual const TransferFunctionIF* transferFunction() const = 0;
    virtual const ExifInfo* exifInfo() const = 0;
    virtual QVector<ExifInfo> exifInfos() const = 0;
    virtual const QPixmap* chartPixmap() const = 0;
    virtual const QPixmap* chartPixmapPretty() const = 0;
    virtual bool convertToPrettyColor(double* values, int count) const = 0;
    virtual const RawImageIF* rawChartImage() const = 0;
    virtual const RawImageIF* rawChartC1Tif() const = 0;
    virtual const QPixmap* whitePixmap() const = 0;
    virtual const RawImageIF* rawWhiteImage() const = 0;
    virtual vx_jobExpertSettings* expertSettings() = 0;
    virtual bool isC1InsteadOfDCP() const = 0;
    virtual Target* target() = 0;
    virtual PatchGrid* patchGrid() = 0;
    virtual int loadTarget(bool convertReference) = 0;
    // The first target whose reference data (or the chart definition they go with) did not load
    // at its last load, -1 when none; and why, in words, as the end of a sentence ("they cannot
    // be read as CGATS text"), empty for a target whose load succeeded.
    virtual int unusableReferenceTarget() const = 0;
    virtual QString referenceFaultText(int target) const = 0;
    // Each chart's reference lifted in its lightness, or as it was loaded, as a profile of the
    // profile type method (EXPERT_SETTINGS::method) is made for it and judged against it; called
    // with the type of the run whenever the type may have changed since the chart loaded.
    virtual void matchReferenceToProfileType(int method) = 0;
    virtual const QList<QString>& chartImageFilePathList() const = 0;
    virtual int currentTarget() const = 0;
    // Brings every shot the job holds to the Auto Exposure its settings ask for now, as a load
    // would have; true (and shotsExposureChanged) when a shot's samples changed.
    virtual bool conformShotsToExposureSetting() = 0;

signals:
    void chartImageProgress(double progress);
    // After a chart image load: on success the camera whose film curve is missing (empty when
    // none is); on failure the reader's reason (Image::loadError's phrases), empty when the
    // load's result was no longer wanted (a newer shot, a reset), which is no failure.
    void chartImageLoaded(bool success, QString message);
    void chartImageLoading(bool loading);
    void chartC1TifProgress(double progress);
    void chartC1TifLoaded(int code);
    void chartWhiteProgress(double progress);
    void chartWhiteLoaded(bool success);
    // The shots' samples were brought to another exposure: previews and measurements are anew.
    void shotsExposureChanged();
};
