// A target of a job or of the templates folder: the job file's description and its round trip,
// the embedded picture, the pages' texts, reference files and the paths a job file may name.
#include <gtest/gtest.h>

#include "JobsTestSupport.h"
#include "vx_targetInfo.h"
#include "vx_wait.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QUrl>

namespace {

// Holds what a round trip could easily lose: line ends of carriage return and line feed, which an
// XML reader would reduce to line feeds, and the ampersand and angle brackets, which need
// escaping.
const QString kReference = "CGATS.17\r\nORIGINATOR \"Tom & Jerry <lab>\"\r\nNUMBER_OF_FIELDS 4\r\n"
                           "BEGIN_DATA_FORMAT\r\nSAMPLE_ID XYZ_X XYZ_Y XYZ_Z\r\nEND_DATA_FORMAT\r\n";

// Makes the folders above the file first, so a test can name a path in a folder that does not
// exist yet.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return vxWriteFile(path, bytes);
}

// Writes whole rows through scanLine, where Format_RGB32 has one QRgb for each pixel. The
// remainder keeps each channel within 0 to 255: x = 300 gives a red of 44.
QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb(x % 256, y % 256, (x * y) % 256);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A chart of the templates folder: picture and reference file below it.
vx_targetInfo chart(const QString& name)
{
    const QString templates = templatesFolder();
    writeFile(templates + "/Pictures/" + name + ".png", pngOf(1200, 600));
    writeFile(templates + "/References/" + name + ".txt", kReference.toUtf8());
    vx_targetInfo t;
    t.mName = t.mModel = name;
    t.mTargetVendor = "Vendor & Sons <GmbH>";
    // Relative to the templates folder, as a template or job file names it; the reference file
    // below is given with its full path.
    t.mTargetFullResFilePath = "Pictures/" + name + ".png";
    // Must come after the file is written, because it reads the text into mReferenceData. It also
    // splits the path into the folder, relative to the templates folder, and the name.
    t.changeReferenceFile(templates + "/References/" + name + ".txt");
    t.mPatches = 24;
    t.mRows = 4;
    t.mColumns = 6;
    t.mFieldOrder = "TRR";
    t.mTargetDefinition = "BEGIN_DATA\nA1 B1\nEND_DATA\n";
    return t;
}

// The document is passed in so that it lives in the caller's scope for as long as the element that
// refers to it.
QDomElement descriptionOf(const QString& xml, QDomDocument& d) { return parsedRoot(xml, d); }

// Returns what stands between the first pair of picture tags, or an empty string if either tag is
// missing. 13 is the length of the opening tag. With the tag at 0, followed by QUJD and three
// tabs, the closing tag is at 20, so 7 characters are taken and trimming the tabs leaves QUJD.
QString pictureOf(const QString& xml)
{
    const int start = xml.indexOf("<targetimage>");
    const int end = xml.indexOf("</targetimage>");
    if (start < 0 || end < 0)
        return QString();
    return xml.mid(start + 13, end - start - 13).trimmed();
}

} // namespace

TEST(TargetInfo, DefaultsAndCopies)
{
    vx_targetInfo t;
    EXPECT_EQ(t.mPages, 1);
    EXPECT_EQ(t.mPatches, 0);
    EXPECT_EQ(t.mTargetMultiplicity, 1);
    EXPECT_TRUE(t.mSelected);
    EXPECT_FALSE(t.mIsClone);
    // Without a reference file both forms, the folder's with true and the file's with false, give
    // the bare scheme.
    EXPECT_EQ(t.getReferenceFileUrl(true), "file:///");
    EXPECT_EQ(t.getReferenceFileUrl(false), "file:///");
    EXPECT_EQ(applicationDirPath4QML(), "file:///" + vx_Application::templatesDirPath() + "/");
    // Four slashes: the three of the scheme and the one that begins the absolute path itself.
    EXPECT_TRUE(applicationDirPath4QML().startsWith("file:////"));

    vx_targetInfo source = chart("Copied");
    source.addShot("/shots/a.tif");
    source.mSelected = false;
    source.mIsClone = true;
    vx_targetInfo copy;
    // Gives the copy a shot and a clone flag of its own, both different from the source's, to show
    // what copyFrom leaves alone.
    copy.addShot("/shots/mine.tif");
    copy.mIsClone = false;
    copy.copyFrom(source);
    // Compares the fields that go into a job file in one step. The full path of the reference file
    // is not among them and is checked by itself.
    EXPECT_EQ(copy.makeExportXMLString(false), source.makeExportXMLString(false));
    EXPECT_EQ(copy.mReferenceFilePath, source.mReferenceFilePath);
    EXPECT_EQ(copy.mShots, QStringList{"/shots/mine.tif"});
    // The source was set to false, so true here means that the selection was not taken over, just
    // like the shots and the clone flag.
    EXPECT_TRUE(copy.mSelected);
    EXPECT_FALSE(copy.mIsClone);
    EXPECT_EQ(copy.targetImageFilePath(false), "Pictures/Copied.png");
    // With true the templates folder is put in front of the stored relative path.
    EXPECT_EQ(copy.targetImageFilePath(true), vx_Application::templatesDirPath() + "/Pictures/Copied.png");
}

