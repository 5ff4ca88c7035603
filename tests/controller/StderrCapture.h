// What the code between start and stop writes to standard error (the file descriptor, so that
// fprintf and Qt's messages alike are caught).
#pragma once

#include <QFile>
#include <QString>

#include <cstdio>
#include <unistd.h>

#include "vx_test_env.h"

class StderrCapture
{
public:
    StderrCapture() : mPath(QString::fromStdString(vxTestSandbox()) + "/stderr.txt")
    {
        std::fflush(stderr);
        mSaved = dup(2);
        FILE* f = std::fopen(QFile::encodeName(mPath).constData(), "w");
        dup2(fileno(f), 2);
        std::fclose(f);
    }
    ~StderrCapture() { stop(); }
    // Restores standard error (once) and answers what was written.
    QString stop()
    {
        if (mSaved >= 0) {
            std::fflush(stderr);
            dup2(mSaved, 2);
            close(mSaved);
            mSaved = -1;
        }
        QFile f(mPath);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    QString mPath;
    int mSaved = -1;
};
