// The settings format "xml": QSettings keys as nested XML elements.

#include "qmrk_XmlFile.h"

#include <QStringList>
#include <QVector>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString kArrayElementPrefix = QStringLiteral("arrayElement_");

// Element names are kept to ASCII name characters: every XML reader accepts them, whatever
// edition of the name rules it follows. Everything else is escaped.
bool isNameStart(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
}

bool isNameChar(QChar c)
{
    const ushort u = c.unicode();
    return isNameStart(c) || (u >= '0' && u <= '9') || u == '-' || u == '.';
}

bool isHex(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// "_xHHHH_" at position i.
bool isEscapeAt(const QString& s, int i)
{
    if (i + 7 > s.size() || s[i] != QLatin1Char('_') || s[i + 1] != QLatin1Char('x')
        || s[i + 6] != QLatin1Char('_'))
        return false;
    for (int k = 2; k < 6; ++k)
        if (!isHex(s[i + k]))
            return false;
    return true;
}

QString escapeChar(QChar c)
{
    return QLatin1String("_x")
        + QStringLiteral("%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0')).toUpper()
        + QLatin1Char('_');
}

QString escapeNameChars(const QString& part, bool fromStart)
{
    QString out;
    out.reserve(part.size());
    for (int i = 0; i < part.size(); ++i) {
        const QChar c = part[i];
        const bool ok = (fromStart && i == 0) ? isNameStart(c) : isNameChar(c);
        if (!ok || isEscapeAt(part, i))
            out += escapeChar(c);
        else
            out += c;
    }
    return out;
}

bool isValidName(const QString& name)
{
    if (name.isEmpty() || !isNameStart(name[0]))
        return false;
    for (QChar c : name)
        if (!isNameChar(c))
            return false;
    return true;
}

// Characters of XML 1.0 (a surrogate counts only as half of a pair).
bool isValidText(const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        const ushort u = text[i].unicode();
        if (u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u < 0xD800)
            || (u >= 0xE000 && u <= 0xFFFD))
            continue;
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

bool isXmlWhitespace(const QString& text)
{
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u != ' ' && u != '\t' && u != '\n' && u != '\r')
            return false;
    }
    return true;
}

QSettings::Format registerXmlFormat()
{
    return QSettings::registerFormat(QStringLiteral("xml"), &qmrk_XmlFile::readXmlFile,
                                     &qmrk_XmlFile::writeXmlFile, Qt::CaseSensitive);
}

} // namespace

QSettings::Format qmrk_XmlFile::sXmlFormat = registerXmlFormat();

qmrk_XmlFile::qmrk_XmlFile(const QString& path)
    : m_settings(new QSettings(path, sXmlFormat))
{
}

qmrk_XmlFile::~qmrk_XmlFile()
{
    delete m_settings;
}

void qmrk_XmlFile::beginGroup(const QString& prefix) { m_settings->beginGroup(prefix); }
void qmrk_XmlFile::endGroup() { m_settings->endGroup(); }
QString qmrk_XmlFile::group() const { return m_settings->group(); }
int qmrk_XmlFile::beginReadArray(const QString& prefix) { return m_settings->beginReadArray(prefix); }
void qmrk_XmlFile::beginWriteArray(const QString& prefix, int size) { m_settings->beginWriteArray(prefix, size); }
void qmrk_XmlFile::endArray() { m_settings->endArray(); }
void qmrk_XmlFile::setArrayIndex(int i) { m_settings->setArrayIndex(i); }
void qmrk_XmlFile::setValue(const QString& key, const QVariant& value) { m_settings->setValue(key, value); }

QVariant qmrk_XmlFile::value(const QString& key, const QVariant& defaultValue) const
{
    return m_settings->value(key, defaultValue);
}

void qmrk_XmlFile::clear() { m_settings->clear(); }

bool qmrk_XmlFile::sync()
{
    m_settings->sync();
    // A format error only says the old file could not be read; it has been replaced all the same.
    return m_settings->status() != QSettings::AccessError;
}

QSettings::Status qmrk_XmlFile::status() const
{
    return m_settings->status();
}

