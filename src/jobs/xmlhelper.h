// Reading and writing the XML of the job model: job files, target templates, set files and the
// texts the QML pages read.
//
// The model's texts are built by concatenation and read back through a DOM tree; each value is
// the text of the single element of its tag found at any depth below the element being read.
// Everything inserted between the fixed parts goes through vx_xmlText, so what a reader gets back
// is the text that was written.
#pragma once

#include <QSettings>
#include <QString>

class QByteArray;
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
// reason in message, when it cannot be opened or is larger.
bool vx_readJobModelFile(const QString& path, QByteArray& bytes, QString* message);

// Parses an XML document of the job model. Documents with a document type declaration are
// refused: the model's files never declare entities, and expanding them could make any amount of
// text from a few bytes. On failure document is left untouched and message says why, with the
// line of a parse error.
bool vx_parseXmlDocument(const QByteArray& bytes, QDomDocument& document, QString* message);
// The same for a file of at most cMaxJobModelFileSize bytes; failures also go to the debug log.
bool vx_loadXmlDocument(const QString& path, QDomDocument& document, QString* message);

// The settings format "xml", registered before main with qmrk_XmlFile's reader and writer. It
// has its own handle beside the one of the curve files; no store of the program is opened with it.
extern QSettings::Format gXmlFormat;
QSettings::Format getXMLFormatPtr();
