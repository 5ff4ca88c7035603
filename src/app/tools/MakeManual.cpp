// Build-time tool: typesets the user manual of one language from its Markdown source into an A4
// PDF with a title page, a table of contents, numbered chapters that each begin on a new page, and
// a footer with the page number on every page after the title page.
//
// Usage: vx_make_manual <manual.md> <out.pdf> <version>
//
// The source begins with a block of settings between two "---" lines:
//   title:    the product name of the title page
//   subtitle: "User Manual" in the language of the source
//   contents: the heading of the table of contents
//   page:     the word before the page number in the footer
//   cover:    a picture for the title page, relative to the source's folder
// The rest is GitHub Markdown. Level-one headings are the chapters, numbered here ("3 Jobs"),
// level-two headings their sections ("3.2 Creating a job"); both are listed in the contents. A
// paragraph that holds only a picture is centred and fitted to the text width; the paragraph right
// after it is its caption. Pictures are relative to the source's folder.
//
// The text is laid out by QTextDocument and drawn by QPainter into a QPdfWriter, as the report's
// printing does, so the build needs nothing beyond Qt.
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImageReader>
#include <QMap>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QAbstractTextDocumentLayout>
#include <QUrl>

#include <cstdio>
#include <vector>

namespace {

// Page geometry in millimetres.
constexpr double kPageWidthMm = 210.0;
constexpr double kPageHeightMm = 297.0;
constexpr double kSideMarginMm = 22.0;
constexpr double kTopMarginMm = 22.0;
constexpr double kBottomMarginMm = 26.0;
// Device resolution of the PDF, for the title page and the page frames.
constexpr int kResolution = 600;
// The text is laid out in pixels of 1/96 inch (the application runs with Qt::AA_Use96Dpi) with
// design metrics, so that line breaks do not depend on a screen, and drawn scaled to the device.
constexpr double kLayoutDpi = 96.0;

const QColor kInk(0x1C, 0x1F, 0x27);      // the program's dark text colour
const QColor kGrey(0x70, 0x74, 0x80);     // captions, footer
const QColor kRule(0xC9, 0xD1, 0xDB);     // lines and table borders, as the pages' bars
const QColor kShade(0xED, 0xF1, 0xF2);    // table heads and code, as the pages' panels

struct Settings
{
    QString title, subtitle, contents, page, cover;
};

struct Heading
{
    int level = 0;
    QString number;
    QString text;
};

// The block property that marks a heading's block with its index among the headings. Block
// numbers would not do: tidying tables and inserting the contents add and remove blocks before
// the headings after they are found.
constexpr int kHeadingIndex = QTextFormat::UserProperty + 1;

double mmToDevice(double mm) { return mm / 25.4 * kResolution; }
double mmToLayout(double mm) { return mm / 25.4 * kLayoutDpi; }
// Lengths of the layout (margins, paddings) in points.
double pt(double points) { return points / 72.0 * kLayoutDpi; }

// The paragraph the contents take the place of, put before the first chapter.
const QString kContentsMark = QStringLiteral("@@contents@@");

// Splits the settings block from the Markdown; false when the block is missing.
bool readSource(const QString& path, Settings& settings, QString& markdown)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines.first().trimmed() != QLatin1String("---")) return false;
    int i = 1;
    QMap<QString, QString> values;
    for (; i < lines.size() && lines[i].trimmed() != QLatin1String("---"); ++i) {
        const int colon = lines[i].indexOf(QLatin1Char(':'));
        if (colon > 0) values.insert(lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed());
    }
    if (i >= lines.size()) return false;
    settings.title = values.value(QStringLiteral("title"));
    settings.subtitle = values.value(QStringLiteral("subtitle"));
    settings.contents = values.value(QStringLiteral("contents"), QStringLiteral("Contents"));
    settings.page = values.value(QStringLiteral("page"), QStringLiteral("Page"));
    settings.cover = values.value(QStringLiteral("cover"));
    markdown = lines.mid(i + 1).join(QLatin1Char('\n'));
    return true;
}

QFont font(double points, int weight = QFont::Normal, const QString& family = QStringLiteral("Roboto"))
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setWeight(weight);
    return f;
}

// Gives all text of a block one typeface and colour (the Markdown reader's own sizes of headings
// go with it).
void setBlockFont(const QTextBlock& block, const QFont& f, const QColor& colour)
{
    QTextCursor c(block);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setFont(f);
    format.setForeground(colour);
    c.setCharFormat(format);
    c.setBlockCharFormat(format);
}

