#include "qmrkStyle.h"
#include "vx_FrameworkLog.h"

#include <QDir>
#include <QFile>
#include <QtDebug>

#include "qmrkPaths.h"

QDomDocument qmrkReadStyleDocument(const QString& resources)
{
    QDomDocument doc(QStringLiteral("applicationstyle"));
    // The bundle's two places of style.xml are one folder here.
    const QString path = resources + "/style.xml";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) qCDebug(vxFramework, "failed to open %s", qPrintable(path));
    if (!doc.setContent(&file, false)) {
        qCDebug(vxFramework, "failed to parse %s", qPrintable(path));
        doc = QDomDocument(QStringLiteral("applicationstyle"));
    }
    return doc;
}

QString qmrkFindInDocument(const QDomDocument& doc, const QString& key)
{
    for (QDomNode n = doc.documentElement().firstChild(); !n.isNull(); n = n.nextSibling()) {
        const QDomElement e = n.toElement();
        if (e.isNull() || e.tagName() != key) continue;
        const QString text = e.text();
        if (!text.isEmpty()) return text;
    }
    return QString();
}

QString qmrkFindCustom(const QString& resources, const QString& key, const QString& fileName)
{
    const QString name = QDir::fromNativeSeparators(fileName);
    const QString path = name.contains('/') ? name : resources + "/" + name;
    QFile file(path);
    if (!file.exists()) return QString();
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(vxFramework, "failed to open %s", qPrintable(path));
        return QString();
    }
    QDomDocument doc;
    if (!doc.setContent(&file, false)) {
        qCDebug(vxFramework, "failed to parse %s", qPrintable(path));
        return QString();
    }
    return qmrkFindInDocument(doc, key);
}

QString qmrkFindStyle(const QDomDocument& doc, const QString& resources, const QString& product,
                      const QString& language, const QString& key)
{
    QString value = qmrkFindInDocument(doc, key);
    if (value.isEmpty())
        value = qmrkFindCustom(resources, key, product + "_" + qmrkFileLanguage(language) + ".xml");
    if (value.isEmpty()) value = qmrkFindCustom(resources, key, product + "_en.xml");
    return value;
}
