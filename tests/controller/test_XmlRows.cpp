// The pages' lists read from XML texts (XmlRows of VxLists): the rows and values the XPath rules of
// the pages' queries give, line ends as the pages break lines, texts the list cannot read, and
// what a reload keeps.

#include "ControllerTestSupport.h"
#include "xmlhelper.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

namespace {

void registerListTypesOnce()
{
    static const bool registered = (registerQmlTypes(), true);
    (void)registered;
}

// A list of the pages' form over the targets of a document; isKey marks the fields of a row's
// identity.
std::unique_ptr<QObject> makeXmlList(QQmlEngine& engine, const QString& fields)
{
    registerListTypesOnce();
    const QString text =
        QStringLiteral("import QtQuick 2.5\nimport VxLists 1.0\nXmlRows {\n    query: \"/targets/target\"\n%1}\n").arg(fields);
    QQmlComponent component(&engine);
    component.setData(text.toUtf8(), QUrl());
    std::unique_ptr<QObject> list(component.create());
    if (!list) ADD_FAILURE() << component.errorString().toStdString();
    return list;
}

// Each field of a row with its value's type (a number, a text and a truth value differ), one row
// a line.
std::string typedXmlRows(const QAbstractItemModel* list)
{
    QStringList out;
    for (const QVariantMap& row : rowsByRole(list)) {
        QStringList fields;
        for (auto f = row.cbegin(); f != row.cend(); ++f)
            fields << f.key() + "=" + f.value().typeName() + ":" + f.value().toString();
        out << fields.join(" ");
    }
    return out.join('\n').toStdString();
}

const char* const kEveryForm = R"qml(    XmlField { name: "name"; query: "name/string()" }
    XmlField { name: "index"; query: "index/number()" }
    XmlField { name: "current"; query: "boolean(@current)" }
    XmlField { name: "deep"; query: "sub/x/string()" }
    XmlField { name: "all"; query: "sub/string()" }
)qml";

// The rows each text gives, worked out by hand from the text with the XPath 2.0 rules the pages'
// queries use (not always the values of Qt's XmlListModel, the pages' earlier reader):
// "x/string()" is the text of all text nodes inside the first child element x (comments dropped,
// CDATA and entities resolved, white space kept), "" where there is no x; "x/number()" is the
// number that text reads as (NaN where it reads as none), but a text "" where there is no x;
// "boolean(@a)" is whether the row element has the attribute a. Only children of elements on the
// path /targets/target make rows; another root makes none.
TEST(XmlRows, ReadsTheRowsAndValuesOfTheXPathRules)
{
    struct Case { const char* document; const char* rows; } cases[] = {
        // texts, numbers, attributes, entities, CDATA, text around and inside child elements
        {"<targets><target current='true'><name>A &amp; B</name><index>3</index><sub>a<x>deep</x>b</sub></target>"
         "<target><name><![CDATA[<C>]]></name><index> 4 </index></target>"
         "<target><index>x</index><name/></target><target><index/></target></targets>",
         "all=QString:adeepb current=bool:true deep=QString:deep index=double:3 name=QString:A & B\n"
         "all=QString: current=bool:false deep=QString: index=double:4 name=QString:<C>\n"
         "all=QString: current=bool:false deep=QString: index=double:nan name=QString:\n"
         "all=QString: current=bool:false deep=QString: index=double:nan name=QString:"},
        // only children of the row element count, and only rows on the path
        {"<targets><other><name>no</name></other><target><group><name>inner</name></group><name>outer</name>"
         "</target></targets>",
         "all=QString: current=bool:false deep=QString: index=QString: name=QString:outer"},
        // another root element: no rows
        {"<jobs><target><name>x</name></target></jobs>", ""},
        // a declaration, comments and the white space of a written file
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- list -->\n<targets>\n  <target>\n"
         "    <name> spaced <!-- not text --> text </name>\n    <index>-1.5e2</index>\n  </target>\n</targets>\n",
         "all=QString: current=bool:false deep=QString: index=double:-150 name=QString: spaced  text "},
        // character references and text beyond Latin-1
        {"<targets><target><name>&lt;&#x263A;&gt; Grün</name></target></targets>",
         "all=QString: current=bool:false deep=QString: index=QString: name=QString:<\u263A> Grün"},
        // all text inside the element, as it stands
        {"<targets><target><sub>\n  <y><x>below</x> y</y>\n</sub></target></targets>",
         "all=QString:\n  below y\n current=bool:false deep=QString: index=QString: name=QString:"},
    };
    QQmlEngine engine;
    for (const Case& k : cases) {
        std::unique_ptr<QObject> list = makeXmlList(engine, kEveryForm);
        ASSERT_TRUE(list);
        list->setProperty("xml", QString::fromUtf8(k.document));
        // the list is read when the text is set (status 1: Ready)
        EXPECT_EQ(list->property("status").toInt(), 1) << k.document;
        EXPECT_EQ(typedXmlRows(qobject_cast<QAbstractItemModel*>(list.get())), k.rows) << k.document;
        const int rows = *k.rows ? int(QString::fromUtf8(k.rows).count("name=")) : 0;
        EXPECT_EQ(list->property("count").toInt(), rows) << k.document;
    }

    // a row by its field names
    std::unique_ptr<QObject> list = makeXmlList(engine, kEveryForm);
    list->setProperty("xml", QString::fromUtf8(cases[0].document));
    QVariantMap row;
    ASSERT_TRUE(QMetaObject::invokeMethod(list.get(), "get", Q_RETURN_ARG(QVariantMap, row), Q_ARG(int, 1)));
    EXPECT_EQ(row.value("name").toString(), "<C>");
    EXPECT_EQ(row.value("index").toDouble(), 4.0);
}

