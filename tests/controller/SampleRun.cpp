// ./run.sh --sample: the end-to-end driver (EndToEnd.h) on the sample job that a first start
// installs, with its shot as the chart image, on to the quality view; the written profile must
// open in LittleCMS, and the mean told is the quality view's.
//
//   vexa5-sample-run
//
// It runs in a private home folder made for the run under $TMPDIR (HOME, the XDG data, config and
// cache folders and TMPDIR in it), so that it is a first start whatever the user has, and no job,
// profile, setting or cache of the user's is read, replaced or added to. The folder is kept: the
// profile stays in it, and the last line names both.
// Prints the steps and the outcome; exit code 0 when the profile was written and opens.

#include <QCoreApplication>
#include <QFile>

#include <lcms2.h>

#include <cstdio>

#include "EndToEnd.h"
#include "vx_private_home.h"

int main(int argc, char** argv)
{
    const std::string home = vxMakePrivateHome("vexa5-sample", vxSystemFolders::Machine);
    if (home.empty()) {
        std::perror("sample run: cannot make its private home folder");
        return 1;
    }
    std::printf("sample run: in the private home folder %s\n", home.c_str());
    vx_EndToEnd run;
    {
        // the shipped files lie beside the program
        QCoreApplication paths(argc, argv);
        run.arguments = vx_sampleRunArguments();
    }
    // the figure told is the one the user is shown: the quality view's, as the report's
    run.afterResult = [&run](QQuickWindow* window) { vx_toQualityView(run, window); };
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
    std::printf("sample run: mean delta E %.2f, LittleCMS opens the profile\n", run.shownMean);
    std::printf("sample run: the profile is %s (in the run's private home folder %s; remove that folder when done)\n",
                qPrintable(run.profilePath), home.c_str());
    return 0;
}
