// Build-time maker of the sample job's files: the sample chart's template, reference data, picture
// and shot (SampleChart.h) in every folder given, so that a first start has a complete job to try
// the whole workflow on.
//
//   vx_make_sample_job <templates folder>...

#include <QFile>

#include <cstdio>

#include "SampleChart.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder>...\n", argv[0]);
        return 2;
    }
    const vx_SampleChart chart = vx_sampleChart();
    for (int i = 1; i < argc; ++i) {
        if (!vx_writeSampleChart(QFile::decodeName(argv[i]), chart)) {
            std::fprintf(stderr, "cannot write the sample files into %s\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