TEST(TargetInfo, DescriptionWithoutEmbeddedDataIsExact)
{
    vx_targetInfo t = chart("Exact");
    // This value and the next differ from the defaults, so the text below cannot match by way of
    // defaults.
    t.mTargetMultiplicity = 2;
    t.mIsTransmissive = true;
    // Pins the text to the last tab, the uneven indentation included. With false the reference
    // text and the picture are left out, while the reference file's name and its relative folder
    // stay. The one page is the default, which chart does not change.
    EXPECT_EQ(t.makeExportXMLString(false),
              "\t\t<targetdescription>\n"
              "\t\t\t<targetMultiplicity>2</targetMultiplicity>\n"
              "\t\t\t<TargetInfo>\n"
              "\t\t\t\t<TargetFullResFilePath>Pictures/Exact.png</TargetFullResFilePath>\n"
              "\t\t\t\t<TargetVendor>Vendor &amp; Sons &lt;GmbH&gt;</TargetVendor>\n"
              "\t\t\t\t<ReferenceInfo>\n"
              "\t\t\t\t\t<ReferenceName>Exact.txt</ReferenceName>\n"
              "\t\t\t\t\t<ReferencePath>References</ReferencePath>\n"
              "\t\t\t\t</ReferenceInfo>\n"
              "\t\t\t</TargetInfo>\n"
              "\t\t\t<targetdefinition>\nBEGIN_DATA\nA1 B1\nEND_DATA\n\t\t\t</targetdefinition>\n"
              "\t\t\t\t<name>Exact</name>\n"
              "\t\t\t\t<patches>24</patches>\n"
              "\t\t\t\t<pages>1</pages>\n"
              "\t\t\t\t<rows>4</rows>\n"
              "\t\t\t\t<columns>6</columns>\n"
              "\t\t\t\t<field_order>TRR</field_order>\n"
              "\t\t\t\t<isnegative>false</isnegative>\n"
              "\t\t\t\t<istransmissive>true</istransmissive>\n"
              "\t\t</targetdescription>\n");
    // The default of 1 writes no element. Reading a description without it gives 1 again, so
    // nothing is lost.
    t.mTargetMultiplicity = 1;
    EXPECT_FALSE(t.makeExportXMLString(false).contains("targetMultiplicity"));
}

TEST(TargetInfo, FullDescriptionEmbedsReferenceDataEscapedAndPictureOnOneLine)
{
    const vx_targetInfo t = chart("Full");
    const QString xml = t.makeExportXMLString(true);
    // Carriage returns have to be written as character references. An XML reader turns a bare
    // carriage return and line feed into one line feed, and the text read back would differ from
    // the reference file.
    EXPECT_TRUE(xml.contains("\t\t\t\t\t<ReferenceData>\nCGATS.17&#13;\nORIGINATOR \"Tom &amp; Jerry &lt;lab&gt;\"&#13;\n"))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains("END_DATA_FORMAT&#13;\n\n\t\t\t\t\t</ReferenceData>\n\t\t\t\t</ReferenceInfo>\n"));
    const QStringList lines = xml.split('\n');
    // Both the opening and the closing tag contain this word, so a single matching line means that
    // there is no line break between them.
    const QStringList pictureLines = lines.filter("targetimage");
    ASSERT_EQ(pictureLines.size(), 1);
    EXPECT_TRUE(pictureLines[0].startsWith("\t\t\t<targetimage>"));
    EXPECT_TRUE(pictureLines[0].endsWith("\t\t\t</targetimage>"));
    // The text ends in a line feed, so split gives an empty last item and the last real line is
    // the one before it.
    EXPECT_EQ(lines[lines.size() - 2], "\t\t</targetdescription>");

    // The checks above have run by now; without the tool only the ones below are left out.
    if (!haveXmllint())
        GTEST_SKIP() << "xmllint is not installed";
    EXPECT_EQ(runXmllint(xml, {"--noout"}), 0);
    EXPECT_EQ(xmllintText(xml, "//TargetVendor"), t.mTargetVendor);
    // The line feed in front and the line feed with five tabs behind are layout, but to an XML
    // reader they belong to the element's text. Reading a description has to take them off again.
    EXPECT_EQ(xmllintText(xml, "//ReferenceData"), "\n" + kReference + "\n\t\t\t\t\t");
}

