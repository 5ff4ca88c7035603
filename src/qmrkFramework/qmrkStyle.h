// Lookup of the style configuration: "style.xml" in the resources folder, one root element whose
// direct child elements each hold one value (tag = key, text = value), with per-language override
// files product + "_" + language + ".xml" and product + "_en.xml" beside it. The framework object
// and XMLController both answer through these functions.
#pragma once

#include <QDomDocument>
#include <QString>

// Reads resources + "/style.xml". A file that cannot be opened or parsed gives an empty document
// and the debug lines "failed to open %s" / "failed to parse %s".
QDomDocument qmrkReadStyleDocument(const QString& resources);

// The text of the first direct child element of the root named key whose text is not empty.
QString qmrkFindInDocument(const QDomDocument& doc, const QString& key);

// The value of key in another file: a file name holding a "/" is used as the path, a bare name
// lies in the resources folder. A missing file gives empty text silently.
QString qmrkFindCustom(const QString& resources, const QString& key, const QString& fileName);

// The value of key in the style document; when empty, in the override file of the language, then
// in the English override file.
QString qmrkFindStyle(const QDomDocument& doc, const QString& resources, const QString& product,
                      const QString& language, const QString& key);
