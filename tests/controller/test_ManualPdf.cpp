// The user manuals the build typesets into the program's resources, read back with poppler's
// pdfinfo, pdfimages and pdftotext: where the manual opener looks, A4, long enough, with the
// pictures of the program's pages, every chapter, a table of contents whose page numbers are the
// pages its chapters' and sections' headings stand on, a page number on every page, no caption
// parted from its picture, a German manual that is a translation rather than the English text, and
// texts that say what the shipped files are.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <ostream>
#include <vector>

#include "vexaQt.h"
#include "vx_tool_run.h"

namespace {

struct ManualCase
{
    const char* language;
    const char* subtitle;
    const char* contents;
    const char* page;
    QStringList chapters;
    // what the section on the run's settings says of a choice there, and what it must not say
    const char* runChoiceHolds;
    const char* runChoiceWrong;
    // what the manual says of the sample shot's encoding (%1 its gamma), and what it must not say
    const char* sampleShotHolds;
    const char* sampleShotWrong;
    char decimalPoint;
};

const ManualCase kManuals[] = {
    {"en", "User Manual", "Contents", "Page",
     {"What vexa makes and for whom", "Installing and starting on Linux", "Shooting a chart", "Jobs",
      "Targets and reference files", "The grid page", "Expert settings", "Profiling and the progress page",
      "The quality view", "The PDF report and the profile", "Preferences, languages, updates and support",
      "Troubleshooting"},
     "it holds for this job's further runs until the job editor (\"Manage your Jobs\") opens", "this profile only",
     "\"Sample 4x6 shot.tif\", a 16-bit TIFF of camera RGB encoded with gamma %1", "linear 16-bit", '.'},
    {"de", "Benutzerhandbuch", "Inhalt", "Seite",
     {"Was vexa erstellt und für wen", "Installieren und Starten unter Linux", "Ein Target fotografieren", "Jobs",
      "Targets und Referenzdateien", "Die Rasterseite", "Experteneinstellungen", "Profilieren und die Fortschrittsseite",
      "Die Qualitätsansicht", "Der PDF-Bericht und das Profil", "Einstellungen, Sprachen, Updates und Support",
      "Fehlersuche"},
     "Sie gilt für die weiteren Durchgänge dieses Jobs, bis sich der Job-Editor („Verwalten Sie Ihre Jobs“) öffnet",
     "nur für dieses Profil", "„Sample 4x6 shot.tif“, ein 16-Bit-TIFF mit Kamera-RGB in Gamma %1", "lineares 16-Bit",
     ','},
};

// The manual the program's opener finds for the language in the shipped resources.
QString manualOf(const char* language)
{
    return vexaQt::findPDFManual(QStringLiteral(VX_SHARE_DIR "/PDF Manuals"), QLatin1String(language));
}

// The lines of each page (from 1; 0 is empty) that hold text, as pdftotext lays them out, blanks
// run together and ligatures ("ﬁ") as their letters.
std::vector<QStringList> pageLines(const QString& pdf)
{
    const QString text = QString::fromUtf8(runTool("pdftotext", {"-layout", pdf, "-"}).out);
    std::vector<QStringList> pages(1);
    for (const QString& page : text.split(QLatin1Char('\f'))) {
        QStringList lines;
        for (const QString& line : page.normalized(QString::NormalizationForm_KC).split(QLatin1Char('\n')))
            if (!line.simplified().isEmpty()) lines << line.simplified();
        pages.push_back(lines);
    }
    if (pages.back().isEmpty()) pages.pop_back(); // after the last page's form feed
    return pages;
}

// The text of each page (from 1; 0 is empty) in one line.
QStringList pageTexts(const QString& pdf)
{
    QStringList pages;
    for (const QStringList& lines : pageLines(pdf)) pages << lines.join(QLatin1Char(' '));
    return pages;
}

QString manualSource(const char* language)
{
    QFile source(QStringLiteral(VX_MANUAL_SOURCE_DIR "/%1/manual.md").arg(QLatin1String(language)));
    return source.open(QIODevice::ReadOnly) ? QString::fromUtf8(source.readAll()) : QString();
}

// The chapters' and sections' headings of the manual's source ("# " and "## " outside code blocks).
int headingsOf(const char* language)
{
    int headings = 0;
    bool code = false;
    for (const QString& line : manualSource(language).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("```"))) code = !code;
        else if (!code && (line.startsWith(QLatin1String("# ")) || line.startsWith(QLatin1String("## ")))) ++headings;
    }
    return headings;
}

// The first line of every caption of the manual's source: the paragraph after a line that holds
// only a picture.
QStringList captionsOf(const char* language)
{
    const QStringList lines = manualSource(language).split(QLatin1Char('\n'));
    const QRegularExpression picture(QStringLiteral("^!\\[[^\\]]*\\]\\([^)]*\\)\\s*$"));
    QStringList captions;
    for (int i = 0; i < lines.size(); ++i) {
        if (!picture.match(lines[i]).hasMatch()) continue;
        int j = i + 1;
        while (j < lines.size() && lines[j].trimmed().isEmpty()) ++j;
        if (j < lines.size()) captions << lines[j].simplified();
    }
    return captions;
}