TEST(TargetInfo, DescriptionSurvivesTwoWriteReadCyclesByteIdentical)
{
    const vx_targetInfo original = chart("Cycle");
    const QString first = original.makeExportXMLString(true);
    vx_targetInfo once;
    QDomDocument d1;
    once.readFromXML(descriptionOf(first, d1));
    // The carriage returns are back and the layout around the text is gone: it is the file's text,
    // character for character.
    EXPECT_EQ(once.mReferenceData, kReference);
    EXPECT_EQ(once.mTargetDefinition, original.mTargetDefinition);
    EXPECT_EQ(once.mReferenceFilePath, original.mReferenceFilePath);
    EXPECT_EQ(once.mTargetVendor, original.mTargetVendor);
    const QString second = once.makeExportXMLString(true);
    // If reading left some of the layout in the data, each cycle would add more of it, and the
    // second text would be longer than the first.
    EXPECT_EQ(second, first);
    vx_targetInfo twice;
    QDomDocument d2;
    twice.readFromXML(descriptionOf(second, d2));
    EXPECT_EQ(twice.makeExportXMLString(true), first);
    EXPECT_EQ(twice.mReferenceData, kReference);

    // On a machine without the chart's files, the held data are written: the same text again.
    const QString templates = vx_Application::templatesDirPath();
    // Stops the test if the file stays, because the text could then still come from the file and
    // the comparison below would prove nothing about the held data.
    ASSERT_TRUE(QFile::remove(templates + "/Pictures/Cycle.png"));
    ASSERT_TRUE(QFile::remove(templates + "/References/Cycle.txt"));
    vx_targetInfo elsewhere;
    QDomDocument d3;
    elsewhere.readFromXML(descriptionOf(first, d3));
    DebugCapture capture;
    EXPECT_EQ(elsewhere.makeExportXMLString(true), first);
    // The picture that could not be loaded is logged, yet the text above is complete, because the
    // data read from the job file take its place.
    EXPECT_TRUE(capture.lines().contains("UNABLE TO LOAD IMAGE:" + templates + "/Pictures/Cycle.png"));
    EXPECT_EQ(elsewhere.mReferenceData, kReference);
}

TEST(TargetInfo, HeldPictureDataStayOnOneLine)
{
    vx_targetInfo t;
    t.mName = t.mModel = "Held";
    // The line breaks, the angle brackets and the ampersand drop out, while the x stays, being a
    // letter of the Base64 alphabet. What is left is QUJDREVGx.
    t.mTargetImageData = "QUJD\nREVG\r\n<x>&";
    const QString xml = t.makeExportXMLString(true);
    EXPECT_TRUE(xml.contains("\t\t\t<targetimage>QUJDREVGx\t\t\t</targetimage>\n")) << xml.toStdString();
    EXPECT_FALSE(xml.contains("ReferenceData"));
    // With neither a picture file nor held data the whole element is missing, not just its
    // content.
    EXPECT_FALSE(vx_targetInfo().makeExportXMLString(true).contains("targetimage"));
}

TEST(TargetInfo, EmbeddedPictureKeepsItsLongerSideAt400)
{
    struct Case
    {
        int width, height, expectedWidth, expectedHeight;
    };
    // 1200 by 600 is scaled by 400/1200 to 400 by 200, and 600 by 1200 by the same factor to 200
    // by 400. 800 by 800 is halved. 300 by 200 is already below the limit and is not enlarged.
    const Case cases[] = {{1200, 600, 400, 200}, {600, 1200, 200, 400}, {800, 800, 400, 400}, {300, 200, 300, 200}};
    const bool haveIdentify = !QStandardPaths::findExecutable("identify").isEmpty();
    for (const Case& c : cases) {
        // The size is part of the name, so each case reads a picture file of its own.
        const QString name = QStringLiteral("Size%1x%2").arg(c.width).arg(c.height);
        vx_targetInfo t;
        t.mName = t.mModel = name;
        t.mTargetFullResFilePath = "Pictures/" + name + ".png";
        writeFile(templatesFolder() + "/" + t.mTargetFullResFilePath, pngOf(c.width, c.height));
        const QByteArray png = QByteArray::fromBase64(pictureOf(t.makeExportXMLString(true)).toLatin1());
        ASSERT_FALSE(png.isEmpty()) << name.toStdString();
        const QImage image = QImage::fromData(png, "PNG");
        EXPECT_EQ(image.size(), QSize(c.expectedWidth, c.expectedHeight)) << name.toStdString();
        // A second opinion from a program that does not use Qt: format and size must also be right
        // as ImageMagick reads them.
        if (haveIdentify) {
            const QString file = QString::fromStdString(vxTestSandbox()) + "/" + name + ".png";
            vxWriteFile(file, png);
            QProcess identify;
            identify.start("identify", {"-format", "%m %w %h", file});
            identify.waitForFinished(kVxWaitMs);
            EXPECT_EQ(QString::fromLatin1(identify.readAllStandardOutput()).trimmed(),
                      QStringLiteral("PNG %1 %2").arg(c.expectedWidth).arg(c.expectedHeight));
        }
    }
    // Comes after the loop, so the checks made with Qt have run even where the tool is missing.
    if (!haveIdentify)
        GTEST_SKIP() << "ImageMagick identify is not installed";
}

