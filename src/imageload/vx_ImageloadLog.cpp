#include "vx_ImageloadLog.h"

#include <QString>

#include <tiffio.h>

#include <cstdarg>

Q_LOGGING_CATEGORY(vxImageload, "vx.imageload", QtInfoMsg)

namespace {

// libtiff's own words on a file it reads or writes: debug lines of this category, since the
// readers report every failure they lead to with a reason of their own.
void tiffMessage(const char* module, const char* format, va_list ap)
{
    const QString text = QString::vasprintf(format, ap);
    if (module && *module)
        qCDebug(vxImageload, "%s: %s", module, qPrintable(text));
    else
        qCDebug(vxImageload, "%s", qPrintable(text));
}

// Installed once, when the library is loaded; libtiff's handlers are process-wide.
const bool kTiffMessagesRouted = [] {
    TIFFSetErrorHandler(&tiffMessage);
    TIFFSetWarningHandler(&tiffMessage);
    return true;
}();

} // namespace
