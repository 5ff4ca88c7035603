#include "XMLController.h"

#include <QLocale>
#include <QSettings>

#include "qmrkLanguage.h"
#include "qmrkPaths.h"
#include "qmrkStyle.h"

XMLController::XMLController()
    : m_language(QLocale::system().name().left(2))
{
    m_doc = qmrkReadStyleDocument(qmrkResourcesPath());
    m_productName = findStyleElement(QStringLiteral("product"));
    // Unlike the framework object: the vendor as written (no replacement of an empty one) and no
    // language from the style configuration.
    const QSettings store(findStyleElement(QStringLiteral("vendor")), m_productName);
    m_language = qmrkChooseLanguage(store, QString(), QLocale::system().name());
}

QString XMLController::findStyleElement(const QString& key) const
{
    return qmrkFindStyle(m_doc, qmrkResourcesPath(), m_productName, m_language, key);
}

QString XMLController::findCustomElement(const QString& key, const QString& fileName) const
{
    return qmrkFindCustom(qmrkResourcesPath(), key, fileName);
}