TEST(TargetInfo, ReadingAppliesDefaultsAndCaseSensitiveFlags)
{
    vx_targetInfo t;
    QDomDocument d;
    // A count that is not a number gives 0, a flag in capitals counts as false, and the missing
    // elements for pages and multiplicity give 1.
    t.readFromXML(descriptionOf("<targetdescription><name>N</name><patches>many</patches>"
                                "<isnegative>TRUE</isnegative><istransmissive>true</istransmissive>"
                                "<rows>3</rows></targetdescription>",
                                d));
    EXPECT_EQ(t.mName, "N");
    // The text has no element for the model, so the name serves for both.
    EXPECT_EQ(t.mModel, "N");
    EXPECT_EQ(t.mPages, 1);
    EXPECT_EQ(t.mPatches, 0);
    EXPECT_EQ(t.mRows, 3);
    EXPECT_FALSE(t.mIsNegative);
    EXPECT_TRUE(t.mIsTransmissive);
    EXPECT_EQ(t.mTargetMultiplicity, 1);
}

TEST(TargetInfo, JobFilePathsThatLeaveTheTemplatesFolderAreNotFollowed)
{
    const QString sandbox = QString::fromStdString(vxTestSandbox());
    const QString templates = templatesFolder();
    writeFile(sandbox + "/private/secret.txt", "SECRET REFERENCE");
    writeFile(sandbox + "/private/secret.png", pngOf(40, 30));
    writeFile(templates + "/Shared/ref.txt", "SHARED REFERENCE");
    // The way out is worked out from the two folders, and the check below makes sure that it does
    // climb. Otherwise the cases could stay inside and prove nothing.
    const QString toPrivate = QDir(templates).relativeFilePath(sandbox + "/private");
    ASSERT_TRUE(toPrivate.startsWith("../"));

    struct Case
    {
        QString picturePath, referencePath, referenceName;
        // How many paths are refused, which is also the number of lines logged.
        int refused;
    };
    // The first three lead out with both paths: by climbing, by an absolute path, and by climbing
    // only after a step into a folder that exists. In the last only the reference name climbs out;
    // its picture lies inside and is merely missing, so one refusal is expected.
    const Case cases[] = {
        {toPrivate + "/secret.png", toPrivate, "secret.txt", 2},
        {sandbox + "/private/secret.png", sandbox + "/private", "secret.txt", 2},
        {"Shared/../" + toPrivate + "/secret.png", "Shared/../" + toPrivate, "secret.txt", 2},
        {"Pictures/none.png", "Shared", "../" + toPrivate + "/secret.txt", 1},
    };
    for (const Case& c : cases) {
        // The embedded data are there to show that a refused path costs only the path: the
        // description keeps the data it brought along.
        const QString xml = "<targetdescription><name>Moved</name>"
            "<TargetFullResFilePath>" + vx_xmlText(c.picturePath) + "</TargetFullResFilePath>"
            "<ReferencePath>" + vx_xmlText(c.referencePath) + "</ReferencePath>"
            "<ReferenceName>" + vx_xmlText(c.referenceName) + "</ReferenceName>"
            "<ReferenceData>\nEMBEDDED\n\t\t\t\t\t</ReferenceData>"
            "<targetimage>QUJD\t\t\t</targetimage></targetdescription>";
        vx_targetInfo t;
        QDomDocument d;
        DebugCapture capture;
        t.readFromXML(descriptionOf(xml, d));
        EXPECT_EQ(capture.lines().filter("is not followed").size(), c.refused) << c.referenceName.toStdString();
        EXPECT_TRUE(t.mReferenceFilePath.isEmpty()) << t.mReferenceFilePath.toStdString();
        EXPECT_TRUE(t.readRefData().isEmpty());
        // The refused picture path is not kept either, so a later export cannot come back to it.
        EXPECT_FALSE(t.mTargetFullResFilePath.contains("secret"));
        // Written with the embedded data, since that is where the content of a file outside would
        // turn up.
        const QString written = t.makeExportXMLString(true);
        EXPECT_FALSE(written.contains("SECRET")) << written.toStdString();
        EXPECT_TRUE(written.contains("<ReferenceData>\nEMBEDDED\n"));
        EXPECT_TRUE(written.contains("<targetimage>QUJD\t\t\t</targetimage>"));
    }

    // A relative folder inside the templates folder is followed.
    vx_targetInfo inside;
    QDomDocument d;
    inside.readFromXML(descriptionOf("<targetdescription><name>In</name><ReferencePath>Shared</ReferencePath>"
                                     "<ReferenceName>ref.txt</ReferenceName></targetdescription>",
                                     d));
    EXPECT_EQ(inside.mReferenceFilePath, templates + "/Shared/ref.txt");
    EXPECT_EQ(inside.readRefData(), "SHARED REFERENCE");
}

