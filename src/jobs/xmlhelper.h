// Reading and writing the XML of the job model: job files, target templates, set files and the
// texts the QML pages read.
//
// The model's texts are built by concatenation and read back through a DOM tree; each value is
// the text of the single element of its tag found at any depth below the element being read.
// Everything inserted between the fixed parts goes through vx_xmlText, so what a reader gets back
// is the text that was written.
#pragma once

#include "qmrk_XmlFile.h"

#include <QByteArray>
#include <QSettings>
#include <QString>

class QDomDocument;
class QDomElement;

// The text of the single element named tag anywhere below element (element itself excluded),
// whitespace as parsed. When attribute is not null, the name it holds is replaced by the value of
// that attribute of the found element (empty when the element lacks it). A missing or repeated
// element gives the empty text, leaves *attribute alone and writes one debug line.
QString checkAndReadTagToText(const QDomElement& element, const QString& tag, QString* attribute);

// Text as XML character data: "&", "<" and ">" as entities, a carriage return as "&#13;" (a
// parser turns a literal CR LF into LF) and characters XML 1.0 cannot hold left out.
QString vx_xmlText(const QString& text);

// The largest job-model file read (job files carry a picture and reference data per target).
constexpr qint64 cMaxJobModelFileSize = 64 * 1024 * 1024;

// Reads a whole file of at most cMaxJobModelFileSize bytes; false, with bytes untouched and the
// reason in message, when it is not a regular file (a FIFO would block the read), cannot be
// opened or is larger.
bool vx_readJobModelFile(const QString& path, QByteArray& bytes, QString* message);

// Why a document of the job model was not read.
enum class vx_XmlFault {
    None,
    Unreadable,  // the file could not be opened or read, or is larger than allowed
    NotXml,      // no well-formed XML document, or one with a document type declaration
    TooDeep,     // elements nested deeper than cMaxXmlDepth: refused before any tree was built
};

// Parses an XML document of the job model. Documents with a document type declaration are
// refused: the model's files never declare entities, and expanding them could make any amount of
// text from a few bytes. So are documents nested deeper than cMaxXmlDepth elements (qmrk_XmlFile.h),
// found by a linear scan before any tree is built. On failure document is left untouched, message
// says why, with the line of a parse error, and fault (when given) which kind of failure it was.
bool vx_parseXmlDocument(const QByteArray& bytes, QDomDocument& document, QString* message,
                         vx_XmlFault* fault = nullptr);
// The same for a file of at most cMaxJobModelFileSize bytes; failures also go to the debug log,
// one line each. stamp (when given) becomes vx_contentStamp of the bytes read, even when they do
// not parse, and is cleared when none could be read.
bool vx_loadXmlDocument(const QString& path, QDomDocument& document, QString* message,
                        vx_XmlFault* fault = nullptr, QByteArray* stamp = nullptr);

// What a file of the job model held when this program read or wrote it, to see before saving over
// it whether another instance on the same folders wrote or removed it since. A hash of the bytes,
// not the modification time and size: a save within the same clock tick of the file system (a
// second on some) that keeps the size would go unseen, and a copy back of the same bytes is no
// change. Never empty.
QByteArray vx_contentStamp(const QByteArray& bytes);
// The stamp of the file now at path; one that no content has when no file can be read there
// (removed, unreadable, larger than cMaxJobModelFileSize).
QByteArray vx_fileStamp(const QString& path);

// The settings format "xml", registered before main with qmrk_XmlFile's reader and writer. It
// has its own handle beside the one of the curve files; no store of the program is opened with it.
extern QSettings::Format gXmlFormat;
QSettings::Format getXMLFormatPtr();
