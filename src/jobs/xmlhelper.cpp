// Reading and writing the XML of the job model.

#include "xmlhelper.h"
#include "vx_JobsLog.h"

#include "platform/RegularFile.h"
#include "qmrk_XmlFile.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFile>
#include <QXmlStreamReader>

QSettings::Format gXmlFormat = QSettings::registerFormat(
    QStringLiteral("xml"), &qmrk_XmlFile::readXmlFile, &qmrk_XmlFile::writeXmlFile, Qt::CaseSensitive);

QSettings::Format getXMLFormatPtr() { return gXmlFormat; }

QString checkAndReadTagToText(const QDomElement& element, const QString& tag, QString* attribute)
{
    const QDomNodeList found = element.elementsByTagName(tag);
    if (found.size() != 1) {
        qCDebug(vxJobs).noquote() << QStringLiteral("vx_Job::checkAndReadTagToText \"%1\" tag is %2 ERROR")
                                  .arg(tag, found.isEmpty() ? QStringLiteral("not defined")
                                                            : QStringLiteral("defined multiple times"));
        return QString();
    }
    const QDomElement e = found.at(0).toElement();
    if (attribute)
        *attribute = e.attribute(*attribute);
    return e.text();
}

QString vx_xmlText(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const ushort u = c.unicode();
        switch (u) {
        case '&': out += QLatin1String("&amp;"); continue;
        case '<': out += QLatin1String("&lt;"); continue;
        case '>': out += QLatin1String("&gt;"); continue;
        case '\r': out += QLatin1String("&#13;"); continue;
        default: break;
        }
        if (u == '\t' || u == '\n' || (u >= 0x20 && u < 0xD800) || (u >= 0xE000 && u <= 0xFFFD)) {
            out += c;
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        }
        // Anything else (control characters, U+FFFE/U+FFFF, half a surrogate pair) is not XML.
    }
    return out;
}

bool vx_parseXmlDocument(const QByteArray& bytes, QDomDocument& document, QString* message, vx_XmlFault* fault)
{
    auto fail = [&](vx_XmlFault kind, const QString& why) {
        if (message)
            *message = why;
        if (fault)
            *fault = kind;
        return false;
    };
    // One pass of the stream reader before the tree: it keeps no more than the stack of open
    // elements, so a file nested a hundred thousand levels deep is refused in linear time.
    QXmlStreamReader scan(bytes);
    int depth = 0;
    while (!scan.atEnd()) {
        switch (scan.readNext()) {
        case QXmlStreamReader::DTD:
            return fail(vx_XmlFault::NotXml, QStringLiteral("line %1: document type declarations are not accepted")
                                                 .arg(scan.lineNumber()));
        case QXmlStreamReader::StartElement:
            if (++depth > cMaxXmlDepth)
                return fail(vx_XmlFault::TooDeep,
                            QStringLiteral("line %1: elements nested deeper than %2 levels are not accepted")
                                .arg(scan.lineNumber())
                                .arg(cMaxXmlDepth));
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // A document the scan found broken is left to the parser below, which says where.
    QXmlStreamReader reader(bytes);
    QDomDocument parsed;
    QString error;
    int line = 0;
    int column = 0;
    if (!parsed.setContent(&reader, false, &error, &line, &column))
        return fail(vx_XmlFault::NotXml, QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(error));
    document = parsed;
    if (fault)
        *fault = vx_XmlFault::None;
    return true;
}

bool vx_readJobModelFile(const QString& path, QByteArray& bytes, QString* message)
{
    QFile file;
    QString why;
    if (!vx_platform::openRegularFile(path, file, &why)) {
        // A FIFO, a device or a folder is no job model file.
        if (why != QLatin1String(vx_platform::cNotARegularFile))
            why = QStringLiteral("cannot open: ") + why;
    } else if (file.size() <= cMaxJobModelFileSize) {
        // Read in pieces up to one byte more than allowed, so that a file growing meanwhile is
        // caught too, without setting aside the largest size for every small file.
        QByteArray read;
        read.reserve(int(file.size()));
        char piece[64 * 1024];
        qint64 n = 0;
        while (read.size() <= cMaxJobModelFileSize
               && (n = file.read(piece, qMin(qint64(sizeof piece), cMaxJobModelFileSize + 1 - read.size()))) > 0)
            read.append(piece, int(n));
        if (n < 0)
            why = QStringLiteral("cannot read: ") + file.errorString();
        else if (read.size() <= cMaxJobModelFileSize) {
            bytes = read;
            return true;
        }
    }
    if (why.isEmpty())
        why = QStringLiteral("larger than %1 bytes").arg(cMaxJobModelFileSize);
    if (message)
        *message = why;
    return false;
}

bool vx_loadXmlDocument(const QString& path, QDomDocument& document, QString* message, vx_XmlFault* fault,
                        QByteArray* stamp)
{
    QByteArray bytes;
    QString why;
    vx_XmlFault kind = vx_XmlFault::Unreadable;
    const bool read = vx_readJobModelFile(path, bytes, &why);
    if (stamp)
        *stamp = read ? vx_contentStamp(bytes) : QByteArray();
    if (read && vx_parseXmlDocument(bytes, document, &why, &kind))
        return true;
    qCDebug(vxJobs).noquote() << QStringLiteral("XML file %1: %2").arg(path, why);
    if (message)
        *message = why;
    if (fault)
        *fault = kind;
    return false;
}

QByteArray vx_contentStamp(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray vx_fileStamp(const QString& path)
{
    QByteArray bytes;
    // A hex digest never reads "none".
    return vx_readJobModelFile(path, bytes, nullptr) ? vx_contentStamp(bytes) : QByteArrayLiteral("none");
}
