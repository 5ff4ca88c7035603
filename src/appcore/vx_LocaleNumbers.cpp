/*
 * Writes and reads numbers through interfaceLocale, so the display functions and the parser share
 * one decimal sign and one rule on group separators.
 */
#include "vx_LocaleNumbers.h"

#include <QLocale>

#include <cmath>

namespace {

// The interface language's locale, without group separators either way.
QLocale interfaceLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

// QLocale reads "inf" and "nan" as valid numbers; they are turned into no value here.
std::optional<double> finite(bool ok, double v) { return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt; }

} // namespace

QString vx_numberText(double value, int decimals) { return interfaceLocale().toString(value, 'f', decimals); }

QString vx_shortNumberText(double value, int decimals)
{
    const QLocale locale = interfaceLocale();
    QString s = locale.toString(value, 'f', decimals);
    // In German with one decimal this is ",0": "4,0" becomes "4", while "4,5" stays.
    const QString zeros = locale.decimalPoint() + QString(decimals, locale.zeroDigit());
    if (decimals > 0 && s.endsWith(zeros)) s.chop(zeros.size());
    // -0.04 with one decimal is written "-0,0" and cut to "-0", so the sign is dropped here.
    return s == QString(locale.negativeSign()) + locale.zeroDigit() ? QString(locale.zeroDigit()) : s;
}

QString vx_signedNumberText(double value, int decimals)
{
    const QLocale locale = interfaceLocale();
    // The sign follows the rounded value: 0.04 with one decimal gives round(0.4) = 0, hence no
    // "+".
    const double rounded = std::round(value * std::pow(10.0, decimals));
    if (rounded == 0.0) return locale.toString(0.0, 'f', decimals);
    const QString s = locale.toString(value, 'f', decimals);
    return rounded > 0.0 ? locale.positiveSign() + s : s;
}

QString vx_generalNumberText(double value, int digits) { return interfaceLocale().toString(value, 'g', digits); }

std::optional<double> vx_numberFromText(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    double v = interfaceLocale().toDouble(t, &ok);
    // The interface language's reading wins; the C locale is tried only when it fails.
    if (ok) return finite(ok, v);
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    v = c.toDouble(t, &ok);
    return finite(ok, v);
}