QString qmrk_XmlFile::encodeElementName(const QString& keyPart)
{
    if (keyPart.isEmpty())
        return QString();
    bool isNumber = false;
    keyPart.toInt(&isNumber);
    if (isNumber)
        return kArrayElementPrefix + escapeNameChars(keyPart, false);
    QString name = escapeNameChars(keyPart, true);
    // A part that merely looks like an array element must not lose its prefix when read back.
    if (name.startsWith(kArrayElementPrefix))
        name = escapeChar(name[0]) + name.mid(1);
    return name;
}

QString qmrk_XmlFile::decodeElementName(const QString& elementName)
{
    QString name = elementName;
    if (name.startsWith(kArrayElementPrefix))
        name.remove(0, kArrayElementPrefix.size());
    QString out;
    out.reserve(name.size());
    for (int i = 0; i < name.size(); ++i) {
        if (isEscapeAt(name, i)) {
            out += QChar(ushort(name.midRef(i + 2, 4).toUInt(nullptr, 16)));
            i += 6;
        } else {
            out += name[i];
        }
    }
    return out;
}

bool qmrk_XmlFile::writeXmlFile(QIODevice& device, const QMap<QString, QVariant>& map)
{
    // An empty store is an empty file, which QSettings reads back as no keys; a declaration
    // without a root element would not parse.
    if (map.isEmpty())
        return true;

    // Everything is checked before the first byte is written.
    struct Entry
    {
        QStringList names;
        QString text;
    };
    QVector<Entry> entries;
    entries.reserve(map.size());
    QString root;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        Entry e;
        for (const QString& part : it.key().split(QLatin1Char('/'), Qt::KeepEmptyParts)) {
            const QString name = encodeElementName(part);
            if (!isValidName(name))
                return false;
            e.names.append(name);
        }
        if (root.isEmpty())
            root = e.names.first();
        else if (e.names.first() != root)
            return false; // a second root element is not a well-formed document
        e.text = it.value().toString();
        if (!isValidText(e.text))
            return false;
        entries.append(e);
    }

    QXmlStreamWriter writer(&device);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    QStringList previous;
    for (const Entry& e : entries) {
        int common = 0;
        while (common < previous.size() && common < e.names.size()
               && previous[common] == e.names[common])
            ++common;
        for (int k = previous.size(); k > common; --k)
            writer.writeEndElement();
        for (int k = common; k < e.names.size(); ++k)
            writer.writeStartElement(e.names[k]);
        writer.writeCharacters(e.text);
        previous = e.names;
    }
    for (int k = previous.size(); k > 0; --k)
        writer.writeEndElement();
    writer.writeEndDocument();
    return !writer.hasError();
}

bool qmrk_XmlFile::readXmlFile(QIODevice& device, QMap<QString, QVariant>& map)
{
    QXmlStreamReader reader(&device);
    // The key of the innermost open element (the names of the open elements joined by "/"),
    // grown and cut back as elements open and close, and where it stood before each of them:
    // joining the whole path anew for every text would cost its length each time.
    QString key;
    QVector<int> openedAt;
    // The text of the innermost open element, gathered over every piece the reader hands out
    // (long texts and entity references arrive in several pieces).
    QString text;
    auto flush = [&]() {
        if (!openedAt.isEmpty() && !text.isEmpty() && !isXmlWhitespace(text))
            map.insert(key, text);
        text.clear();
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            flush();
            if (openedAt.size() >= cMaxXmlDepth)
                return false;
            openedAt.append(key.size());
            if (openedAt.size() > 1)
                key += QLatin1Char('/');
            key += decodeElementName(reader.name().toString());
            break;
        case QXmlStreamReader::EndElement:
            flush();
            if (!openedAt.isEmpty())
                key.truncate(openedAt.takeLast());
            break;
        case QXmlStreamReader::Characters:
            text += reader.text();
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            // Our files never declare entities; a file that does is not one of ours, and
            // expanding its entities could make any amount of text from a few bytes.
            return false;
        default:
            break;
        }
    }
    return !reader.hasError();
}