// The pages (from 1) that hold at least one picture, from pdfimages' list.
QSet<int> pagesWithPictures(const QString& pdf)
{
    QSet<int> pages;
    const QStringList rows = QString::fromUtf8(runTool("pdfimages", {"-list", pdf}).out).split('\n', Qt::SkipEmptyParts);
    for (const QString& row : rows.mid(2)) pages.insert(row.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).toInt());
    return pages;
}

void PrintTo(const ManualCase& c, std::ostream* os) { *os << c.language; }

class ManualPdf : public ::testing::TestWithParam<ManualCase>
{
protected:
    void SetUp() override
    {
        if (!haveTool("pdfinfo") || !haveTool("pdftotext") || !haveTool("pdfimages"))
            GTEST_SKIP() << "poppler-utils is not installed";
    }
};

TEST_P(ManualPdf, IsA4WithPicturesChaptersContentsAndPageNumbers)
{
    const ManualCase& c = GetParam();
    const QString pdf = manualOf(c.language);
    ASSERT_FALSE(pdf.isEmpty()) << "no manual for " << c.language;
    ASSERT_EQ(QFileInfo(pdf).fileName(), QString(c.language).toUpper() + " - Quellmarke vexa.pdf");

    const QString info = QString::fromUtf8(runTool("pdfinfo", {pdf}).out);
    const QRegularExpressionMatch pagesLine = QRegularExpression("Pages: +(\\d+)").match(info);
    ASSERT_TRUE(pagesLine.hasMatch()) << info.toStdString();
    const int pages = pagesLine.captured(1).toInt();
    EXPECT_GE(pages, 12);
    const QString sizes =
        QString::fromUtf8(runTool("pdfinfo", {"-f", "1", "-l", QString::number(pages), pdf}).out);
    // 210 x 297 mm are 595.28 x 841.89 points
    EXPECT_EQ(sizes.count(QRegularExpression("Page +\\d+ size: +595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)")), pages);

    // every picture of a page is one image of the file: header lines, then one line each
    const QStringList images = QString::fromUtf8(runTool("pdfimages", {"-list", pdf}).out).split('\n', Qt::SkipEmptyParts);
    EXPECT_GE(images.size() - 2, 8);

    const QStringList text = pageTexts(pdf);
    ASSERT_EQ(text.size(), pages + 1);
    EXPECT_TRUE(text[1].contains(c.subtitle)) << text[1].toStdString();
    // A chapter's first page begins with its running head and its heading, both "N Title".
    auto headingOf = [&](int n) { return QStringLiteral("%1 %2").arg(n).arg(c.chapters[n - 1]); };
    std::vector<int> begins(size_t(c.chapters.size()) + 1, 0);
    for (int n = 1; n <= c.chapters.size(); ++n)
        for (int i = 2; i <= pages && !begins[size_t(n)]; ++i)
            if (text[i].startsWith(headingOf(n) + ' ' + headingOf(n))) begins[size_t(n)] = i;
    ASSERT_GT(begins[1], 2) << "chapter 1 does not begin on a page of its own after the contents";
    // the contents, on the pages before the first chapter: a line per chapter, "N Title page"
    int contentsPage = 0;
    for (int i = 2; i < begins[1] && !contentsPage; ++i)
        if (text[i].startsWith(c.contents)) contentsPage = i;
    ASSERT_GT(contentsPage, 0) << "no page begins with " << c.contents;
    const QString contents = text.mid(contentsPage, begins[1] - contentsPage).join(' ');
    for (int n = 1; n <= c.chapters.size(); ++n) {
        SCOPED_TRACE(headingOf(n).toStdString());
        EXPECT_GT(begins[size_t(n)], begins[size_t(n - 1)]);
        const QRegularExpressionMatch listed =
            QRegularExpression(QRegularExpression::escape(headingOf(n)) + " (\\d+)").match(contents);
        ASSERT_TRUE(listed.hasMatch()) << contents.toStdString();
        EXPECT_EQ(listed.captured(1).toInt(), begins[size_t(n)]);
    }
    for (int i = 2; i <= pages; ++i)
        EXPECT_TRUE(text[i].endsWith(QStringLiteral("%1 %2").arg(c.page).arg(i))) << "page " << i << ": " << text[i].right(80).toStdString();

    // A caption read alone at the top of a page: its picture was left on the page before.
    const QStringList captions = captionsOf(c.language);
    ASSERT_GE(captions.size(), 8);
    const QSet<int> withPictures = pagesWithPictures(pdf);
    for (int i = 2; i <= pages; ++i) {
        // the page's text begins with its running head, "N Title", then its first paragraph
        for (const QString& caption : captions) {
            bool opensPage = false;
            for (int n = 1; n <= c.chapters.size(); ++n)
                opensPage = opensPage || text[i].startsWith(QStringLiteral("%1 %2 ").arg(n).arg(c.chapters[n - 1]) + caption);
            EXPECT_TRUE(!opensPage || withPictures.contains(i))
                << "page " << i << " opens with the caption \"" << caption.toStdString() << "\" but holds no picture";
        }
    }

    // a translation: no chapter of another language's manual
    for (const ManualCase& other : kManuals) {
        if (QLatin1String(other.language) == QLatin1String(c.language)) continue;
        for (const QString& chapter : other.chapters) {
            if (c.chapters.contains(chapter)) continue; // the same word in both ("Jobs")
            EXPECT_FALSE(text.join(' ').contains(chapter)) << chapter.toStdString();
        }
    }
}

