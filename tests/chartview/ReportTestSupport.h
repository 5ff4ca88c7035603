// Helpers of the QA report tests: records made by the test, and the outside tools (xmllint and
// poppler's pdfinfo, pdftotext, pdftoppm) that read the report back.
#pragma once

#include "vx_ReportRecord.h"
#include "vx_tool_run.h"

#include <QColor>
#include <QString>

// A patch row with the given number, name, delta E and verdict; fixed values, an orange reference
// swatch, a blue measured swatch and a green class colour.
inline vx_ReportPatch reportPatch(int index, const QString& name, double deltaE, bool passed = true)
{
    vx_ReportPatch p;
    p.index = index;
    p.colorName = name;
    p.deviceColor[0] = 0.5;
    p.deviceColor[1] = 0.25;
    p.deviceColor[2] = 0.125;
    p.referenceLab[0] = 50.0;
    p.referenceLab[1] = -12.5;
    p.referenceLab[2] = 20.0;
    p.measuredLab[0] = 51.0;
    p.measuredLab[1] = -11.5;
    p.measuredLab[2] = 19.0;
    p.referenceDeviceColor[0] = 1.0;
    p.referenceDeviceColor[1] = 0.5;
    p.referenceDeviceColor[2] = 0.0;
    p.measuredDeviceColor[0] = 0.0;
    p.measuredDeviceColor[1] = 0.4;
    p.measuredDeviceColor[2] = 0.8;
    p.deltaE = deltaE;
    p.toleranceColor = QColor(0, 170, 0);
    p.deltaL = 1.0;
    p.deltaA = 1.0;
    p.deltaB = -1.0;
    p.deltaC = 0.25;
    p.deltaH = -0.75;
    p.passed = passed;
    return p;
}

// A shot's EXIF values: exposure time, f-number, ISO, focal length, and the APEX shutter speed
// (tv) and aperture (av) values.
inline ExifInfo exif(ExifInfo::Rational exposure, ExifInfo::Rational fNumber = {}, int iso = 0,
                     ExifInfo::Rational focal = {}, ExifInfo::Rational tv = {}, ExifInfo::Rational av = {})
{
    ExifInfo e;
    e.exposureTime = exposure;
    e.fNumber = fNumber;
    e.isoSpeed = iso;
    e.focalLength = focal;
    e.shutterSpeed = tv;
    e.aperture = av;
    return e;
}

// A record with texts, one shot and n patches named "P1" ... "Pn".
inline vx_ReportRecord reportRecord(int n)
{
    vx_ReportRecord r;
    r.profileName = QStringLiteral("Studio Profile");
    r.profileType = QStringLiteral("ICC");
    r.colorToleranceModel = 2;
    r.cameraName = QStringLiteral("Camera One");
    r.targetFileNames << QStringLiteral("chart.tif");
    r.exifInfos << exif(ExifInfo::Rational(1, 125), ExifInfo::Rational(8, 1), 100, ExifInfo::Rational(50, 1));
    for (int i = 0; i < n; ++i) {
        r.patches << reportPatch(i + 1, QStringLiteral("P%1").arg(i + 1), 0.5 + i * 0.25);
        r.deltaEAll.accumulate(r.patches.last().deltaE);
    }
    r.deltaEAll.finalize();
    return r;
}
