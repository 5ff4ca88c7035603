// Shared by the target, measurement-file and patch-grid tests: CGATS texts made from tables and
// targets loaded the way a job loads them.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "Target.h"

// A CGATS text with the given columns and rows of fields (each row as one space-separated text).
inline QString cgatsText(const QStringList& columns, const QStringList& rows)
{
    QString text = QStringLiteral("CGATS.17\nORIGINATOR \"vexa tests\"\nNUMBER_OF_FIELDS %1\nBEGIN_DATA_FORMAT\n")
                       .arg(columns.size());
    text += columns.join(QLatin1Char(' ')) + QStringLiteral("\nEND_DATA_FORMAT\nNUMBER_OF_SETS %1\nBEGIN_DATA\n").arg(rows.size());
    for (const QString& row : rows) text += row + QLatin1Char('\n');
    return text + QStringLiteral("END_DATA\n");
}

// Loads a target in the job's order: reference pass 1, definition, reference pass 2. The first
// code that is not 0, or 0.
inline int loadTarget(Target& target, const QString& reference, const QString& definition, int rows, int columns)
{
    target.rows(rows);
    target.columns(columns);
    if (!target.refIsISO12642(reference)) return -1;
    int code = target.loadReferenceFromISO12642(reference, 1);
    if (code == 0) code = target.loadDefFromISO12642(definition);
    if (code == 0) code = target.loadReferenceFromISO12642(reference, 2);
    return code;
}

// A definition of n patches named A1, A2, ... with the given control codes (cycled) and no RGB.
inline QString definitionText(int n, const QStringList& controls = {QStringLiteral("N")})
{
    QStringList rows;
    for (int i = 0; i < n; ++i)
        rows << QStringLiteral("%1 A%2 %3").arg(i + 1).arg(i + 1).arg(controls.at(i % controls.size()));
    return cgatsText({QStringLiteral("SAMPLE_ID"), QStringLiteral("SAMPLE_LOC"), QStringLiteral("CONTROL")}, rows);
}

// Lab reference data for n patches: L* = 10 + i, a* = i - 5, b* = 2 i - 20.
inline QString labReferenceText(int n)
{
    QStringList rows;
    for (int i = 0; i < n; ++i) rows << QStringLiteral("%1 %2 %3 %4").arg(i + 1).arg(10 + i).arg(i - 5).arg(2 * i - 20);
    return cgatsText({QStringLiteral("SAMPLE_ID"), QStringLiteral("LAB_L"), QStringLiteral("LAB_A"), QStringLiteral("LAB_B")},
                     rows);
}

// Wavelengths from..to in steps.
inline std::vector<int> range(int from, int to, int step)
{
    std::vector<int> r;
    for (int w = from; w <= to; w += step) r.push_back(w);
    return r;
}

// Spectral reference data: columns prefix + wavelength, value(set, wavelength) for each patch.
inline QString spectralText(const QString& prefix, const std::vector<int>& wavelengths, int patches,
                            const std::function<double(int, int)>& value)
{
    QStringList columns = {QStringLiteral("SAMPLE_ID")};
    for (int w : wavelengths) columns << prefix + QString::number(w);
    QStringList rows;
    for (int i = 0; i < patches; ++i) {
        QString row = QString::number(i + 1);
        for (int w : wavelengths) row += QLatin1Char(' ') + QString::number(value(i, w), 'g', 10);
        rows << row;
    }
    return cgatsText(columns, rows);
}