// A template's picture and reference file are embedded in every job file made with it, which
// users share: a template naming a file outside the templates folder (absolute, climbing out with
// "..", or through a link that leads out) is refused whole, and nothing of that file is read.
TEST(TargetInfo, TemplatesWhosePathsLeaveTheTemplatesFolderAreRefused)
{
    const QString sandbox = QString::fromStdString(vxTestSandbox());
    const QString templates = templatesFolder();
    writeFile(sandbox + "/own/ref.txt", "SECRET REFERENCE");
    writeFile(sandbox + "/own/pic.png", pngOf(40, 30));
    writeFile(templates + "/Refs/ref.txt", "INSIDE REFERENCE");
    writeFile(templates + "/Pictures/pic.png", pngOf(40, 30));
    QDir().mkpath(templates + "/Links");
    // Three links lead out, one by way of a folder and two directly to a file, and the last one
    // stays inside. Their path texts all look like paths inside, so the decision needs the place a
    // link leads to.
    ASSERT_TRUE(QFile::link(sandbox + "/own", templates + "/Links/out"));
    ASSERT_TRUE(QFile::link(sandbox + "/own/ref.txt", templates + "/Refs/out.txt"));
    ASSERT_TRUE(QFile::link(sandbox + "/own/pic.png", templates + "/Pictures/out.png"));
    ASSERT_TRUE(QFile::link(templates + "/Refs", templates + "/Links/in"));
    const QString toOwn = QDir(templates).relativeFilePath(sandbox + "/own");
    ASSERT_TRUE(toOwn.startsWith("../"));

    struct Case
    {
        const char* what;
        QString picture, referencePath, referenceName;
        QString refusedText;  // empty: taken
    };
    // The last column is the start of the logged line. A folder refused for its text is named
    // alone; where a link leads out, the folder and the file are named together.
    // "Pictures/later.png" does not exist and must be taken, so a missing file may not count as
    // one outside.
    const Case cases[] = {
        {"absolute reference folder", "Pictures/pic.png", sandbox + "/own", "ref.txt",
         "ReferencePath \"" + sandbox + "/own\""},
        {"reference folder climbing out", "Pictures/pic.png", toOwn, "ref.txt", "ReferencePath \"" + toOwn + "\""},
        {"reference name with a folder", "Pictures/pic.png", "Refs", "../" + toOwn + "/ref.txt",
         "ReferenceName \"../" + toOwn + "/ref.txt\""},
        {"reference folder a link out", "Pictures/pic.png", "Links/out", "ref.txt", "ReferencePath \"Links/out/ref.txt\""},
        {"reference file a link out", "Pictures/pic.png", "Refs", "out.txt", "ReferencePath \"Refs/out.txt\""},
        {"picture climbing out", "Pictures/../" + toOwn + "/pic.png", "Refs", "ref.txt",
         "TargetFullResFilePath \"Pictures/../" + toOwn + "/pic.png\""},
        {"absolute picture", sandbox + "/own/pic.png", "Refs", "ref.txt",
         "TargetFullResFilePath \"" + sandbox + "/own/pic.png\""},
        {"picture a link out", "Pictures/out.png", "Refs", "ref.txt", "TargetFullResFilePath \"Pictures/out.png\""},
        {"everything inside", "Pictures/pic.png", "Refs", "ref.txt", ""},
        {"a link that stays inside", "Pictures/pic.png", "Links/in", "ref.txt", ""},
        {"a picture not there yet", "Pictures/later.png", "Refs", "ref.txt", ""},
    };
    for (const Case& c : cases) {
        // Adds the case's description to each failure below, as they all come from the same lines.
        SCOPED_TRACE(c.what);
        // The same file is written anew for each case, with the case's paths escaped so that they
        // arrive unchanged.
        const QString path = writeFile(templates + "/Targets/t.xml",
                                       ("<?xml version='1.0' encoding='UTF-8'?>\n<target><name>T</name>"
                                        "<TargetFullResFilePath>" + vx_xmlText(c.picture) + "</TargetFullResFilePath>"
                                        "<ReferencePath>" + vx_xmlText(c.referencePath) + "</ReferencePath>"
                                        "<ReferenceName>" + vx_xmlText(c.referenceName) + "</ReferenceName>"
                                        "<rows>2</rows></target>").toUtf8());
        vx_targetInfo t;
        DebugCapture capture;
        // This form takes the path of a template and reports failure. The one for a job file's
        // element, used above, leaves out the refused path and keeps the rest.
        const bool taken = t.readFromXML(path);
        EXPECT_EQ(taken, c.refusedText.isEmpty());
        if (!taken) {
            EXPECT_TRUE(t.mName.isEmpty()) << "nothing of a refused template is kept";
            // The file says 2 rows, so 0 shows that nothing was taken over before the refusal.
            EXPECT_EQ(t.mRows, 0);
            const QString lines = capture.lines().join('\n');
            EXPECT_TRUE(lines.contains(c.refusedText + " of a template is not followed")) << lines.toStdString();
            EXPECT_TRUE(lines.contains("template " + path + " refused")) << lines.toStdString();
        } else {
            EXPECT_EQ(t.mName, "T");
            EXPECT_EQ(t.mTargetFullResFilePath, c.picture);
            EXPECT_EQ(t.readRefData(), "INSIDE REFERENCE");
        }
        // Checked for taken and refused templates alike: the export would embed whatever had been
        // read.
        EXPECT_FALSE(t.makeExportXMLString(true).contains("SECRET"));
    }
}

