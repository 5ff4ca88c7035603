// Reading and writing the XML of the job model.

#include "xmlhelper.h"
#include "vx_JobsLog.h"

#include "qmrk_XmlFile.h"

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

bool vx_parseXmlDocument(const QByteArray& bytes, QDomDocument& document, QString* message)
{
    auto fail = [&](const QString& why) {
        if (message)
            *message = why;
        return false;
    };
    // The type declaration can only stand before the root element.
    QXmlStreamReader scan(bytes);
    while (!scan.atEnd()) {
        const QXmlStreamReader::TokenType token = scan.readNext();
        if (token == QXmlStreamReader::DTD)
            return fail(QStringLiteral("line %1: document type declarations are not accepted")
                            .arg(scan.lineNumber()));
        if (token == QXmlStreamReader::StartElement)
            break;
    }
    QXmlStreamReader reader(bytes);
    QDomDocument parsed;
    QString error;
    int line = 0;
    int column = 0;
    if (!parsed.setContent(&reader, false, &error, &line, &column))
        return fail(QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(error));
    document = parsed;
    return true;
}

bool vx_readJobModelFile(const QString& path, QByteArray& bytes, QString* message)
{
    QFile file(path);
    QString why;
    if (!file.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("cannot open: ") + file.errorString();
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

bool vx_loadXmlDocument(const QString& path, QDomDocument& document, QString* message)
{
    QByteArray bytes;
    QString why;
    if (vx_readJobModelFile(path, bytes, &why) && vx_parseXmlDocument(bytes, document, &why))
        return true;
    qCDebug(vxJobs).noquote() << QStringLiteral("XML file %1: %2").arg(path, why);
    if (message)
        *message = why;
    return false;
}
