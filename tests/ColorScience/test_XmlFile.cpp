// The settings format "xml": the document a key map becomes, reading it back, the escaping of
// names XML does not allow, and refusal of what could not be read back.

#include "qmrk_XmlFile.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray write(const QMap<QString, QVariant>& map, bool* ok = nullptr)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const bool written = qmrk_XmlFile::writeXmlFile(buffer, map);
    if (ok)
        *ok = written;
    return buffer.data();
}

QMap<QString, QVariant> read(const QByteArray& doc, bool* ok = nullptr)
{
    QBuffer buffer;
    buffer.setData(doc);
    buffer.open(QIODevice::ReadOnly);
    QMap<QString, QVariant> map;
    const bool parsed = qmrk_XmlFile::readXmlFile(buffer, map);
    if (ok)
        *ok = parsed;
    return map;
}

// depth elements "a", each holding the text "x" before the next; closed or left open.
QByteArray nested(int depth, bool closed)
{
    QByteArray doc = QByteArray("<a>x").repeated(depth);
    if (closed)
        doc += QByteArray("</a>").repeated(depth);
    return doc;
}

} // namespace

TEST(XmlFile, KeysBecomeNestedElements)
{
    bool ok = false;
    const QByteArray doc = write({{"g/a", 1}, {"g/b/c", "text x"}}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(doc.toStdString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<g>\n"
              "    <a>1</a>\n"
              "    <b>\n"
              "        <c>text x</c>\n"
              "    </b>\n"
              "</g>\n");
    const QMap<QString, QVariant> back = read(doc, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back.value("g/a").type(), QVariant::String);
    EXPECT_EQ(back.value("g/a").toString(), QStringLiteral("1"));
    EXPECT_EQ(back.value("g/b/c").toString(), QStringLiteral("text x"));
}

TEST(XmlFile, ArrayIndicesAndBlankValues)
{
    bool ok = false;
    const QByteArray doc = write({{"list/1/name", "n"}, {"list/size", 1}, {"list/blank", "   "}}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(doc.contains("<arrayElement_1>"));
    const QMap<QString, QVariant> back = read(doc);
    EXPECT_EQ(back.value("list/1/name").toString(), QStringLiteral("n"));
    EXPECT_EQ(back.value("list/size").toString(), QStringLiteral("1"));
    // A value of blanks only is written but not read back.
    EXPECT_TRUE(doc.contains("<blank>   </blank>"));
    EXPECT_FALSE(back.contains("list/blank"));
}

TEST(XmlFile, NamesXmlDoesNotAllowRoundTrip)
{
    // Each key part below would be an invalid element name, or would be read back as something
    // else (a literal "arrayElement_" prefix, a literal escape sequence).
    const QStringList parts = {
        "4Curve", "0", "-12", "a b", "a:b", "x<y&z", "_x0041_", "arrayElement_x", "arrayElement_7",
        QString::fromUtf8("Kurve\xC3\xA4\xE2\x82\xAC"), ".dot", "-dash", "under_score",
    };
    QMap<QString, QVariant> map;
    for (int i = 0; i < parts.size(); ++i)
        map.insert(QStringLiteral("root/") + parts[i] + QStringLiteral("/v"), i);
    bool ok = false;
    const QByteArray doc = write(map, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(doc.contains("<_x0034_Curve>")) << doc.toStdString();
    const QMap<QString, QVariant> back = read(doc, &ok);
    ASSERT_TRUE(ok) << doc.toStdString();
    EXPECT_EQ(back.keys(), map.keys());
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        EXPECT_EQ(back.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
    for (const QString& p : parts)
        EXPECT_EQ(qmrk_XmlFile::decodeElementName(qmrk_XmlFile::encodeElementName(p)), p);
}

TEST(XmlFile, RefusesWhatCouldNotBeReadBack)
{
    bool ok = true;
    // Two roots are not one document.
    EXPECT_TRUE(write({{"a/x", 1}, {"b/y", 2}}, &ok).isEmpty());
    EXPECT_FALSE(ok);
    // Empty key parts have no element name.
    write({{"a//x", 1}}, &ok);
    EXPECT_FALSE(ok);
    // Characters XML 1.0 cannot carry; a lone surrogate.
    write({{"a/x", QStringLiteral("bell\x07")}}, &ok);
    EXPECT_FALSE(ok);
    write({{"a/x", QString(QChar(0xD800))}}, &ok);
    EXPECT_FALSE(ok);
    // A proper pair, tabs and line breaks are fine.
    write({{"a/x", QString::fromUtf8("\xF0\x9F\x8E\xA8\tline\nnext")}}, &ok);
    EXPECT_TRUE(ok);
    // An empty store is an empty file.
    EXPECT_TRUE(write({}, &ok).isEmpty());
    EXPECT_TRUE(ok);
}

TEST(XmlFile, ReadsTextInPiecesAndRejectsBrokenDocuments)
{
    bool ok = false;
    QMap<QString, QVariant> back = read("<r><a>x &amp; <![CDATA[<y>]]> z</a><b/></r>", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back.value("r/a").toString(), QStringLiteral("x & <y> z"));
    EXPECT_FALSE(back.contains("r/b"));
    // A long text arrives in several pieces from a file.
    const QString longText(100000, QLatin1Char('q'));
    back = read(write({{"r/long", longText}}));
    EXPECT_EQ(back.value("r/long").toString(), longText);

    // Entity declarations are not ours: refused before anything is expanded.
    read("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
         "<r><x>&b;&b;&b;</x></r>", &ok);
    EXPECT_FALSE(ok);
    read("<r><a>1</a>", &ok);
    EXPECT_FALSE(ok);
    read("<r><a>1</b></r>", &ok);
    EXPECT_FALSE(ok);
    read("<r/><s/>", &ok);
    EXPECT_FALSE(ok);
}

// A curve file is read from the templates' folder: nesting deeper than any of ours is refused
// before its keys are built (each key would repeat the path above it, in time and memory).
TEST(XmlFile, NestingDeeperThanTheLimitIsRefused)
{
    const struct
    {
        const char* what;
        QByteArray doc;
        bool ok;
    } cases[] = {
        {"at the limit", nested(cMaxXmlDepth, true), true},
        {"one level more", nested(cMaxXmlDepth + 1, true), false},
        {"20,000 levels, 80 KB", nested(20000, true), false},
        {"900 KB left open", QByteArray("<a>").repeated(300000), false},
    };
    for (const auto& c : cases) {
        bool ok = !c.ok;
        const QMap<QString, QVariant> back = read(c.doc, &ok);
        EXPECT_EQ(ok, c.ok) << c.what;
        if (!c.ok)
            continue;
        // One key per level, each the path of names down to it.
        ASSERT_EQ(back.size(), cMaxXmlDepth) << c.what;
        const QString deepest = QStringLiteral("a/").repeated(cMaxXmlDepth - 1) + QStringLiteral("a");
        EXPECT_EQ(back.value(deepest).toString(), QStringLiteral("x"));
        EXPECT_EQ(back.value(QStringLiteral("a/a")).toString(), QStringLiteral("x"));
    }
    // Keys are taken apart again when their elements close: siblings after a deep branch.
    bool ok = false;
    const QMap<QString, QVariant> back =
        read("<r><arrayElement_1><b>1</b></arrayElement_1><c>2<d>3</d>4</c><e>5</e></r>", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back, (QMap<QString, QVariant>{
                        {"r/1/b", "1"}, {"r/c", "4"}, {"r/c/d", "3"}, {"r/e", "5"}}));
}

TEST(XmlFile, SettingsStoreOverTheFormat)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.xml"));
    {
        qmrk_XmlFile f(path);
        f.beginGroup(QStringLiteral("top"));
        EXPECT_EQ(f.group(), QStringLiteral("top"));
        f.setValue(QStringLiteral("d"), 0.1);
        f.beginWriteArray(QStringLiteral("items"), 2);
        for (int i = 0; i < 2; ++i) {
            f.setArrayIndex(i);
            f.setValue(QStringLiteral("name"), QStringLiteral("item %1").arg(i));
        }
        f.endArray();
        f.endGroup();
        EXPECT_TRUE(f.sync());
    }
    qmrk_XmlFile f(path);
    EXPECT_EQ(f.status(), QSettings::NoError);
    f.beginGroup(QStringLiteral("top"));
    EXPECT_EQ(f.value(QStringLiteral("d")).toDouble(), 0.1);
    EXPECT_EQ(f.value(QStringLiteral("missing"), 42).toInt(), 42);
    ASSERT_EQ(f.beginReadArray(QStringLiteral("items")), 2);
    f.setArrayIndex(1);
    EXPECT_EQ(f.value(QStringLiteral("name")).toString(), QStringLiteral("item 1"));
    f.endArray();
    f.endGroup();
    EXPECT_NE(qmrk_XmlFile::sXmlFormat, QSettings::InvalidFormat);
}