// Whether a block holds one picture and nothing else.
bool isSoloPicture(const QTextBlock& block)
{
    int pictures = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.charFormat().isImageFormat())
            ++pictures;
        else if (!fragment.text().trimmed().isEmpty())
            return false;
    }
    return pictures == 1;
}

// Fits every picture into the text width (never enlarged), centres the paragraphs that hold only
// a picture and sets the paragraph after each of them as its caption. False when a picture is
// missing.
bool placePictures(QTextDocument& doc, const QString& folder, double textWidth)
{
    bool ok = true;
    bool captionNext = false;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (captionNext) {
            captionNext = false;
            QTextCursor c(block);
            QTextBlockFormat format;
            format.setAlignment(Qt::AlignHCenter);
            format.setTopMargin(pt(3));
            format.setBottomMargin(pt(12));
            c.mergeBlockFormat(format);
            setBlockFont(block, font(8.5, QFont::Normal), kGrey);
            continue;
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat()) continue;
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            const QString path = folder + QLatin1Char('/') + image.name();
            const QSize size = QImageReader(path).size();
            if (!size.isValid()) {
                std::fprintf(stderr, "vx_make_manual: cannot read the picture %s\n", qPrintable(path));
                ok = false;
                continue;
            }
            doc.addResource(QTextDocument::ImageResource, QUrl(image.name()), QImage(path));
            // A picture's pixel is one pixel of the layout, at most.
            const double width = qMin(textWidth, double(size.width()));
            image.setWidth(width);
            image.setHeight(width * size.height() / size.width());
            QTextCursor c(block);
            c.setPosition(fragment.position());
            c.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            c.setCharFormat(image);
        }
        if (isSoloPicture(block)) {
            QTextCursor c(block);
            QTextBlockFormat format;
            format.setAlignment(Qt::AlignHCenter);
            format.setTopMargin(pt(6));
            format.setBottomMargin(0);
            // the line is as high as the picture, not a paragraph's line spacing of it
            format.setLineHeight(100, QTextBlockFormat::SingleHeight);
            c.mergeBlockFormat(format);
            captionNext = true;
        }
    }
    return ok;
}

// A column's texts in characters: the mean length and the longest word.
struct ColumnText
{
    double mean = 0;
    double longestWord = 0;
};

ColumnText columnText(QTextTable& table, int column)
{
    ColumnText t;
    for (int row = 0; row < table.rows(); ++row) {
        const QTextTableCell cell = table.cellAt(row, column);
        QTextCursor c = cell.firstCursorPosition();
        c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        const QString text = c.selectedText();
        t.mean += text.size();
        for (const QString& word : text.split(QRegularExpression(QStringLiteral("[\\s/]+"))))
            t.longestWord = qMax(t.longestWord, double(word.size()));
    }
    t.mean /= qMax(1, table.rows());
    return t;
}

// The share of the width of each column: every column at least as wide as its longest word, the
// room left given to the columns with much text.
QVector<double> columnShares(QTextTable& table)
{
    // about the characters of a line of body text
    constexpr double kLineCharacters = 105;
    QVector<double> least, wanted;
    double leastSum = 0, wantedSum = 0;
    for (int column = 0; column < table.columns(); ++column) {
        const ColumnText t = columnText(table, column);
        // capitals and digits run wider than the mean character
        least << t.longestWord * 1.3 + 2;
        wanted << qMax(least.last(), t.mean);
        leastSum += least.last();
        wantedSum += wanted.last();
    }
    QVector<double> widths = wanted;
    if (wantedSum > kLineCharacters && leastSum < kLineCharacters) {
        const double room = kLineCharacters - leastSum, growth = wantedSum - leastSum;
        for (int i = 0; i < widths.size(); ++i) widths[i] = least[i] + room * (wanted[i] - least[i]) / growth;
    } else if (leastSum >= kLineCharacters) {
        widths = least;
    }
    double sum = 0;
    for (double w : widths) sum += w;
    for (double& w : widths) w /= sum;
    return widths;
}