// A choice on the run's settings page is no part of the job and is dropped only when the job editor
// opens: the manual says so rather than that it counts for one profile.
TEST_P(ManualPdf, SaysHowLongAChoiceOfTheRunHolds)
{
    const ManualCase& c = GetParam();
    const QString text = manualSource(c.language).simplified();
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.runChoiceHolds))) << c.runChoiceHolds;
    EXPECT_FALSE(text.contains(QString::fromUtf8(c.runChoiceWrong))) << c.runChoiceWrong;
}

// The sample shot is encoded with the gamma its notes give, not linear: the manual says what the
// shipped shot is.
TEST_P(ManualPdf, SaysHowTheSampleShotIsEncoded)
{
    const ManualCase& c = GetParam();
    QFile notes(QStringLiteral(VX_SHARE_DIR "/Templates/Samples/Sample 4x6 shot.txt"));
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch gamma =
        QRegularExpression(QStringLiteral("(?m)^gamma (\\S+)$")).match(QString::fromUtf8(notes.readAll()));
    ASSERT_TRUE(gamma.hasMatch());
    const QString holds =
        QString::fromUtf8(c.sampleShotHolds).arg(gamma.captured(1).replace(QLatin1Char('.'), QLatin1Char(c.decimalPoint)));
    const QString text = manualSource(c.language).simplified();
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains(holds)) << holds.toStdString();
    EXPECT_FALSE(text.contains(QString::fromUtf8(c.sampleShotWrong))) << c.sampleShotWrong;
}

// Every line of the contents, chapter or section, gives the page its heading stands on.
TEST_P(ManualPdf, EveryLineOfTheContentsGivesThePageOfItsHeading)
{
    const ManualCase& c = GetParam();
    const QString pdf = manualOf(c.language);
    ASSERT_FALSE(pdf.isEmpty()) << "no manual for " << c.language;
    const std::vector<QStringList> pages = pageLines(pdf);

    // The contents: from the page that begins with their heading, every line "N[.M] Title page",
    // up to the first page that begins otherwise (the first chapter's, with its running head).
    size_t contentsPage = 2;
    while (contentsPage < pages.size() && (pages[contentsPage].isEmpty() || pages[contentsPage].first() != c.contents))
        ++contentsPage;
    ASSERT_LT(contentsPage, pages.size()) << "no page begins with " << c.contents;
    const QRegularExpression entryLine(QStringLiteral("^(\\d+(\\.\\d+)? .+) (\\d+)$"));
    struct Entry
    {
        QString heading;
        int page;
    };
    std::vector<Entry> entries;
    size_t body = contentsPage;
    for (; body < pages.size(); ++body) {
        if (body > contentsPage && (pages[body].isEmpty() || !entryLine.match(pages[body].first()).hasMatch())) break;
        for (const QString& line : pages[body]) {
            const QRegularExpressionMatch entry = entryLine.match(line);
            if (entry.hasMatch()) entries.push_back({entry.captured(1), entry.captured(3).toInt()});
        }
    }
    ASSERT_EQ(int(entries.size()), headingsOf(c.language)) << "the contents list another number of headings";

    for (const Entry& entry : entries) {
        // the pages where a line begins the heading (which may run on over the next line), the
        // running head at the top of the page aside
        std::vector<int> standsOn;
        for (size_t i = body; i < pages.size(); ++i) {
            const QStringList lines = pages[i].mid(1);
            for (int j = 0; j < lines.size(); ++j) {
                if (!entry.heading.startsWith(lines[j])) continue;
                const QString from = lines.mid(j, 3).join(QLatin1Char(' '));
                if (from == entry.heading || from.startsWith(entry.heading + QLatin1Char(' '))) {
                    standsOn.push_back(int(i));
                    break;
                }
            }
        }
        EXPECT_EQ(standsOn, std::vector<int>{entry.page}) << entry.heading.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ManualPdf, ::testing::ValuesIn(kManuals),
                         [](const ::testing::TestParamInfo<ManualCase>& p) { return std::string(p.param.language); });

} // namespace
