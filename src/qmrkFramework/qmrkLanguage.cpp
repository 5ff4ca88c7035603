#include "qmrkLanguage.h"

#include <QCoreApplication>
#include <QSettings>

#include "qmrkPaths.h"

QString qmrkChooseLanguage(const QSettings& productStore, const QString& styleLanguage, const QString& localeName)
{
    if (productStore.contains(QStringLiteral("language")))
        return productStore.value(QStringLiteral("language")).toString();
    if (productStore.contains(QStringLiteral("languageCode")))
        return productStore.value(QStringLiteral("languageCode")).toString();
    if (!styleLanguage.isEmpty()) return styleLanguage;
    return localeName.left(2);
}

bool qmrkInstallTranslator(QTranslator& translator, const QString& resources, const QString& stem,
                           const QString& language)
{
    if (translator.load(resources + stem + qmrkFileLanguage(language) + ".qm") ||
        translator.load(resources + stem + "en.qm"))
        return QCoreApplication::installTranslator(&translator);
    return false;
}