// A name or an information with line ends, as the program writes it (a carriage return as
// "&#13;"), or as another program may: each line end is one line feed, where the pages break a
// line; a lone CR is a line end of its own.
TEST(XmlRows, EachLineEndOfATextIsOneLineFeed)
{
    struct Case { QString typed; const char* document; QString value; } cases[] = {
        {"A\r\nB", nullptr, "A\nB"},
        {"A\rB", nullptr, "A\nB"},
        {"A\nB", nullptr, "A\nB"},
        {"A\r\rB\r", nullptr, "A\n\nB\n"},
        {"A\n\rB", nullptr, "A\n\nB"},
        {"A\r\n\r\nB", nullptr, "A\n\nB"},
        {"", "<targets><target><name>A&#13;&#10;B&#xD;C</name></target></targets>", "A\nB\nC"},
        // line ends in the file itself are line feeds to any XML reader
        {"", "<targets><target><name>A\r\nB\rC</name></target></targets>", "A\nB\nC"},
    };
    QQmlEngine engine;
    for (const Case& k : cases) {
        const QString document = k.document ? QString::fromUtf8(k.document)
                                            : "<targets><target><name>" + vx_xmlText(k.typed) + "</name></target></targets>";
        std::unique_ptr<QObject> list = makeXmlList(engine, "    XmlField { name: \"name\"; query: \"name/string()\" }\n");
        ASSERT_TRUE(list);
        list->setProperty("xml", document);
        QVariantMap row;
        ASSERT_TRUE(QMetaObject::invokeMethod(list.get(), "get", Q_RETURN_ARG(QVariantMap, row), Q_ARG(int, 0)));
        EXPECT_EQ(row.value("name").toString(), k.value) << document.toStdString();
    }
}

TEST(XmlRows, ATextOrQueryItCannotReadGivesAnErrorAndNoRows)
{
    const QString good = "<targets><target><name>A</name></target></targets>";
    struct Case { QString xml, query, field; int status; } cases[] = {
        {"", "/targets/target", "name/string()", 0}, // Null: no text
        {"<targets><target>", "/targets/target", "name/string()", 3},
        {"no XML", "/targets/target", "name/string()", 3},
        {"<targets><target></name></target></targets>", "/targets/target", "name/string()", 3},
        {"  ", "/targets/target", "name/string()", 3},
        {good, "targets/target", "name/string()", 3},
        {good, "/targets/target[1]", "name/string()", 3},
        {good, "//target", "name/string()", 3},
        {good, "/targets/target", "name", 3},
        {good, "/targets/target", "string(name)", 3},
        {good, "/targets/target", "@name/string()", 3},
        {good, "/targets/target", "boolean(name)", 3},
    };
    QQmlEngine engine;
    registerListTypesOnce();
    for (const Case& k : cases) {
        const std::string label = (k.xml + " | " + k.query + " | " + k.field).toStdString();
        // the list showed rows before: a text it cannot read leaves none
        std::unique_ptr<QObject> list = makeXmlList(engine, QString("    XmlField { name: \"name\"; query: \"%1\" }\n").arg(k.field));
        ASSERT_TRUE(list);
        list->setProperty("xml", "<targets><target><name>before</name></target></targets>");
        list->setProperty("query", k.query);
        list->setProperty("xml", k.xml);
        EXPECT_EQ(list->property("status").toInt(), k.status) << label;
        EXPECT_EQ(list->property("count").toInt(), 0) << label;
        QString error;
        QMetaObject::invokeMethod(list.get(), "errorString", Q_RETURN_ARG(QString, error));
        EXPECT_EQ(error.isEmpty(), k.status != 3) << label;
    }
    // a list whose text could not be read reads the next
    std::unique_ptr<QObject> list = makeXmlList(engine, "    XmlField { name: \"name\"; query: \"name/string()\" }\n");
    list->setProperty("xml", "<targets><target>");
    list->setProperty("xml", good);
    EXPECT_EQ(list->property("status").toInt(), 1);
    EXPECT_EQ(typedXmlRows(qobject_cast<QAbstractItemModel*>(list.get())), "name=QString:A");
}

