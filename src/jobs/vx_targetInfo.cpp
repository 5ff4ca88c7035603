// One colour chart of a job or of the templates folder.

#include "vx_targetInfo.h"
#include "vx_JobsLog.h"

#include "vx_Application.h"
#include "xmlhelper.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>
#include <QUrl>

namespace {

// The embedded picture: at most this many pixels on its longer side, so that a job file stays
// small although it carries a picture per target.
constexpr int kEmbeddedPictureSide = 400;
// PNG is lossless, so this steers how hard the data are compressed, not how the picture looks; the
// size limit above is what costs detail.
constexpr int kEmbeddedPictureQuality = 50;
// Larger pictures are not decoded: a chart picture has nowhere near this many pixels.
constexpr qint64 kMaxPicturePixels = 100LL * 1000 * 1000;

// What the writer puts around the texts of these elements, and the reader takes off again, so
// that a description written, read and written again is the same text.
const QString kDefinitionEnd = QStringLiteral("\t\t\t");
// makeExportXMLString writes this line feed and the five tabs out by hand instead of using the
// constant, so a change to one must be made to the other.
const QString kReferenceDataEnd = QStringLiteral("\n\t\t\t\t\t");
const QString kPictureEnd = QStringLiteral("\t\t\t");

// Takes off at most one leading line feed and one copy of end, so blank lines and tabs of the text
// itself survive. With kDefinitionEnd, "\nA\n\t\t\t" becomes "A\n", which is what the writer was
// given.
QString withoutFraming(QString text, bool leadingLineFeed, const QString& end)
{
    if (leadingLineFeed && text.startsWith(QLatin1Char('\n')))
        text.remove(0, 1);
    // Tested, not assumed: a text that was framed differently keeps all its characters.
    if (text.endsWith(end))
        text.chop(end.size());
    return text;
}

// The spelling matters on the way back: readDescription takes exactly "true" as set and other
// non-empty text as not set.
QString boolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// A path that stays inside the folder it is relative to, as written.
bool isInsideRelativePath(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return false;
    // Whole parts are compared, so "a..b/c" passes, while "a/../b" is refused although it would
    // end up inside the folder.
    for (const QString& part : path.split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

// The path with its links resolved: the longest part of it that exists, made canonical, and the
// rest as written (names that do not exist yet hold no link).
QString resolvedPath(const QString& path)
{
    // Moves names from the end of existing to the front of rest until existing is really there.
    // With only /t/a present, /t/a/b/c.png gives rest "/c.png", then "/b/c.png", and the result is
    // the canonical form of /t/a followed by "/b/c.png".
    QString existing = QDir::cleanPath(path);
    QString rest;
    while (!QFileInfo::exists(existing)) {
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        // No existing part was found before the root or the start of a relative path, so there is
        // nothing to resolve and the cleaned path is returned. This also ends the loop.
        if (slash <= 0)
            return QDir::cleanPath(path);
        // mid(slash) keeps the slash, so the pieces join again without adding one.
        rest = existing.mid(slash) + rest;
        existing.truncate(slash);
    }
    return QFileInfo(existing).canonicalFilePath() + rest;
}

// Whether a path relative to the templates folder names something inside it: not absolute, no
// "..", and, links resolved, still below the folder. A link inside the folder that points out of
// it would otherwise let a job file or template name any file the user can read.
bool resolvesInsideTemplates(const QString& relative)
{
    if (!isInsideRelativePath(relative))
        return false;
    const QString templates = vx_Application::templatesDirPath();
    // The folder is resolved as well, since it may itself be reached through a link; comparing a
    // resolved path with an unresolved folder would then refuse everything in it.
    const QString base = resolvedPath(templates);
    const QString resolved = resolvedPath(templates + QLatin1Char('/') + relative);
    // The added slash makes the match end at a folder name: with base /x/Targets, /x/Targets2/a
    // does not count as inside.
    return resolved == base || resolved.startsWith(base + QLatin1Char('/'));
}

// An empty name passes; readDescription calls this only after checking that the name is not empty.
bool isPlainFileName(const QString& name)
{
    return !name.contains(QLatin1Char('/')) && name != QLatin1String(".") && name != QLatin1String("..");
}

// The base64 alphabet only: the picture must stay on one line, and the decoder skips everything
// else anyway.
QString base64Characters(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const ushort u = c.unicode();
        // None of these characters needs escaping in XML, which is why makeExportXMLString can add
        // the picture without vx_xmlText.
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+'
            || u == '/' || u == '=')
            out += c;
    }
    return out;
}

} // namespace