// The same rule for a job file's paths, links included; there only the path is left out.
TEST(TargetInfo, JobFileLinksThatLeadOutOfTheTemplatesFolderAreNotFollowed)
{
    const QString sandbox = QString::fromStdString(vxTestSandbox());
    const QString templates = templatesFolder();
    writeFile(sandbox + "/linked/ref.txt", "SECRET REFERENCE");
    QDir().mkpath(templates + "/Shared");
    // The link is a folder below the templates folder, so the path in the job file has neither a
    // leading slash nor a step upwards.
    ASSERT_TRUE(QFile::link(sandbox + "/linked", templates + "/Shared/linked"));
    vx_targetInfo t;
    QDomDocument d;
    DebugCapture capture;
    t.readFromXML(descriptionOf("<targetdescription><name>L</name><ReferencePath>Shared/linked</ReferencePath>"
                                "<ReferenceName>ref.txt</ReferenceName></targetdescription>",
                                d));
    // Unlike a template, the job file is still read: the name is there and only the reference path
    // is empty.
    EXPECT_EQ(t.mName, "L");
    EXPECT_TRUE(t.mReferenceFilePath.isEmpty()) << t.mReferenceFilePath.toStdString();
    EXPECT_EQ(capture.lines().filter("of a job file is not followed").size(), 1);
    EXPECT_FALSE(t.makeExportXMLString(true).contains("SECRET"));
}

TEST(TargetInfo, TemplateFileThatCannotBeReadChangesNothing)
{
    const QString templates = templatesFolder();
    // The pages element is not closed, so this is not well-formed XML, although a name and a
    // number of pages come before the error.
    const QString broken = writeFile(templates + "/Targets/broken.xml", "<target><name>B</name><pages>3</target>");
    vx_targetInfo t;
    // Neither the default of 1 nor the 3 in the file, so a 5 at the end means that the field was
    // left alone.
    t.mPages = 5;
    EXPECT_FALSE(t.readFromXML(broken));
    EXPECT_FALSE(t.readFromXML(templates + "/Targets/missing.xml"));
    EXPECT_EQ(t.mPages, 5);
    EXPECT_TRUE(t.mName.isEmpty());
}

