#pragma once
// The settings format "xml" of the curve files: a QSettings key path a/b/c becomes the nested XML
// elements a, b and c, the innermost holding the value as text. qmrk_XmlFile owns one QSettings
// store of that format on one file.
//
// Element names: a key part that is a whole number is written as "arrayElement_" + the number;
// any other part that is not a valid XML name (one that begins with a digit, holds a blank, a
// colon ...) has the offending characters written as _xHHHH_ (the escape XML Schema tools use),
// and a literal "_xHHHH_" in a key is itself escaped, so every key that is written reads back as
// it was. writeXmlFile refuses (returns false, and QSettings then keeps the old file) what
// readXmlFile could not read back: empty key parts, keys under more than one root, and values
// with characters that XML 1.0 does not allow. readXmlFile refuses (returns false) a document
// nested deeper than cMaxXmlDepth elements.

#include <QIODevice>
#include <QMap>
#include <QSettings>
#include <QString>
#include <QVariant>

// The deepest nesting of elements any XML file of the program's own kinds is read with (curve
// files, job files, templates, sets). Real files nest fewer than ten levels; a file nested deeper
// is refused before it is read, since readers of a deeper tree grow with the square of its depth
// (or, freeing it recursively, run out of stack).
constexpr int cMaxXmlDepth = 64;

class qmrk_XmlFile
{
public:
    static QSettings::Format sXmlFormat;

    explicit qmrk_XmlFile(const QString& path);
    virtual ~qmrk_XmlFile();

    qmrk_XmlFile(const qmrk_XmlFile&) = delete;
    qmrk_XmlFile& operator=(const qmrk_XmlFile&) = delete;

    void beginGroup(const QString& prefix);
    void endGroup();
    QString group() const;
    int beginReadArray(const QString& prefix);
    void beginWriteArray(const QString& prefix, int size = -1);
    void endArray();
    void setArrayIndex(int i);
    void setValue(const QString& key, const QVariant& value);
    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;

    // Removes every key of the store, so that a file written anew holds none of the old keys.
    void clear();
    // Writes pending changes now (the destructor does so too); false when they could not be
    // written (the file then keeps its old content). A damaged old file does not count as a
    // failure: it is replaced.
    bool sync();
    QSettings::Status status() const;

    static bool readXmlFile(QIODevice& device, QMap<QString, QVariant>& map);
    static bool writeXmlFile(QIODevice& device, const QMap<QString, QVariant>& map);

    // Element name of one key part, and back.
    static QString encodeElementName(const QString& keyPart);
    static QString decodeElementName(const QString& elementName);

private:
    QSettings* m_settings;
};