// One page and a multiplicity of one are also what a description without these elements means: the
// writer leaves out a multiplicity of 1, and the reader then keeps the value set here.
vx_targetInfo::vx_targetInfo()
    : mPatches(0), mPages(1), mRows(0), mColumns(0), mIsNegative(false), mIsTransmissive(false),
      mTargetMultiplicity(1), mSelected(true), mIsClone(false)
{
}

// The result can be dropped: with fromJobFile set, refuse returns true, so none of the early
// returns in readDescription is reached.
void vx_targetInfo::readFromXML(const QDomElement& element) { readDescription(element, true); }

bool vx_targetInfo::readFromXML(const QString& path)
{
    QDomDocument document;
    if (!vx_loadXmlDocument(path, document, nullptr))
        return false;
    // Reading goes into a copy because readDescription may stop after some fields are already set;
    // the object itself is replaced only on success. As the copy starts from the present values,
    // elements the template lacks mostly leave those values in place.
    vx_targetInfo read(*this);
    if (!read.readDescription(document.documentElement(), false)) {
        qCDebug(vxJobs).noquote() << QStringLiteral("vx_targetInfo::readFromXML: template %1 refused").arg(path);
        return false;
    }
    *this = read;
    return true;
}

// Paths are checked first, then the plain fields are filled. Tags are looked up at any depth below
// element, so the nested TargetInfo and ReferenceInfo need no walking, but a tag must occur
// exactly once. A missing, repeated or empty one reads as empty text, which leaves the field as it
// was, except for pages.
bool vx_targetInfo::readDescription(const QDomElement& element, bool fromJobFile)
{
    auto read = [&](const char* tag) { return checkAndReadTagToText(element, QLatin1String(tag), nullptr); };
    auto readInto = [&](const char* tag, QString& field) {
        const QString text = read(tag);
        if (!text.isEmpty())
            field = text;
    };
    // Text that is not a number sets the field to 0; only empty text keeps the old value.
    auto readNumber = [&](const char* tag, int& field) {
        const QString text = read(tag);
        if (!text.isEmpty())
            field = text.toInt();
    };
    auto readFlag = [&](const char* tag, bool& field) {
        const QString text = read(tag);
        if (!text.isEmpty())
            field = text == QLatin1String("true");
    };
    // Returns whether reading may go on: true for a job file, where just the offending path is
    // passed over, false for a template. Callers must return false at once when this does.
    auto refuse = [&](const char* what, const QString& text) {
        qCDebug(vxJobs).noquote() << QStringLiteral("vx_targetInfo::readFromXML: %1 \"%2\" of a %3 is not followed: it "
                                             "leaves the templates folder")
                                  .arg(QLatin1String(what), text,
                                       fromJobFile ? QStringLiteral("job file") : QStringLiteral("template"));
        // A template's paths are the ones every job made with it embeds: it is refused whole.
        return fromJobFile;
    };

    const QString picture = read("TargetFullResFilePath");
    if (!picture.isEmpty()) {
        if (!resolvesInsideTemplates(picture)) {
            if (!refuse("TargetFullResFilePath", picture))
                return false;
        } else {
            mTargetFullResFilePath = picture;
        }
    }
    readInto("TargetVendor", mTargetVendor);
    // Folder and name are stored before they are checked, so a job file's refused reference still
    // shows its name and is written out again. Files are opened through mReferenceFilePath, which
    // is set below only after all the checks pass.
    readInto("ReferencePath", mReferencePath);
    readInto("ReferenceName", mReferenceName);

    if (!mReferencePath.isEmpty() && !mReferenceName.isEmpty()) {
        const QString templates = vx_Application::templatesDirPath();
        const QString file = mReferencePath + QLatin1Char('/') + mReferenceName;
        // The tests on the text alone come first; resolvesInsideTemplates, which looks at the
        // disk, then catches links that lead out. The name needs its own test, as a slash in it
        // would move the file to another folder than ReferencePath says.
        if (!isInsideRelativePath(mReferencePath)) {
            if (!refuse("ReferencePath", mReferencePath))
                return false;
        } else if (!isPlainFileName(mReferenceName)) {
            if (!refuse("ReferenceName", mReferenceName))
                return false;
        } else if (!resolvesInsideTemplates(file)) {
            if (!refuse("ReferencePath", file))
                return false;
        } else if (QFileInfo::exists(templates + QLatin1Char('/') + mReferencePath)) {
            // Only the folder has been found to exist. If the file is missing, readRefData returns
            // empty text and the export falls back to the embedded data.
            mReferenceFilePath = templates + QLatin1Char('/') + file;
        }
    }

    readNumber("patches", mPatches);
    const QString pages = read("pages");
    // Unlike the other numbers, a missing page count resets the field to 1 instead of keeping the
    // old value.
    mPages = pages.isEmpty() ? 1 : pages.toInt();
    readNumber("rows", mRows);
    readNumber("columns", mColumns);
    readFlag("isnegative", mIsNegative);
    readFlag("istransmissive", mIsTransmissive);
    readNumber("targetMultiplicity", mTargetMultiplicity);
    const QString name = read("name");
    // One element fills both fields, and the export writes mModel into it, so after a round trip
    // mName equals mModel whatever it was before.
    if (!name.isEmpty()) {
        mName = name;
        mModel = name;
    }
    readInto("field_order", mFieldOrder);
    const QString definition = read("targetdefinition");
    if (!definition.isEmpty())
        mTargetDefinition = withoutFraming(definition, true, kDefinitionEnd);
    const QString referenceData = read("ReferenceData");
    if (!referenceData.isEmpty())
        mReferenceData = withoutFraming(referenceData, true, kReferenceDataEnd);
    const QString pictureData = read("targetimage");
    // No leading line feed is taken off here, because the writer puts the picture on the same line
    // as its opening tag.
    if (!pictureData.isEmpty())
        mTargetImageData = withoutFraming(pictureData, false, kPictureEnd);
    return true;
}

