// Element reading with its debug lines, the escaping of written texts, the loader of the
// model's files and the "xml" settings format.
#include <gtest/gtest.h>

#include "JobsTestSupport.h"

#include <QFile>
#include <QSettings>

namespace {

// Builds the exact debug text the reader is expected to log. The two-argument arg() fills %1 and
// %2 in one pass, so line("name", "not defined") gives ... "name" tag is not defined ERROR, and a
// tag that itself held a %2 would not be expanded again.
QString line(const char* tag, const char* what)
{
    return QStringLiteral("vx_Job::checkAndReadTagToText \"%1\" tag is %2 ERROR").arg(tag, what);
}

} // namespace

TEST(CheckAndReadTagToText, ReadsTheSingleElementAtAnyDepth)
{
    struct Case
    {
        const char* xml;
        const char* tag;
        QString text;
        // Complete list of lines the read must log; an empty list means it must stay silent.
        QStringList debug;
    };
    // Empty text has two meanings here. An element that is present but empty gives "" silently,
    // while a missing or repeated one gives "" with a debug line. A match counts at any depth, is
    // case-sensitive and excludes the element passed in. The text joins that of nested elements in
    // document order (a, b, c, d gives "abcd") and keeps surrounding whitespace.
    const Case cases[] = {
        {"<r><name>A</name></r>", "name", "A", {}},
        {"<r><x><y><name>deep</name></y></x></r>", "name", "deep", {}},
        {"<r><name>A</name><x><name>B</name></x></r>", "name", "", {line("name", "defined multiple times")}},
        {"<r><other>A</other></r>", "name", "", {line("name", "not defined")}},
        {"<r><name></name></r>", "name", "", {}},
        {"<r><name>\n\t\tspaced\n\t</name></r>", "name", "\n\t\tspaced\n\t", {}},
        {"<r><name>a<b>b</b>c<d>d</d></name></r>", "name", "abcd", {}},
        {"<name><x>inner</x></name>", "name", "", {line("name", "not defined")}}, // the element itself
        {"<r><Name>A</Name></r>", "name", "", {line("name", "not defined")}},
    };
    for (const Case& c : cases) {
        QDomDocument d;
        const QDomElement root = parsedRoot(c.xml, d);
        // Starts after the parse, so the comparison covers just what the read itself logs.
        DebugCapture capture;
        EXPECT_EQ(checkAndReadTagToText(root, c.tag, nullptr), c.text) << c.xml;
        EXPECT_EQ(capture.lines(), c.debug) << c.xml;
    }
}

TEST(CheckAndReadTagToText, AttributeFormGivesTheAttributeOrEmpty)
{
    QDomDocument d;
    const QDomElement root = parsedRoot("<r><a locked='true'>x</a><b>y</b><c/><c/></r>", d);
    // The string is both input and output: it carries the attribute's name in and its value out.
    // After this first call it holds "true", so the name has to be set again before the next read.
    QString attribute = "locked";
    EXPECT_EQ(checkAndReadTagToText(root, "a", &attribute), "x");
    EXPECT_EQ(attribute, "true");
    attribute = "locked";
    EXPECT_EQ(checkAndReadTagToText(root, "b", &attribute), "y");
    // The element exists but lacks the attribute, so the name is overwritten with an empty value.
    // That differs from a missing or repeated element, where the name survives.
    EXPECT_EQ(attribute, "");
    // Missing or repeated: the attribute name is left as it was.
    attribute = "locked";
    EXPECT_EQ(checkAndReadTagToText(root, "c", &attribute), "");
    EXPECT_EQ(attribute, "locked");
    EXPECT_EQ(checkAndReadTagToText(root, "none", &attribute), "");
    EXPECT_EQ(attribute, "locked");
}