TEST(TargetInfo, ChangeReferenceFileStoresTheFolderRelativeInsideTheTemplatesFolder)
{
    const QString templates = templatesFolder();
    // Its path begins with the whole path of the templates folder. A plain comparison of the
    // beginnings would take this neighbour for a folder inside.
    const QString sibling = templates + "2";
    writeFile(templates + "/Refs/Sub/a.txt", "A");
    writeFile(sibling + "/b.txt", "B");
    writeFile(templates + "/c.txt", "C");

    struct Case
    {
        QString given, path, folder, name, data;
    };
    // A file URL gives the same as the plain path. A file outside keeps its absolute folder, and
    // one directly in the templates folder gets a dot as its folder.
    const Case cases[] = {
        {templates + "/Refs/Sub/a.txt", templates + "/Refs/Sub/a.txt", "Refs/Sub", "a.txt", "A"},
        {QUrl::fromLocalFile(templates + "/Refs/Sub/a.txt").toString(), templates + "/Refs/Sub/a.txt",
         "Refs/Sub", "a.txt", "A"},
        {sibling + "/b.txt", sibling + "/b.txt", sibling, "b.txt", "B"},
        {templates + "/c.txt", templates + "/c.txt", ".", "c.txt", "C"},
    };
    for (const Case& c : cases) {
        vx_targetInfo t;
        t.changeReferenceFile(c.given);
        EXPECT_EQ(t.mReferenceFilePath, c.path);
        EXPECT_EQ(t.mReferencePath, c.folder);
        EXPECT_EQ(t.mReferenceName, c.name);
        EXPECT_EQ(t.mReferenceData, c.data);
        EXPECT_EQ(t.getReferenceFileUrl(false), "file:///" + c.path);
        EXPECT_EQ(t.getReferenceFileUrl(true), "file:///" + QFileInfo(c.path).absolutePath());

        // A job file naming it finds it again where it is inside the templates folder.
        vx_targetInfo back;
        QDomDocument d;
        back.readFromXML(descriptionOf(t.makeExportXMLString(false), d));
        // Only the neighbour's file is lost: its folder was written as an absolute path, and
        // reading a job file does not follow that. The dot leads back to the templates folder
        // itself.
        EXPECT_EQ(back.mReferenceFilePath.isEmpty(), c.folder == sibling) << c.given.toStdString();
    }
}

TEST(TargetInfo, ReferenceDataStopAtAZeroByte)
{
    // The length must be given. From the literal alone the byte array would end at the zero byte,
    // and the file would hold just "abc".
    const QString path = writeFile(templatesFolder() + "/Refs/zero.txt", QByteArray("abc\0def", 7));
    vx_targetInfo t;
    t.changeReferenceFile(path);
    EXPECT_EQ(t.readRefData(), "abc");
}

TEST(TargetInfo, SpectralReferenceHasTwentyFieldsOrMore)
{
    struct Case
    {
        QString text;
        bool spectral, failed;
    };
    // 20 fields are spectral and 19 are not. The keyword counts in lower case too, with tabs or
    // blanks around the number, and after each of the three kinds of line end. If the keyword is
    // missing or no number follows it, the result is false and the failure is reported.
    const Case cases[] = {
        {"CGATS\nNUMBER_OF_FIELDS 20\n", true, false},
        {"CGATS\nNUMBER_OF_FIELDS 19\n", false, false},
        {"CGATS\r\n\r\nnumber_of_fields\t 37  \r\n", true, false},
        {"CGATS\rNUMBER_OF_FIELDS 44\r", true, false},
        {"CGATS\nNUMBER_OF_FIELDS many\n", false, true},
        {"CGATS\nNUMBER_OF_FIELDS\n", false, true},
        {"CGATS\nNUMBER_OF_SETS 20\n", false, true},
        {"", false, true},
    };
    for (const Case& c : cases) {
        vx_targetInfo t;
        t.mReferenceData = c.text;
        // Starts as the opposite of what is expected, so the call has to set it in both
        // directions.
        bool failed = !c.failed;
        EXPECT_EQ(t.referenceIsSpectral(failed), c.spectral) << c.text.toStdString();
        EXPECT_EQ(failed, c.failed) << c.text.toStdString();
    }
    // Without held data the file is read.
    vx_targetInfo t;
    t.changeReferenceFile(writeFile(templatesFolder() + "/Refs/spectral.txt", "NUMBER_OF_FIELDS 38\n"));
    // changeReferenceFile has already read the text, so it is cleared here to force a second look
    // at the file.
    t.mReferenceData.clear();
    bool failed = true;
    EXPECT_TRUE(t.referenceIsSpectral(failed));
    EXPECT_FALSE(failed);
}

