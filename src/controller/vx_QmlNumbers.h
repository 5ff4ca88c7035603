// The figures of the QML pages, as the interface language writes and reads them (the shared
// helper of vx_LocaleNumbers.h): the pages import VxNumbers and call Numbers.text(value, decimals)
// and Numbers.value(text).
#pragma once

#include <QObject>
#include <QString>

#include "vx_LocaleNumbers.h"

#include <limits>

class vx_QmlNumbers : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // value with `decimals` decimals: "1,6" in German.
    Q_INVOKABLE QString text(double value, int decimals) const { return vx_numberText(value, decimals); }
    // The number a shown or typed text means, NaN for a text that is none.
    Q_INVOKABLE double value(const QString& text) const
    {
        return vx_numberFromText(text).value_or(std::numeric_limits<double>::quiet_NaN());
    }
};
