// libFuzzer target: PatchGrid::loadFromFile over arbitrary bytes, once with nothing to compare
// (every file is taken) and once against a name and a rotation. A file that is taken must leave
// a grid whose lattice and sampling quadrilaterals can be computed; one that is not taken must
// leave the grid unchanged; with nothing to compare only a file larger than any restore file is
// refused. No pixmap: QPixmap needs a GUI application, whose platform plugin
// leaves allocations that the leak check at exit reports (the size comparison is a unit test).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSize>
#include <QString>
#include <QTransform>
#include <QtGlobal>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "PatchGrid.h"

namespace {

void silent(QtMsgType, const QMessageLogContext&, const QString&) {}

QString scratchFile(const uint8_t* data, size_t size)
{
    static const QString path = QDir::tempPath() + QStringLiteral("/vx_fuzz_grid_%1.rst").arg(getpid());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

bool same(PatchGrid& a, PatchGrid& b)
{
    for (int i = 0; i < PatchGrid::kPoints; ++i)
        if (a.pos(i) != b.pos(i) || a.selected(i) != b.selected(i)) return false;
    return a.stateOne() == b.stateOne();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(silent);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = scratchFile(data, size);

    PatchGrid grid;
    grid.setImageSize(QSize(64, 48));
    grid.setTargetSize(4, 6);
    grid.setInitialPositions();
    grid.setOtherPositions(-1);
    PatchGrid before = grid;
    if (!grid.loadFromFile(path, QStringLiteral("chart.tif"), 90, nullptr) && !same(grid, before)) abort();

    // With nothing to compare, every file the reader reads is taken; one it refuses (larger than
    // a restore file can be) must leave the grid as it was.
    PatchGrid any = before;
    if (!any.loadFromFile(path, QString(), -1, nullptr)) {
        if (qint64(size) <= PatchGrid::kMaxRestoreFileBytes || !same(any, before)) abort();
        return 0;
    }
    for (unsigned r = 0; r <= 4; ++r)
        for (unsigned c = 0; c <= 6; ++c) (void)any.point(c, r);
    any.calcColorPoints(5u, 3u, 0.5);
    QTransform rotate;
    rotate.rotate(90);
    any.calcRawColorPoints(rotate);
    return 0;
}
