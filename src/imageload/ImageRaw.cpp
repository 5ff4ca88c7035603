// The camera raw reader of Image: the decoder's entry with dcraw's argument vector, this image's
// hooks as its callbacks, the pixel buffer and EXIF record as its output.

#include "DcrawAdapter.h"
#include "Image.h"

#include <QByteArray>

#include <string>
#include <vector>

int Image::loadRawImage(const QString& path)
{
    const QByteArray file = path.toUtf8();
    std::vector<QByteArray> args = {"dcraw", "-v", "-T", "-4", "-o", "0", "-r", "1", "1", "1", "1", file};
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    dcraw_initCallbacks(this, image_progressCallback, image_isCancelReqCallback, _loadProgressEnd);
    std::string message;
    dcraw_main(int(args.size()), argv.data(), &_rawImage, &_exifInfo, kExtentGoal, &message);
    dcraw_initCallbacks(nullptr, nullptr, nullptr, 1.0);

    if (_rawImage.type() == 0) {
        // The decoder's (and LibRaw's) own words; a cancelled decode is no failure to report.
        _loadError = isCancelRequested() ? QString() : QString::fromStdString(message);
        return eLoadFailed;
    }
    _rawImageType = _rawImage.channels() == 1 ? eModelGrey : eModelRGB;
    _make = QString::fromUtf8(_rawImage.make());
    _model = QString::fromUtf8(_rawImage.model());
    _uniqueModel = QString::fromUtf8(_rawImage.uniqueCameraModel());
    _isRaw = true;
    return eLoaded;
}