TEST(XmlText, EscapesMarkupAndCarriageReturnAndDropsWhatXmlCannotHold)
{
    // Pairs of input and expected output. An existing "&amp;" is escaped again, since input is
    // taken as plain text. Carriage returns become &#13; because an XML parser turns a raw \r\n or
    // \r into \n. Quotes stay as they are, which suits element text but not an attribute value.
    // Unpaired surrogates go, while the pair behind the four-byte UTF-8 character stays. The
    // literals are split before "E" because it would otherwise be read as another hex digit of
    // \x94.
    const QString cases[][2] = {
        {"plain", "plain"},
        {"a & b <c> d", "a &amp; b &lt;c&gt; d"},
        {"&amp;", "&amp;amp;"},
        {"'quoted' \"text\"", "'quoted' \"text\""},
        {"line\r\nnext\rlast\n\ttab", "line&#13;\nnext&#13;last\n\ttab"},
        {QString("a") + QChar(0x01) + "b" + QChar(0x1F) + "c" + QChar(0xFFFE) + QChar(0xFFFF), "abc"},
        {QString("x") + QChar(0xD800) + "y" + QChar(0xDC00), "xy"},
        {QString::fromUtf8("\xCE\x94" "E \xF0\x9F\x8E\xA8"), QString::fromUtf8("\xCE\x94" "E \xF0\x9F\x8E\xA8")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vx_xmlText(c[0]), c[1]) << c[0].toStdString();

    // What is written reads back (but for the dropped characters).
    QDomDocument d;
    // Holds a \r\n, a lone \r and a final \n: written raw, the first two would both come back as
    // \n and the comparison would fail.
    const QString text = "a & b <c>\r\nd\re\n";
    EXPECT_EQ(parsedRoot("<r>" + vx_xmlText(text) + "</r>", d).text(), text);
}

TEST(XmlLoader, RefusesBrokenDocumentsAndTypeDeclarations)
{
    struct Case
    {
        QByteArray xml;
        QString message; // start of the message
    };
    const Case cases[] = {
        {"<r>\n<a>x</b>\n</r>", "line 2,"},
        {"", "line 1,"},
        {"<r></r><r2/>", "line 1,"},
        {"<?xml version='1.0'?>\n<!DOCTYPE r [<!ENTITY e \"boom\">]>\n<r>&e;</r>",
         "line 2: document type declarations are not accepted"},
        {"<!DOCTYPE r SYSTEM \"file:///etc/passwd\"><r/>", "line 1: document type"},
        {"<r>&undeclared;</r>", "line 1,"},
    };
    for (const Case& c : cases) {
        QDomDocument d;
        // Gives the document known content, so that a failed parse can be shown to leave it
        // untouched.
        parsedRoot("<kept/>", d);
        QString message;
        EXPECT_FALSE(vx_parseXmlDocument(c.xml, d, &message)) << c.xml.constData();
        EXPECT_TRUE(message.startsWith(c.message)) << message.toStdString();
        EXPECT_EQ(d.documentElement().tagName(), "kept") << c.xml.constData();
    }
}

TEST(XmlLoader, ReadsFilesUpToTheSizeLimitAndLogsFailuresWithTheirLine)
{
    const QString dir = QString::fromStdString(vxTestSandbox());
    QDomDocument d;
    QString message;
    // The byte E9 is é in ISO-8859-1 but not valid UTF-8 in this place, so the text comes out
    // right only if the declared encoding is followed.
    ASSERT_FALSE(vxWriteFile(dir + "/ok.xml", "<?xml version='1.0' encoding='ISO-8859-1'?>\n<r>\xE9</r>").isEmpty());
    EXPECT_TRUE(vx_loadXmlDocument(dir + "/ok.xml", d, &message));
    EXPECT_EQ(d.documentElement().text(), QString::fromUtf8("\xC3\xA9"));

    ASSERT_FALSE(vxWriteFile(dir + "/bad.xml", "<r>\n\n<a></r>").isEmpty());
    {
        DebugCapture capture;
        EXPECT_FALSE(vx_loadXmlDocument(dir + "/bad.xml", d, &message));
        // Stops the test here if nothing was logged, as the next statement indexes the first line.
        ASSERT_EQ(capture.lines().size(), 1);
        EXPECT_TRUE(capture.lines()[0].startsWith("XML file " + dir + "/bad.xml: line 3,"))
            << capture.lines()[0].toStdString();
    }
    // Still the text from ok.xml: the failed load did not replace the document.
    EXPECT_EQ(d.documentElement().text(), QString::fromUtf8("\xC3\xA9"));

    EXPECT_FALSE(vx_loadXmlDocument(dir + "/missing.xml", d, &message));
    EXPECT_TRUE(message.startsWith("cannot open")) << message.toStdString();

    // One byte over the limit is refused without being parsed.
    QFile big(dir + "/big.xml");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write("<r>");
    // Extends the file to its full length without preparing that much data in memory.
    ASSERT_TRUE(big.resize(cMaxJobModelFileSize + 1));
    big.close();
    EXPECT_FALSE(vx_loadXmlDocument(dir + "/big.xml", d, &message));
    EXPECT_TRUE(message.startsWith("larger than")) << message.toStdString();
    QFile::remove(dir + "/big.xml");
}

// Job, template and set files nested deeper than any of the program's are refused by a scan
// before any tree is built: a tree of 140,000 levels took minutes to build and crashed when freed.
TEST(XmlLoader, RefusesNestingDeeperThanTheLimitBeforeBuildingATree)
{
    struct Case
    {
        const char* what;
        QByteArray xml;
        vx_XmlFault fault;
        QString message;  // start of the message
    };
    const QByteArray atLimit = QByteArray("<a>").repeated(cMaxXmlDepth) + QByteArray("</a>").repeated(cMaxXmlDepth);
    // The first problem met in the text decides the fault: unclosed elements past the limit are
    // TooDeep rather than NotXml, while a mismatched tag ahead of the deep part gives NotXml.
    const Case cases[] = {
        {"at the limit", atLimit, vx_XmlFault::None, QString()},
        {"one level more, on line 2", "<r>\n" + atLimit + "</r>", vx_XmlFault::TooDeep,
         "line 2: elements nested deeper than 64 levels are not accepted"},
        {"140,000 levels closed (980 KB)",
         "<Job>" + QByteArray("<a>").repeated(70000) + QByteArray("</a>").repeated(70000) + "</Job>",
         vx_XmlFault::TooDeep, "line 1: elements nested deeper"},
        {"900 KB left open", QByteArray("<a>").repeated(300000), vx_XmlFault::TooDeep, "line 1: elements nested"},
        {"deep after a broken part", "<r><a></b>" + atLimit + "</r>", vx_XmlFault::NotXml, "line 1,"},
    };
    for (const Case& c : cases) {
        QDomDocument d;
        parsedRoot("<kept/>", d);
        QString message;
        // Starts with a value that no row expects, so a call that never sets the fault fails the
        // check.
        vx_XmlFault fault = vx_XmlFault::Unreadable;
        EXPECT_EQ(vx_parseXmlDocument(c.xml, d, &message, &fault), c.fault == vx_XmlFault::None) << c.what;
        EXPECT_EQ(fault, c.fault) << c.what;
        if (c.fault == vx_XmlFault::None) {
            EXPECT_TRUE(message.isEmpty()) << c.what;
        } else {
            EXPECT_TRUE(message.startsWith(c.message)) << c.what << ": " << message.toStdString();
            EXPECT_EQ(d.documentElement().tagName(), "kept") << c.what;
        }
    }
}

// A FIFO in the jobs, templates or sets folder would block the read until something writes to it.
TEST(XmlLoader, RefusesAFifoAtOnce)
{
    const QString fifo = vxMakeFifo(QString::fromStdString(vxTestSandbox()) + "/fifo.xml");
    ASSERT_FALSE(fifo.isEmpty());
    // Filled beforehand to show that a refused read leaves the caller's buffer alone.
    QByteArray bytes("kept");
    QString message;
    EXPECT_FALSE(vx_readJobModelFile(fifo, bytes, &message));
    EXPECT_EQ(message, "not a regular file");
    EXPECT_EQ(bytes, "kept");
    QDomDocument d;
    // Starts as None so that the loader has to set Unreadable itself.
    vx_XmlFault fault = vx_XmlFault::None;
    DebugCapture capture;
    EXPECT_FALSE(vx_loadXmlDocument(fifo, d, &message, &fault));
    EXPECT_EQ(fault, vx_XmlFault::Unreadable);
    EXPECT_EQ(capture.lines(), QStringList{"XML file " + fifo + ": not a regular file"});
}

TEST(XmlSettingsFormat, StoreRoundTripsThroughItsOwnHandle)
{
    EXPECT_EQ(getXMLFormatPtr(), gXmlFormat);
    // QSettings::registerFormat returns InvalidFormat when it cannot register a format.
    EXPECT_NE(gXmlFormat, QSettings::InvalidFormat);
    const QString path = QString::fromStdString(vxTestSandbox()) + "/store.xml";
    {
        QSettings store(path, gXmlFormat);
        store.setValue("root/name", "A & <B>");
        // An XML element name cannot start with a digit, so the key part "0" is stored as
        // arrayElement_0 and must be read back under its original key.
        store.setValue("root/list/0", "first");
        store.setValue("root/list/1", "second");
        store.setValue("root/group/value", 2.5);
        // setValue only changes the values in memory; sync writes the file, so the status checked
        // next covers the write.
        store.sync();
        EXPECT_EQ(store.status(), QSettings::NoError);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    EXPECT_TRUE(written.contains("<arrayElement_0>first</arrayElement_0>")) << written.constData();
    EXPECT_TRUE(written.contains("A &amp; &lt;B&gt;")) << written.constData();
    {
        QSettings store(path, gXmlFormat);
        EXPECT_EQ(store.value("root/name").toString(), "A & <B>");
        EXPECT_EQ(store.value("root/list/0").toString(), "first");
        EXPECT_EQ(store.value("root/list/1").toString(), "second");
        EXPECT_EQ(store.value("root/group/value").toDouble(), 2.5);
        // A second root element would not read back: the write is refused and the file kept.
        store.setValue("other", "x");
        store.sync();
        // QSettings reports AccessError when a custom format's write function returns false, so
        // the refusal shows up at sync and not at setValue.
        EXPECT_EQ(store.status(), QSettings::AccessError);
    }
    f.seek(0);
    EXPECT_EQ(f.readAll(), written);
}

TEST(XmlSettingsFormat, MalformedFileIsAFormatError)
{
    const QString path = QString::fromStdString(vxTestSandbox()) + "/broken-store.xml";
    ASSERT_FALSE(vxWriteFile(path, "<root><a>1</a><b>").isEmpty());
    // The constructor already reads the file, so the error is set before any value is requested.
    QSettings store(path, gXmlFormat);
    EXPECT_EQ(store.status(), QSettings::FormatError);
}