// What a view of the list is told: the rows removed and inserted, and the rows whose values changed.
QStringList* recordListChanges(QAbstractItemModel* list)
{
    auto* log = new QStringList;
    QObject::connect(list, &QObject::destroyed, [log] { delete log; });
    auto range = [](int first, int last) { return QString("%1-%2").arg(first).arg(last); };
    QObject::connect(list, &QAbstractItemModel::rowsRemoved,
                     [log, range](const QModelIndex&, int first, int last) { *log << "removed " + range(first, last); });
    QObject::connect(list, &QAbstractItemModel::rowsInserted,
                     [log, range](const QModelIndex&, int first, int last) { *log << "inserted " + range(first, last); });
    QObject::connect(list, &QAbstractItemModel::dataChanged, [log, range](const QModelIndex& a, const QModelIndex& b) {
        *log << "changed " + range(a.row(), b.row());
    });
    QObject::connect(list, &QAbstractItemModel::modelReset, [log] { *log << "reset"; });
    return log;
}

QString targetsText(const QStringList& rows)
{
    QString text = "<targets>";
    for (const QString& row : rows) {
        // "name", "name*" (selected) or "name:model"
        QString name = row.section(':', 0, 0), model = row.section(':', 1);
        const bool selected = name.endsWith('*');
        if (selected) name.chop(1);
        text += QString("<target%1><name>%2</name><model>%3</model></target>").arg(selected ? " selected=''" : "", name, model);
    }
    return text + "</targets>";
}

TEST(XmlRows, AReloadKeepsTheRowsWhoseKeysStayAndTellsTheirChanges)
{
    const QString keyed = R"qml(    XmlField { name: "name"; query: "name/string()"; isKey: true }
    XmlField { name: "selected"; query: "boolean(@selected)"; isKey: true }
    XmlField { name: "model"; query: "model/string()" }
)qml";
    struct Step { QStringList rows; QStringList told; } steps[] = {
        {{"A", "B", "C"}, {"inserted 0-2"}},
        // a key changes: that row is made anew, in its place
        {{"A", "B*", "C"}, {"removed 1-1", "inserted 1-1"}},
        // another field changes: the row stays and is told
        {{"A", "B*", "C:new"}, {"changed 2-2"}},
        {{"A", "B*", "C:new"}, {}},
        // rows go and come at several places
        {{"B*", "X", "C:new", "D"}, {"removed 0-0", "inserted 1-1", "inserted 3-3"}},
        // a row twice, then once
        {{"B*", "X", "X", "C:new", "D"}, {"inserted 2-2"}},
        {{"B*", "X", "C:new", "D"}, {"removed 2-2"}},
        // another order: made anew
        {{"C:new", "B*", "X", "D"}, {"removed 0-3", "inserted 0-3"}},
        {{}, {"removed 0-3"}},
    };
    QQmlEngine engine;
    std::unique_ptr<QObject> list = makeXmlList(engine, keyed);
    ASSERT_TRUE(list);
    auto* model = qobject_cast<QAbstractItemModel*>(list.get());
    QStringList* told = recordListChanges(model);
    for (const Step& step : steps) {
        const QString text = targetsText(step.rows);
        told->clear();
        list->setProperty("xml", text);
        EXPECT_EQ(*told, step.told) << text.toStdString();
        // whatever was kept, the rows are those the text gives
        std::unique_ptr<QObject> fresh = makeXmlList(engine, keyed);
        fresh->setProperty("xml", text);
        EXPECT_EQ(typedXmlRows(model), typedXmlRows(qobject_cast<QAbstractItemModel*>(fresh.get()))) << text.toStdString();
    }

    // without key fields every row is made anew
    std::unique_ptr<QObject> plain = makeXmlList(engine, "    XmlField { name: \"name\"; query: \"name/string()\" }\n");
    plain->setProperty("xml", targetsText({"A", "B"}));
    told = recordListChanges(qobject_cast<QAbstractItemModel*>(plain.get()));
    plain->setProperty("xml", targetsText({"A", "B", "C"}));
    EXPECT_EQ(*told, (QStringList{"removed 0-1", "inserted 0-2"}));
}

} // namespace
