#include "RegularFile.h"

#include <QFile>

#include <sys/stat.h>

namespace vx_platform {

const char* const cNotARegularFile = "not a regular file";

bool checkRegularFile(const QString& path, QString* message)
{
    struct stat st;
    if (stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return true;
    if (message)
        *message = QLatin1String(cNotARegularFile);
    return false;
}

} // namespace vx_platform
