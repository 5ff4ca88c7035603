// libFuzzer target: a film-curve file (the settings format "xml" of qmrk_XmlFile) over arbitrary
// bytes, read as a key map and as a curve, whose tables then become a Bezier table and a spline.
// Curve files lie in the templates' folder; whatever one holds, reading it must end in time and in
// memory near its size (keys are not to repeat the path above them per level). Run with
// scripts/fuzz.sh fuzz_CurveFile <seconds>.
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "qmrk_ColorCurve.h"
#include "qmrk_XmlFile.h"

namespace {

void silent(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(silent);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    {
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        QMap<QString, QVariant> map;
        const bool read = qmrk_XmlFile::readXmlFile(in, map);
        // Every key names a path of at most the nesting the reader allows.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (it.key().count(QLatin1Char('/')) >= cMaxXmlDepth)
                abort();
        if (read) {
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            (void)qmrk_XmlFile::writeXmlFile(out, map);
        }
    }

    static const QString path = QDir::tempPath() + QStringLiteral("/vx_fuzz_curve_%1.xml").arg(getpid());
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }
    qmrk_ColorCurve curve;
    curve.load(path);
    for (int c = 0; c < curve.channels(); ++c) {
        if (curve.isEmpty(c))
            continue;
        qmrk_BezierLut lut = curve.toBezierLut(c);
        lut.compute();
        qmrk_Spline1 spline = curve.toSpline1(c);
        spline.init(true);
        (void)curve.isMonotonicallyInc(c);
    }
    return 0;
}
