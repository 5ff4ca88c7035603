/*
 * Checks the translations from two sides. One test collects the texts marked with qsTr() in the
 * QML resources and looks each up in the English and German .ts files, using the same nested map
 * for both. The other loads the built German .qm file, opens a window under it and compares what
 * the scripts, items and C++ classes show. In both, the values that scripts and controller work
 * with must stay untranslated while their labels change.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>

#include "CppImageWidget.h"
#include "vx_Job.h"
#include "qml_harness.h"

namespace {

using Messages = QMap<QString, QMap<QString, QString>>; // context -> source -> translation

// Relies on the element order of a .ts file: a context's name comes before its messages, and each
// source before its translation. The last name and source read are therefore the keys for the next
// translation. A file that cannot be opened gives an empty map, which the caller's ASSERT_TRUE on
// the first text then reports.
Messages readTs(const QString& path)
{
    Messages out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    QXmlStreamReader xml(&f);
    QString context, source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("name")) context = xml.readElementText();
        else if (xml.name() == QLatin1String("source")) source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation")) out[context][source] = xml.readElementText();
    }
    // Malformed XML ends the loop too, so without this check a file cut short would look like one
    // with fewer texts.
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return out;
}

// The JavaScript string literal at the start of text (after qsTr( ), unescaped.
QString literal(const QString& text)
{
    QString out;
    // Only the quote that opened the literal closes it, so an apostrophe inside double quotes is
    // kept as text. The text must not be empty.
    const QChar quote = text[0];
    for (int i = 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == quote) return out;
        if (c != '\\') {
            out += c;
            continue;
        }
        const QChar e = text[++i];
        if (e == 'u') {
            out += QChar(text.mid(i + 1, 4).toUShort(nullptr, 16));
            i += 4;
        } else if (e == 'n') {
            out += '\n';
        } else {
            // Any other escaped character stands for itself, such as \' or \\.
            out += e;
        }
    }
    return out;
}

// Every text of the QML tree that is marked for translation, by context (the file's base name).
Messages marked()
{
    Messages out;
    QDirIterator files(":/qml", {"*.qml", "*.js"}, QDir::Files);
    // Takes in blanks and line breaks after the bracket, so that capturedEnd() points at the
    // opening quote literal() expects.
    const QRegularExpression call("qsTr\\(\\s*");
    while (files.hasNext()) {
        QFile f(files.next());
        f.open(QIODevice::ReadOnly);
        const QString text = QString::fromUtf8(f.readAll());
        const QString context = QFileInfo(f.fileName()).completeBaseName();
        auto it = call.globalMatch(text);
        while (it.hasNext()) out[context][literal(text.mid(it.next().capturedEnd()))] = QString();
    }
    return out;
}

TEST(QmlTranslations, EveryMarkedTextIsInBothLanguages)
{
    QmlWindow w(false); // registers the resources
    const Messages texts = marked();
    EXPECT_GE(texts.value("script").size(), 100);
    EXPECT_TRUE(texts.value("script").contains(QString::fromUtf8("Color error is defined in \u2206E. \u2206E2000L is the newest formula.")));
    EXPECT_TRUE(texts.value("script").contains("None "));
    const QString dir = QStringLiteral(VX_SOURCE_DIR "/src/app/translations/");
    const Messages en = readTs(dir + "vexa_en.ts");
    const Messages de = readTs(dir + "vexa_de.ts");
    for (auto c = texts.begin(); c != texts.end(); ++c)
        for (auto s = c.value().begin(); s != c.value().end(); ++s) {
            const std::string where = (c.key() + ": " + s.key()).toStdString();
            ASSERT_TRUE(en.value(c.key()).contains(s.key())) << where;
            // The English entry has to repeat its source exactly; for German it is enough that the
            // text is not empty.
            EXPECT_EQ(en.value(c.key()).value(s.key()), s.key()) << where;
            ASSERT_TRUE(de.value(c.key()).contains(s.key())) << where;
            EXPECT_FALSE(de.value(c.key()).value(s.key()).isEmpty()) << where;
        }
    // the values the controller compares stay in their language
    EXPECT_EQ(de.value("script").value("D65 + Std. Illuminant A"), "D65 + Std. Illuminant A");
}

TEST(QmlTranslations, GermanWindow)
{
    QTranslator german;
    // The path starts at the test's executable, so the .qm file must have been built into
    // share/vexa5 beside its folder. A failed load ends the test before the translator is
    // installed.
    ASSERT_TRUE(german.load(QCoreApplication::applicationDirPath() + "/../share/vexa5/vexa_de.qm"));
    QCoreApplication::installTranslator(&german);
    {
        // Created after the translator is installed, so texts evaluated while the window loads are
        // already German. The inner block destroys the window before the translator is removed.
        QmlWindow w(false);
        EXPECT_EQ(w.title(), QString::fromUtf8("  W\u00e4hlen Sie Ihren Job"));
        // Together with the next line: the label becomes "Keine ", with its blank kept, while the
        // stored value is still "None".
        EXPECT_EQ(w.eval("Script.getLabelFromValue('exposureOffset', 'None')").toString(), "Keine ");
        EXPECT_EQ(w.eval("Script.getListFromName('cbwhitePoint')._data[0]._value").toString(), "None");
        // the sample job's name of Color shows as the translated entry
        EXPECT_EQ(w.eval("Script.getLabelFromValue('profileTypeC1', 'Photography Linear Response')").toString(), "Farbe");
        w.eval("Script.goManageJobs()");
        EXPECT_EQ(w.title(), "  Verwalten Sie Ihre Jobs");
        // the sort switch of the job overview: its label and its two segments
        QStringList sortWords;
        for (QQuickItem* item : itemsBelow<QQuickItem>(w.item("sortToggle")))
            if (const QString text = item->property("text").toString(); !text.isEmpty()) sortWords << text;
        // Compares only the first three texts, in the order itemsBelow() returns them; further
        // texts below the switch would not matter.
        EXPECT_EQ(sortWords.mid(0, 3), QStringList({"SORTIERUNG", "AUTO", "FEST"})) << sortWords.join(", ").toStdString();
        // the chart item's statistics line and verdicts
        EXPECT_EQ(CppImageWidget::tr("10%/mean/90% \u0394E:"), QString::fromUtf8("10%/Mittel/90% \u0394E:"));
        EXPECT_EQ(CppImageWidget::tr("Metamorfoze Quality Criteria Failed"),
                  QString::fromUtf8("Metamorfoze-Qualit\u00e4tskriterien nicht erf\u00fcllt"));
        // the calculation set of a job without a named set, on the job cards and rows
        EXPECT_EQ(vx_Job::tr("Unnamed"), "Unbenannt");
        // a chart not found, a shot not loaded and its reason
        EXPECT_EQ(CppImageWidget::tr("The chart was not found automatically. Drag the grid's corners onto the chart's "
                                     "corner patches."),
                  QString::fromUtf8("Das Target wurde nicht automatisch gefunden. Ziehen Sie die Ecken des Rasters "
                                    "auf die Eckfelder des Targets."));
        // The reason is translated by itself in the context "Image" and then put in for %2, so
        // both catalogue entries are needed for the full sentence.
        EXPECT_EQ(CppImageWidget::tr("The shot '%1' could not be loaded: %2.").arg("a.tif", QCoreApplication::translate("Image", "truncated")),
                  QString::fromUtf8("Die Aufnahme \u201ea.tif\u201c konnte nicht geladen werden: abgeschnitten."));
        EXPECT_TRUE(w.problems().isEmpty()) << w.problems().join("\n").toStdString();
    }
    // Lets later tests in the same process run with the untranslated texts again.
    QCoreApplication::removeTranslator(&german);
}

} // namespace