// Reads the picture file, shrinks it and encodes it as PNG whatever its own format. If the file is
// missing, too large, undecodable or cannot be encoded, the picture held from a job file is
// returned instead, which may be empty.
QString vx_targetInfo::embeddedPicture() const
{
    const QString path = targetImageFilePath(true);
    QImageReader reader(path);
    // The size is asked for before decoding, so an oversized picture costs no pixel memory. A
    // format that cannot tell its size gives an invalid one and is decoded anyway. The product is
    // taken in 64 bits because two int sides could overflow; 10000 x 10000 is just allowed.
    const QSize size = reader.size();
    QImage image;
    if (!size.isValid() || qint64(size.width()) * size.height() <= kMaxPicturePixels)
        image = reader.read();
    if (image.isNull()) {
        qCDebug(vxJobs).noquote() << QStringLiteral("UNABLE TO LOAD IMAGE:") + path;
        return base64Characters(mTargetImageData);
    }
    // Landscape pictures are fitted by width, the rest by height below: 1600 x 800 becomes 400 x
    // 200, 800 x 1600 becomes 200 x 400, and a square 1000 x 1000 skips this step and becomes 400
    // x 400. Smaller pictures are not enlarged.
    if (image.width() > image.height() && image.width() > kEmbeddedPictureSide)
        image = image.scaledToWidth(kEmbeddedPictureSide, Qt::SmoothTransformation);
    if (image.height() > kEmbeddedPictureSide)
        image = image.scaledToHeight(kEmbeddedPictureSide, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(kEmbeddedPictureQuality);
    if (!writer.write(image)) {
        qCDebug(vxJobs).noquote() << QStringLiteral("UNABLE TO ENCODE IMAGE:") + path;
        return base64Characters(mTargetImageData);
    }
    // toBase64 inserts no line breaks, which keeps the targetimage element on one line.
    return QString::fromLatin1(png.toBase64());
}

QString vx_targetInfo::makeExportXMLString(bool full) const
{
    // The text goes in as given, so callers must escape anything that is not a number or a fixed
    // word.
    auto line = [](int tabs, const char* tag, const QString& text) {
        const QString t = QLatin1String(tag);
        return QString(tabs, QLatin1Char('\t')) + QLatin1Char('<') + t + QLatin1Char('>') + text
            + QStringLiteral("</") + t + QStringLiteral(">\n");
    };
    QString xml = QStringLiteral("\t\t<targetdescription>\n");
    // Left out for 1, the value a newly constructed target already has.
    if (mTargetMultiplicity > 1)
        xml += line(3, "targetMultiplicity", QString::number(mTargetMultiplicity));
    xml += QStringLiteral("\t\t\t<TargetInfo>\n");
    xml += line(4, "TargetFullResFilePath", vx_xmlText(mTargetFullResFilePath));
    xml += line(4, "TargetVendor", vx_xmlText(mTargetVendor));
    xml += QStringLiteral("\t\t\t\t<ReferenceInfo>\n");
    xml += line(5, "ReferenceName", vx_xmlText(mReferenceName));
    xml += line(5, "ReferencePath", vx_xmlText(mReferencePath));
    if (full) {
        // The file comes first so that edits made to it since the last export are embedded; the
        // held copy serves when there is no file or it yields nothing.
        QString data = readRefData();
        if (data.isEmpty())
            data = mReferenceData;
        if (!data.isEmpty())
            xml += QStringLiteral("\t\t\t\t\t<ReferenceData>\n") + vx_xmlText(data) + QLatin1Char('\n')
                + QStringLiteral("\t\t\t\t\t</ReferenceData>\n");
    }
    xml += QStringLiteral("\t\t\t\t</ReferenceInfo>\n");
    xml += QStringLiteral("\t\t\t</TargetInfo>\n");
    // The line feed after the tag and the tabs before the closing one are what readDescription
    // removes. Changing either here without the reader would make the definition grow with each
    // save and load.
    xml += QStringLiteral("\t\t\t<targetdefinition>\n") + vx_xmlText(mTargetDefinition)
        + kDefinitionEnd + QStringLiteral("</targetdefinition>\n");
    xml += line(4, "name", vx_xmlText(mModel));
    xml += line(4, "patches", QString::number(mPatches));
    xml += line(4, "pages", QString::number(mPages));
    xml += line(4, "rows", QString::number(mRows));
    xml += line(4, "columns", QString::number(mColumns));
    xml += line(4, "field_order", vx_xmlText(mFieldOrder));
    xml += line(4, "isnegative", boolText(mIsNegative));
    xml += line(4, "istransmissive", boolText(mIsTransmissive));
    if (full) {
        // One line: the profiling run drops the job file's lines that hold the picture.
        const QString picture = embeddedPicture();
        // Without a picture the element is left out altogether, not written empty.
        if (!picture.isEmpty())
            xml += QStringLiteral("\t\t\t<targetimage>") + picture + kPictureEnd
                + QStringLiteral("</targetimage>\n");
    }
    xml += QStringLiteral("\t\t</targetdescription>\n");
    return xml;
}

QString vx_targetInfo::makeUIXMLString(bool withElement, bool current, int index, bool tint, bool fileUrls) const
{
    const auto fileUrl = [](const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); };
    const QString referenceFolder = !fileUrls || mReferenceFilePath.isEmpty()
        ? getReferenceFileUrl(true)
        : fileUrl(QFileInfo(mReferenceFilePath).absolutePath());
    const QString icon = fileUrls ? fileUrl(targetImageFilePath(true)) : uiIcon();
    QString xml;
    if (withElement) {
        // Current wins over selected: a target that is both carries only the current attribute.
        if (current)
            xml += QStringLiteral("<target current='true'>\n");
        else if (mSelected)
            xml += QStringLiteral("<target selected='true'>\n");
        else
            xml += QStringLiteral("<target>\n");
    }
    const QString tintText = uiTint(tint);
    xml += QStringLiteral("    <name>") + vx_xmlText(mName) + QStringLiteral("</name>\n");
    xml += QStringLiteral("    <index>") + QString::number(index) + QStringLiteral("</index>\n");
    xml += QStringLiteral("    <isClone>") + boolText(mIsClone) + QStringLiteral("</isClone>\n");
    xml += QStringLiteral("    <model>") + vx_xmlText(mModel) + QStringLiteral("</model>\n");
    xml += QStringLiteral("    <profileType>ICC</profileType>\n");
    xml += QStringLiteral("    <referenceName>") + vx_xmlText(mReferenceName) + QStringLiteral("</referenceName>\n");
    xml += QStringLiteral("    <referenceFolder>") + vx_xmlText(referenceFolder) + QStringLiteral("</referenceFolder>\n");
    xml += QStringLiteral("    <qcSet>Unknown</qcSet>\n");
    xml += QStringLiteral("    <targetIcon>") + vx_xmlText(icon) + QStringLiteral("</targetIcon>");
    xml += QStringLiteral("    <targetTint>") + tintText + QStringLiteral("</targetTint>");
    xml += QStringLiteral("    <shotsCount>") + QString::number(mShots.size()) + QStringLiteral("</shotsCount>\n");
    xml += QStringLiteral("    <manufacturer>") + vx_xmlText(mTargetVendor) + QStringLiteral("</manufacturer>\n");
    xml += QStringLiteral("    <patches>") + QString::number(mPatches) + QStringLiteral("</patches>\n");
    xml += QStringLiteral("    <rows>") + QString::number(mRows) + QStringLiteral("</rows>\n");
    xml += QStringLiteral("    <columns>") + QString::number(mColumns) + QStringLiteral("</columns>\n");
    if (withElement)
        xml += QStringLiteral("</target>\n");
    return xml;
}

