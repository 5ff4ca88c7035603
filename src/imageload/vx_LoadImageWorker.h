#pragma once
// Loads one chart image away from the GUI thread: moved to its own QThread, it reads the file
// into an image of its own (chart text and ICC chart profiles are first rendered into a chart
// TIFF), renders the previews and swaps the result into the caller's image, then reports
// success and finishes. Progress runs 0.0, up to 0.94 while the file is read, up to 0.99 while
// the previews are rendered, 0.99 at the hand-over.
//
// requestCancel may come from any thread at any time, also before the load starts; it reaches a
// running raw decode at once. Once it has returned, the caller's image is never written: the
// cancel test and the final swap share one lock. Every loadImage emits exactly one success and
// then finished; success(false) leaves the caller's image untouched and, unless the load was
// cancelled, gives a failureReason.

#include "Image.h"

#include <QMutex>
#include <QObject>
#include <QString>

class vx_LoadImageWorker : public QObject
{
    Q_OBJECT

public:
    // target must outlive the worker; tempPath is the private working folder, where the
    // rendered chart TIFF and a chart profile's text live (under unique names) during the load.
    vx_LoadImageWorker(Image& target, const QString& path, const QString& tempPath, bool autoExposure,
                       int columns, int rows);
    ~vx_LoadImageWorker() override;

    bool isCancelRequested() const;
    // Why the load failed, for the user (Image::loadError's phrases, translated under the
    // context "Image" where shown); empty before the load has ended, after a success and after
    // a cancel. Set before success(false) is emitted.
    QString failureReason() const;

    // The hooks handed to the worker's image, with the worker as their context.
    static bool isCancelReqCallback(void* worker);
    static void progressCallback(void* worker, double value);

public slots:
    void loadImage();
    void requestCancel();
    void updateProgress(double progressFraction);

signals:
    void finished();
    void progress(double progressFraction);
    void success(bool loaded);

private:
    // The load proper: Image::loadImage's result, or 1 when the chart could not be rendered.
    int load();
    // Renders chart text into a temporary TIFF and loads it (with autoExposure).
    int loadChartText(const QString& textPath, bool autoExposure);
    // The 'targ' text of an ICC chart profile, rendered and loaded; the profile itself becomes
    // the image's embedded profile.
    int loadChartProfile();
    // Keeps the worker's own reason of a failure; Image::eLoadFailed.
    int fail(const char* reason);

    bool _autoExposure;
    int _columns;
    int _rows;
    QString _path;
    QString _tempPath;
    Image& _image;
    Image _loadBuffer;
    bool _cancelRequested = false;
    QString _failureReason;
    mutable QMutex _cancelMutex;
};