void styleTable(QTextTable& table)
{
    QTextTableFormat format = table.format();
    format.setBorder(pt(0.5));
    format.setBorderBrush(kRule);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellPadding(pt(3));
    format.setCellSpacing(0);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    format.setTopMargin(pt(3));
    format.setBottomMargin(pt(9));
    QVector<QTextLength> widths;
    for (double share : columnShares(table)) widths << QTextLength(QTextLength::PercentageLength, 100.0 * share);
    format.setColumnWidthConstraints(widths);
    table.setFormat(format);
    for (int row = 0; row < table.rows(); ++row)
        for (int column = 0; column < table.columns(); ++column) {
            QTextTableCell cell = table.cellAt(row, column);
            // A table right after a code block begins with an empty line in its first cell.
            QTextCursor first = cell.firstCursorPosition();
            if (first.block().text().isEmpty() && first.block().next().isValid()
                && first.block().next().position() <= cell.lastCursorPosition().position())
                first.deleteChar();
            QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            if (row == 0) cellFormat.setBackground(kShade);
            cellFormat.setVerticalAlignment(QTextCharFormat::AlignTop);
            // only the rule under the row: no lines between the columns
            cellFormat.setLeftBorder(0);
            cellFormat.setRightBorder(0);
            cellFormat.setTopBorder(row == 0 ? pt(0.5) : 0);
            cellFormat.setBottomBorder(pt(0.5));
            cellFormat.setBorderBrush(kRule);
            cellFormat.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            cell.setFormat(cellFormat);
            // cell texts without the space below paragraphs
            for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
                if (!it.currentBlock().isValid()) continue;
                QTextCursor c(it.currentBlock());
                QTextBlockFormat block;
                block.setTopMargin(0);
                block.setBottomMargin(0);
                block.setAlignment(Qt::AlignLeft);
                c.mergeBlockFormat(block);
            }
        }
}

// Names of files, keys and switches in the text (code spans) in the typewriter face of the code
// blocks, a little smaller than the text around them.
void setCodeSpanFont(const QTextBlock& block)
{
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat current = fragment.charFormat();
        // the Markdown reader gives code spans the system's fixed font; the text has no family
        const bool code = current.fontFixedPitch()
            || (current.hasProperty(QTextFormat::FontFamily) && current.fontFamily() != QLatin1String("Roboto"));
        if (current.isImageFormat() || !code) continue;
        QTextCursor c(const_cast<QTextDocument*>(block.document()));
        c.setPosition(fragment.position());
        c.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setFontFamily(QStringLiteral("DejaVu Sans Mono"));
        format.setFontPointSize(8.8);
        c.mergeCharFormat(format);
    }
}

// A line of a fenced code block.
bool isCode(const QTextBlock& block)
{
    return block.isValid() && block.blockFormat().hasProperty(QTextFormat::BlockCodeFence);
}

// Numbers the chapters and sections and gives every block its typeface and spacing; returns the
// headings for the contents.
// Removes the empty line the Markdown reader leaves at the end of each code block.
void trimCodeBlocks(QTextDocument& doc)
{
    std::vector<int> empty;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (isCode(block) && block.text().isEmpty() && isCode(block.previous()) && !isCode(block.next()))
            empty.push_back(block.position());
    for (auto it = empty.rbegin(); it != empty.rend(); ++it) {
        QTextCursor c(&doc);
        c.setPosition(*it - 1);
        c.deleteChar();
    }
}

