#pragma once
// The imageload fuzzers hand their bytes to readers that take a path: one scratch file per
// process in the temporary folder, rewritten for every input.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <tiffio.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

// The readers' debug lines and libtiff's warnings would cost more than the reading itself.
inline void fuzzDropMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

inline QString fuzzScratchFile(const char* suffix, const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        qInstallMessageHandler(fuzzDropMessages);
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandler(nullptr);
        return true;
    }();
    (void)quiet;
    static const QString base = QDir::tempPath() + QStringLiteral("/vx_fuzz_%1").arg(getpid());
    const QString path = base + QLatin1String(suffix);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && data)
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}