QString vx_targetInfo::uiIcon() const { return applicationDirPath4QML() + mTargetFullResFilePath; }

// Without tint the text is empty, but makeUIXMLString still writes the targetTint element.
QString vx_targetInfo::uiTint(bool tint) const
{
    return !tint ? QString() : mIsClone ? QStringLiteral("yellow") : QStringLiteral("blue");
}

// All shots share the target's icon. A currentShot outside the list, such as -1, marks none of
// them as current.
QString vx_targetInfo::makeUIXMLString4Shots(int currentShot) const
{
    const QString icon = vx_xmlText(uiIcon());
    QString xml = QStringLiteral("<shots>\n");
    for (int i = 0; i < mShots.size(); ++i) {
        xml += i == currentShot ? QStringLiteral("<shot current='true'>\n") : QStringLiteral("<shot>\n");
        xml += QStringLiteral("<index>") + QString::number(i + 1) + QStringLiteral("</index>\n");
        xml += QStringLiteral("<path>") + vx_xmlText(mShots[i]) + QStringLiteral("</path>\n");
        xml += QStringLiteral("<targetIcon>") + icon + QStringLiteral("</targetIcon>");
        xml += QStringLiteral("</shot>\n");
    }
    xml += QStringLiteral("</shots>\n");
    return xml;
}

