// ./run.sh --sample: the end-to-end driver (EndToEnd.h) on the sample job that a first start
// installs, with its shot as the chart image; the written profile must open in LittleCMS.
//
//   vexa5-sample-run
//
// Prints the steps and the outcome; exit code 0 when the profile was written and opens.

#include <QCoreApplication>
#include <QFile>

#include <lcms2.h>

#include <cstdio>

#include "EndToEnd.h"

int main(int argc, char** argv)
{
    vx_EndToEnd run;
    {
        // the shipped files lie beside the program
        QCoreApplication paths(argc, argv);
        run.arguments = vx_sampleRunArguments();
    }
    vx_runEndToEnd(run);
    for (const QString& step : run.steps) std::printf("sample run: %s\n", qPrintable(step));
    if (!run.ok()) {
        std::fprintf(stderr, "sample run failed: %s\n", qPrintable(run.failure));
        return 1;
    }
    cmsHPROFILE profile = cmsOpenProfileFromFile(QFile::encodeName(run.profilePath).constData(), "r");
    if (!profile) {
        std::fprintf(stderr, "sample run: LittleCMS cannot open %s\n", qPrintable(run.profilePath));
        return 1;
    }
    cmsCloseProfile(profile);
    std::printf("sample run: %s written (mean delta E %.2f), LittleCMS opens it\n", qPrintable(run.profilePath),
                run.reportedMean);
    return 0;
}