std::vector<Heading> styleText(QTextDocument& doc)
{
    trimCodeBlocks(doc);
    std::vector<Heading> headings;
    int chapter = 0, section = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        QTextCursor c(block);
        QTextBlockFormat format;
        if (level == 1 || level == 2) {
            QString number;
            if (level == 1) {
                number = QString::number(++chapter);
                section = 0;
            } else {
                number = QStringLiteral("%1.%2").arg(chapter).arg(++section);
            }
            format.setProperty(kHeadingIndex, int(headings.size()));
            headings.push_back({level, number, block.text().trimmed()});
            c.insertText(number + QStringLiteral("  "));
        }
        if (level == 1) {
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            format.setTopMargin(0);
            format.setBottomMargin(pt(16));
            c.mergeBlockFormat(format);
            setBlockFont(block, font(21, QFont::Bold), kInk);
        } else if (level == 2) {
            format.setTopMargin(pt(12));
            format.setBottomMargin(pt(5));
            c.mergeBlockFormat(format);
            setBlockFont(block, font(13.5, QFont::Bold), kInk);
        } else if (level >= 3) {
            format.setTopMargin(pt(8));
            format.setBottomMargin(pt(3));
            c.mergeBlockFormat(format);
            setBlockFont(block, font(11, QFont::Bold), kInk);
        } else if (isCode(block)) {
            // commands and file texts: a shaded strip in a typewriter face
            format.setBackground(kShade);
            format.setLeftMargin(pt(4));
            format.setTopMargin(isCode(block.previous()) ? 0 : pt(2));
            format.setBottomMargin(isCode(block.next()) ? 0 : pt(8));
            c.mergeBlockFormat(format);
            setBlockFont(block, font(8.5, QFont::Normal, QStringLiteral("DejaVu Sans Mono")), kInk);
        } else {
            format.setLineHeight(125, QTextBlockFormat::ProportionalHeight);
            format.setBottomMargin(pt(block.textList() ? 2.5 : 6));
            c.mergeBlockFormat(format);
            setCodeSpanFont(block);
        }
    }
    // tables: a shaded head row, a thin rule under every row, padded cells, and columns as wide
    // as their texts are long
    for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (table) styleTable(*table);
    }
    return headings;
}

// Lays the whole document out anew. QTextDocument lays out a change lazily from where it happened
// and shifts the rest; blocks it had not laid out before then keep no lines.
void relayout(QTextDocument& doc)
{
    doc.markContentsDirty(0, doc.characterCount());
    doc.pageCount();
}

// The page a block's first line stands on (a block's own top may lie on the page before, where
// only its top margin fits).
int firstLinePage(QTextDocument& doc, const QTextBlock& block)
{
    double top = doc.documentLayout()->blockBoundingRect(block).top();
    if (block.layout() && block.layout()->lineCount() > 0) top += block.layout()->lineAt(0).y();
    return int(top / doc.pageSize().height());
}

// The block of each heading, by its index.
std::vector<QTextBlock> headingBlocks(QTextDocument& doc, size_t headings)
{
    std::vector<QTextBlock> blocks(headings);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QVariant index = block.blockFormat().property(kHeadingIndex);
        if (index.isValid() && index.toInt() >= 0 && size_t(index.toInt()) < headings)
            blocks[size_t(index.toInt())] = block;
    }
    return blocks;
}

// A caption read alone at the top of a page belongs to nothing: where a page ends between a
// picture and its caption, the picture moves on to the caption's page. One picture at a time,
// since each move shifts what follows.
void keepCaptionsWithPictures(QTextDocument& doc)
{
    for (bool moved = true; moved;) {
        moved = false;
        relayout(doc);
        for (QTextBlock block = doc.begin(); block.isValid() && !moved; block = block.next()) {
            const QTextBlock caption = block.next();
            if (!caption.isValid() || !isSoloPicture(block)) continue;
            if (block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) continue;
            if (firstLinePage(doc, caption) == firstLinePage(doc, block)) continue;
            QTextBlockFormat format;
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(block).mergeBlockFormat(format);
            moved = true;
        }
    }
}

// Puts the contents in place of their mark before the first chapter: the heading and one line
// per heading with a placeholder page number. Returns the block numbers of the lines.
std::vector<int> insertContents(QTextDocument& doc, const Settings& settings, const std::vector<Heading>& headings,
                                double textWidth)
{
    QTextBlock mark = doc.begin();
    while (mark.isValid() && mark.text().trimmed() != kContentsMark) mark = mark.next();
    if (!mark.isValid()) return {};
    QTextCursor c(mark);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextBlockFormat title;
    title.setBottomMargin(pt(12));
    c.setBlockFormat(title);
    QTextCharFormat titleFont;
    titleFont.setFont(font(21, QFont::Bold));
    titleFont.setForeground(kInk);
    c.insertText(settings.contents, titleFont);
    std::vector<int> lines;
    for (const Heading& h : headings) {
        QTextBlockFormat line;
        // The page numbers stand right-aligned at the right edge (a tab position counts from the
        // line's indent; a number reaching the edge itself would wrap).
        const double indent = h.level == 1 ? 0 : mmToLayout(8);
        line.setTabPositions({QTextOption::Tab(textWidth - indent - 1, QTextOption::RightTab)});
        line.setTopMargin(pt(h.level == 1 ? 6 : 1));
        line.setLeftMargin(indent);
        QTextCharFormat text;
        text.setFont(h.level == 1 ? font(10.5, QFont::Bold) : font(10));
        text.setForeground(kInk);
        c.insertBlock(line, text);
        c.insertText(h.number + QStringLiteral("  ") + h.text + QStringLiteral("\t000"), text);
        lines.push_back(c.block().blockNumber());
    }
    return lines;
}