TEST(TargetInfo, PageTextsAreExact)
{
    vx_targetInfo t = chart("Page");
    const QString folder = "file:///" + vx_Application::templatesDirPath() + "/References";
    const QString icon = applicationDirPath4QML() + "Pictures/Page.png";
    // The lines for the icon and the tint end without a line feed, so the next element follows on
    // the same line; the expected text has to keep that.
    const QString body = "    <name>Page</name>\n"
                         "    <index>3</index>\n"
                         "    <isClone>false</isClone>\n"
                         "    <model>Page</model>\n"
                         "    <profileType>ICC</profileType>\n"
                         "    <referenceName>Page.txt</referenceName>\n"
                         "    <referenceFolder>" + folder + "</referenceFolder>\n"
                         "    <qcSet>Unknown</qcSet>\n"
                         "    <targetIcon>" + icon + "</targetIcon>"
                         "    <targetTint></targetTint>"
                         "    <shotsCount>0</shotsCount>\n"
                         "    <manufacturer>Vendor &amp; Sons &lt;GmbH&gt;</manufacturer>\n"
                         "    <patches>24</patches>\n"
                         "    <rows>4</rows>\n"
                         "    <columns>6</columns>\n";
    EXPECT_EQ(t.makeUIXMLString(true, false, 3, false), "<target selected='true'>\n" + body + "</target>\n");
    // The target is still selected, but current takes the place of selected: only one of the two
    // attributes is written.
    EXPECT_EQ(t.makeUIXMLString(true, true, 3, false), "<target current='true'>\n" + body + "</target>\n");
    t.mSelected = false;
    EXPECT_EQ(t.makeUIXMLString(true, false, 3, false), "<target>\n" + body + "</target>\n");
    // The last argument asks for a tint: blue for an ordinary target, yellow for a clone. With
    // false, as above, the element stays empty.
    EXPECT_TRUE(t.makeUIXMLString(false, false, 0, true).contains("    <targetTint>blue</targetTint>"));
    t.mIsClone = true;
    EXPECT_TRUE(t.makeUIXMLString(false, false, 0, true).contains("    <targetTint>yellow</targetTint>"));
    // With false as the first argument there is no enclosing element, so the text is a run of
    // sibling elements.
    EXPECT_TRUE(t.makeUIXMLString(false, false, 0, true).startsWith("    <name>Page</name>\n"));
    EXPECT_TRUE(t.makeUIXMLString(false, false, 0, true).endsWith("    <columns>6</columns>\n"));

    t.addShot("/shots/one & two.tif");
    t.addShot("/shots/b.tif");
    t.addShot("/shots/c.tif");
    // The argument counts from 0 and the index elements from 1, so 1 marks the shot with index 2
    // as current.
    EXPECT_EQ(t.makeUIXMLString4Shots(1),
              "<shots>\n"
              "<shot>\n<index>1</index>\n<path>/shots/one &amp; two.tif</path>\n<targetIcon>" + icon
                  + "</targetIcon></shot>\n"
                    "<shot current='true'>\n<index>2</index>\n<path>/shots/b.tif</path>\n<targetIcon>" + icon
                  + "</targetIcon></shot>\n"
                    "<shot>\n<index>3</index>\n<path>/shots/c.tif</path>\n<targetIcon>" + icon
                  + "</targetIcon></shot>\n"
                    "</shots>\n");
    t.clearShots();
    // Without shots the enclosing element stays, so the text is still well-formed.
    EXPECT_EQ(t.makeUIXMLString4Shots(0), "<shots>\n</shots>\n");
}

TEST(TargetInfo, MarkupInNamesSurvivesTheJobFileAndThePages)
{
    vx_targetInfo t = chart("Markup");
    // The quotes need no escape in an element's text, the other marks do; the name must come back
    // the same either way.
    t.mName = t.mModel = "A & B <1> \"x\"";
    t.mTargetVendor = "<Vendor> & Co >";
    const QString xml = t.makeExportXMLString(true);
    vx_targetInfo back;
    QDomDocument d;
    back.readFromXML(descriptionOf(xml, d));
    EXPECT_EQ(back.mName, t.mName);
    EXPECT_EQ(back.mTargetVendor, t.mTargetVendor);

    // The round trip above could pass if writing and reading shared the same mistake; from here on
    // an independent XML reader judges the text.
    if (!haveXmllint())
        GTEST_SKIP() << "xmllint is not installed";
    EXPECT_EQ(runXmllint(xml, {"--noout"}), 0);
    EXPECT_EQ(xmllintText(xml, "//name"), t.mName);
    EXPECT_EQ(xmllintText(xml, "//TargetVendor"), t.mTargetVendor);
    // The first argument is true because xmllint needs a single root element.
    const QString ui = t.makeUIXMLString(true, false, 0, false);
    EXPECT_EQ(runXmllint(ui, {"--noout"}), 0);
    EXPECT_EQ(xmllintText(ui, "/target/name"), t.mName);
    EXPECT_EQ(xmllintText(ui, "/target/manufacturer"), t.mTargetVendor);
    t.addShot("/a & b/<c>.tif");
    // Index 0 marks the only shot as current, which is how the query below finds it.
    const QString shots = t.makeUIXMLString4Shots(0);
    EXPECT_EQ(runXmllint(shots, {"--noout"}), 0);
    EXPECT_EQ(xmllintText(shots, "/shots/shot[@current='true']/path"), "/a & b/<c>.tif");
}