void vx_targetInfo::changeReferenceFile(const QString& fileUrlOrPath)
{
    const QUrl url(fileUrlOrPath, QUrl::TolerantMode);
    // A plain path such as /a/b.txt has no file scheme, so it is not taken as a local URL and is
    // used exactly as given.
    const QString path = url.isLocalFile() ? url.toLocalFile() : fileUrlOrPath;
    const QFileInfo info(path);
    // With the templates folder at /t, the file /t/a/b.txt gives the reference path "a", /t/b.txt
    // gives "." and /x/b.txt gives "/x". The "." is needed because readDescription ignores a
    // reference whose path is empty.
    const QString folder = info.absolutePath();
    const QString templates = vx_Application::templatesDirPath();
    mReferenceFilePath = path;
    // Inside the templates folder means below it by whole folder names: "Templates2" is not.
    if (folder == templates)
        mReferencePath = QStringLiteral(".");
    else if (folder.startsWith(templates + QLatin1Char('/')))
        mReferencePath = folder.mid(templates.size() + 1);
    else
        mReferencePath = folder;
    mReferenceName = info.fileName();
    // Must follow the assignment of mReferenceFilePath, which readRefData reads from. An
    // unreadable file empties the held data, so the former file's contents do not stay under the
    // new name.
    mReferenceData = readRefData();
}