// Sets the page numbers into the contents; true when none changed.
bool fillContents(QTextDocument& doc, const std::vector<Heading>& headings, const std::vector<int>& lines,
                  int firstPageNumber)
{
    relayout(doc);
    const std::vector<QTextBlock> blocks = headingBlocks(doc, headings.size());
    bool unchanged = true;
    for (size_t i = 0; i < headings.size(); ++i) {
        const QString number = QString::number(firstLinePage(doc, blocks[i]) + firstPageNumber);
        const QTextBlock block = doc.findBlockByNumber(lines[i]);
        const int tab = block.text().lastIndexOf(QLatin1Char('\t'));
        if (block.text().mid(tab + 1) == number) continue;
        unchanged = false;
        QTextCursor c(block);
        c.setPosition(block.position() + tab + 1);
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        c.insertText(number);
    }
    return unchanged;
}

void drawTitlePage(QPainter& p, const Settings& settings, const QString& version, const QString& folder,
                   const QRectF& page)
{
    const double left = mmToDevice(kSideMarginMm), width = page.width() - 2 * left;
    p.fillRect(QRectF(0, 0, page.width(), mmToDevice(14)), kInk);
    p.setPen(kInk);
    p.setFont(font(32, QFont::Bold));
    const double titleTop = mmToDevice(50);
    p.drawText(QRectF(left, titleTop, width, mmToDevice(18)), Qt::AlignLeft | Qt::AlignBottom, settings.title);
    p.setFont(font(20, QFont::Light));
    p.drawText(QRectF(left, titleTop + mmToDevice(20), width, mmToDevice(12)), Qt::AlignLeft | Qt::AlignTop,
               settings.subtitle);
    p.setPen(kGrey);
    p.setFont(font(11));
    p.drawText(QRectF(left, titleTop + mmToDevice(34), width, mmToDevice(8)), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Version ") + version);
    if (!settings.cover.isEmpty()) {
        const QImage cover(folder + QLatin1Char('/') + settings.cover);
        if (!cover.isNull()) {
            const QRectF target(left, mmToDevice(110), width, width * cover.height() / cover.width());
            p.drawImage(target, cover);
            p.setPen(QPen(kRule, mmToDevice(0.3)));
            p.drawRect(target);
        }
    }
    p.setPen(kGrey);
    p.setFont(font(10));
    p.drawText(QRectF(left, page.height() - mmToDevice(kBottomMarginMm), width, mmToDevice(10)),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quellmarke"));
}

// The running head (the chapter) and the footer (the title and the page number) of a text page.
void drawPageFrame(QPainter& p, const Settings& settings, const QString& chapter, int pageNumber, const QRectF& page)
{
    const double left = mmToDevice(kSideMarginMm), width = page.width() - 2 * left;
    p.setFont(font(8.5));
    p.setPen(kGrey);
    if (!chapter.isEmpty())
        p.drawText(QRectF(left, mmToDevice(9), width, mmToDevice(6)), Qt::AlignRight | Qt::AlignVCenter, chapter);
    const double footerTop = page.height() - mmToDevice(kBottomMarginMm) + mmToDevice(8);
    p.setPen(QPen(kRule, mmToDevice(0.25)));
    p.drawLine(QPointF(left, footerTop), QPointF(left + width, footerTop));
    p.setPen(kGrey);
    const QRectF footer(left, footerTop + mmToDevice(1.5), width, mmToDevice(6));
    p.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter, settings.title + QStringLiteral(" \u00B7 ") + settings.subtitle);
    p.drawText(footer, Qt::AlignRight | Qt::AlignVCenter, settings.page + QLatin1Char(' ') + QString::number(pageNumber));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: vx_make_manual <manual.md> <out.pdf> <version>\n");
        return 2;
    }
    const QString source = args[0], output = args[1], version = args[2];
    const QString folder = QFileInfo(source).absolutePath();
    Settings settings;
    QString markdown;
    if (!readSource(source, settings, markdown)) {
        std::fprintf(stderr, "vx_make_manual: %s does not begin with its settings between \"---\" lines\n",
                     qPrintable(source));
        return 1;
    }

    // Written beside the target first: an interrupted build leaves no half manual behind.
    const QString partial = output + QStringLiteral(".part");
    QPdfWriter writer(partial);
    writer.setResolution(kResolution);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    writer.setTitle(settings.title + QStringLiteral(" \u2013 ") + settings.subtitle);
    writer.setCreator(QStringLiteral("Quellmarke vexa ") + version);
    const QRectF page(0, 0, mmToDevice(kPageWidthMm), mmToDevice(kPageHeightMm));
    const QSizeF layoutPage(mmToLayout(kPageWidthMm), mmToLayout(kPageHeightMm));
    const double side = mmToLayout(kSideMarginMm);
    const double textWidth = layoutPage.width() - 2 * side;

    QTextDocument doc;
    doc.setUseDesignMetrics(true);
    doc.setDefaultFont(font(10));
    doc.setMarkdown(kContentsMark + QStringLiteral("\n\n") + markdown, QTextDocument::MarkdownDialectGitHub);
    QTextFrameFormat frame = doc.rootFrame()->frameFormat();
    frame.setLeftMargin(side);
    frame.setRightMargin(side);
    frame.setTopMargin(mmToLayout(kTopMarginMm));
    frame.setBottomMargin(mmToLayout(kBottomMarginMm));
    doc.rootFrame()->setFrameFormat(frame);
    doc.setPageSize(layoutPage);

    std::vector<Heading> headings = styleText(doc);
    if (!placePictures(doc, folder, textWidth)) return 1;
    keepCaptionsWithPictures(doc);
    const std::vector<int> lines = insertContents(doc, settings, headings, textWidth);
    if (lines.size() != headings.size() || headings.empty()) {
        std::fprintf(stderr, "vx_make_manual: %s has no chapters\n", qPrintable(source));
        return 1;
    }
    for (const QTextBlock& block : headingBlocks(doc, headings.size()))
        if (!block.isValid()) {
            std::fprintf(stderr, "vx_make_manual: a heading of %s was lost in the layout\n", qPrintable(source));
            return 1;
        }
    // The title page comes first; the contents begin on page 2. Numbers of more digits can move
    // a line: fill until they hold.
    constexpr int kFirstTextPage = 2;
    bool settled = false;
    for (int round = 0; round < 4 && !settled; ++round) settled = fillContents(doc, headings, lines, kFirstTextPage);
    if (!settled) {
        std::fprintf(stderr, "vx_make_manual: the page numbers of the contents do not settle\n");
        return 1;
    }

    // the chapter each page belongs to, for the running head
    relayout(doc);
    const int pages = doc.pageCount();
    std::vector<QString> chapterOfPage(static_cast<size_t>(pages));
    const std::vector<QTextBlock> blocks = headingBlocks(doc, headings.size());
    for (size_t h = 0; h < headings.size(); ++h) {
        if (headings[h].level != 1) continue;
        for (int i = firstLinePage(doc, blocks[h]); i < pages; ++i)
            chapterOfPage[size_t(i)] = headings[h].number + QStringLiteral("  ") + headings[h].text;
    }

    QPainter p(&writer);
    // Screenshots keep their exact pixels: no lossy recompression.
    p.setRenderHint(QPainter::LosslessImageRendering);
    p.setRenderHint(QPainter::Antialiasing);
    drawTitlePage(p, settings, version, folder, page);
    QAbstractTextDocumentLayout::PaintContext context;
    for (int i = 0; i < pages; ++i) {
        writer.newPage();
        drawPageFrame(p, settings, chapterOfPage[size_t(i)], i + kFirstTextPage, page);
        p.save();
        p.scale(kResolution / kLayoutDpi, kResolution / kLayoutDpi);
        p.translate(0, -i * layoutPage.height());
        context.clip = QRectF(0, i * layoutPage.height(), layoutPage.width(), layoutPage.height());
        p.setClipRect(context.clip);
        doc.documentLayout()->draw(&p, context);
        p.restore();
    }
    if (!p.end()) {
        std::fprintf(stderr, "vx_make_manual: cannot write %s\n", qPrintable(partial));
        return 1;
    }
    QFile::remove(output);
    if (!QFile::rename(partial, output)) {
        std::fprintf(stderr, "vx_make_manual: cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}
