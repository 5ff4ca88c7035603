// The words of a save whose folder the disk failed to record.

#include "vx_SavedWithDiskError.h"

#include <QCoreApplication>

QString vx_savedWithDiskErrorTitle() { return QCoreApplication::translate("vx_SavedWithDiskError", "Saved With a Disk Error"); }

QString vx_savedWithDiskErrorText(const QStringList& paths)
{
    if (paths.size() == 1)
        return QCoreApplication::translate("vx_SavedWithDiskError",
                                           "The file \"%1\" was written, but the disk reported an error while "
                                           "recording it: it may be lost if the computer stops now.")
            .arg(paths.first());
    // Each name in the quotation marks of the interface language, on a line of its own, so that
    // each full path reads as one; what happened first, so that it is said before the list.
    QStringList quoted;
    for (const QString& path : paths)
        quoted << QCoreApplication::translate("vx_SavedWithDiskError", "\"%1\"").arg(path);
    return QCoreApplication::translate("vx_SavedWithDiskError",
                                       "Files were written, but the disk reported an error while recording them: "
                                       "they may be lost if the computer stops now. The files:\n%1")
        .arg(quoted.join(QLatin1Char('\n')));
}
