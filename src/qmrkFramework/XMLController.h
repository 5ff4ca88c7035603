// A self-contained reader of the style configuration: reads "style.xml" anew at each construction,
// takes the language from the product store, and changes nothing in the application (no identity,
// locale or translators). The update service request holds one.
#pragma once

#include <QDomDocument>
#include <QObject>
#include <QString>

class XMLController : public QObject
{
    Q_OBJECT

public:
    XMLController();

    QString findStyleElement(const QString& key) const;
    QString findCustomElement(const QString& key, const QString& fileName) const;

private:
    QString m_productName;
    QDomDocument m_doc;
    QString m_language;
};