void vx_targetInfo::takeReferenceOf(const vx_targetInfo& other)
{
    if (!other.mReferenceFilePath.isEmpty()) {
        changeReferenceFile(other.mReferenceFilePath);
        return;
    }
    // Without this, readRefData would go on reading this target's former file, and the export
    // would embed that in place of the data taken over here.
    mReferenceFilePath.clear();
    mReferencePath = other.mReferencePath;
    mReferenceName = other.mReferenceName;
    mReferenceData = other.mReferenceData;
}

// Leaves mReferenceData alone; callers decide whether to store the result. Empty text may mean no
// file, a file that could not be read or one with no contents, and only the failed read leaves a
// debug line.
QString vx_targetInfo::readRefData() const
{
    if (mReferenceFilePath.isEmpty())
        return QString();
    QByteArray bytes;
    QString message;
    if (!vx_readJobModelFile(mReferenceFilePath, bytes, &message)) {
        qCDebug(vxJobs).noquote() << QStringLiteral("vx_targetInfo::readRefData: %1: %2").arg(mReferenceFilePath, message);
        return QString();
    }
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromUtf8(bytes);
}

bool vx_targetInfo::referenceIsSpectral(bool& failed) const
{
    failed = false;
    // The held data come first here, the reverse of the export, so the file is read only when
    // nothing is held.
    const QString text = mReferenceData.isEmpty() ? readRefData() : mReferenceData;
    if (text.isEmpty()) {
        failed = true;
        return false;
    }
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString& line : text.split(lineBreak, Qt::SkipEmptyParts)) {
        if (!line.startsWith(QLatin1String("NUMBER_OF_FIELDS"), Qt::CaseInsensitive))
            continue;
        // simplified turns tabs and runs of spaces into single spaces, so "NUMBER_OF_FIELDS\t 36"
        // splits into two words and gives 36, which counts as spectral.
        const QStringList words = line.simplified().split(QLatin1Char(' '));
        bool isNumber = false;
        const int fields = words.size() > 1 ? words[1].toInt(&isNumber, 10) : 0;
        // The first such line decides: if its number is missing or malformed, the method reports
        // failure without looking further.
        failed = !isNumber;
        // Colorimetric reference files have a handful of fields; 20 or more come with spectra.
        return isNumber && fields > 19;
    }
    failed = true;
    return false;
}

QString vx_targetInfo::getReferenceFileUrl(bool folder) const
{
    if (mReferenceFilePath.isEmpty())
        return QStringLiteral("file:///");
    // The path is joined on unencoded; makeUIXMLString builds its own encoded URL when fileUrls is
    // set.
    return QStringLiteral("file:///")
        + (folder ? QFileInfo(mReferenceFilePath).absolutePath() : mReferenceFilePath);
}

// The whole object is assigned and three fields are put back, so a newly added field is copied by
// default. One that belongs to the single instance has to be saved and restored here too.
void vx_targetInfo::copyFrom(const vx_targetInfo& other)
{
    const QStringList shots = mShots;
    const bool selected = mSelected;
    const bool isClone = mIsClone;
    *this = other;
    mShots = shots;
    mSelected = selected;
    mIsClone = isClone;
}

QString vx_targetInfo::targetImageFilePath(bool full) const
{
    return full ? vx_Application::templatesDirPath() + QLatin1Char('/') + mTargetFullResFilePath
                : mTargetFullResFilePath;
}

void vx_targetInfo::clearShots() { mShots.clear(); }

// Duplicates are kept: the same path added twice counts as two shots in shotsCount and in the
// shots list.
void vx_targetInfo::addShot(const QString& path) { mShots.append(path); }

QString applicationDirPath4QML() { return QStringLiteral("file:///") + vx_Application::templatesDirPath() + QLatin1Char('/'); }
