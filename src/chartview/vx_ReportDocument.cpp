// The QA report's HTML document and its printing to an A4 portrait PDF.

#include "vx_Report.h"

#include "FileBeside.h"
#include "PrivateTempFolder.h"
#include "vx_Application.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>
#include <QWebSettings>
#include <QWebView>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

// Document type, head with the style rules, opening of the body and of the content division.
const char* const prologue = R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN" "http://www.w3.org/TR/html4/loose.dtd">
<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<style type="text/css">
body { overflow: auto; font-family: Verdana, Trebuchet MS, Arial, Helvetica, sans-serif; font-size: 14pt; border: 0; margin-left: 7%; margin-right: 7%; margin-top: 0%; margin-bottom: 0%; text-align: right; }
table { border: 0; border-spacing: 0; empty-cells: hide; width: 100%; }
td { font-size: 0.6em; border: 0; }
div#values table, div#values-print table { font-size: 0.7em; empty-cells: show; }
td.odd { height: 1.4em; background: #EEEEEE; }
td.even { height: 1.4em; background: #CCCCCC; }
td.oddfailed { height: 1.4em; background: #EE5555; }
td.evenfailed { height: 1.4em; background: #CC4444; }
td.colodd { height: 1.4em; width: 2px; border: 1px solid #EEEEEE; border-left: 0; }
td.coleven { height: 1.4em; width: 2px; border: 1px solid #CCCCCC; border-left: 0; }
td.coloddfailed { height: 1.4em; width: 2px; border: 1px solid #EE5555; border-left: 0; }
td.colevenfailed { height: 1.4em; width: 2px; border: 1px solid #CC4444; border-left: 0; }
td.underlined { height: 2em; border-bottom: 2px solid #000000; }
h3 { font-size: 0.8em; }
</style>
</head>
<body>
<div id="content">
)";

// Title, header table, summary table and the head of the patch table up to its spacer row.
const char* const values = R"(<div id="values-header$FORWHAT"></div>
<div id="values$FORWHAT">
<h3 style="text-align:left;">$PAGE_HEADING_CTRL</h3>
<h3></h3>
<table style="border:none">
<tr><td style="width:50%;text-align:right;">$CAMERA_HEADER_LABEL</td><td style="width:50%;text-align:left;"><b>$CAMERANAME</b></td></tr>
<tr><td style="width:50%;text-align:right;">$TARGET_HEADER_LABEL</td><td style="width:50%;text-align:left;"><b>$TARGETFILENAME</b></td></tr>
<tr><td style="width:50%;text-align:right;">$EXPTIM_HEADER_LABEL</td><td style="width:50%;text-align:left;"><b>$EXPOSURETIME</b></td></tr>
<tr><td style="width:50%;text-align:right;">$F_STOP_HEADER_LABEL</td><td style="width:50%;text-align:left;"><b>$FSTOPS</b></td></tr>
<tr><td style="width:50%;text-align:right;">$ISOSPD_HEADER_LABEL</td><td style="width:50%;text-align:left;"><b>$ISOSPEED</b></td></tr>
<tr><td style="width:50%;text-align:right;">$FOCLEN_HEADER_LABEL</td><td style="width:50%;text-align:left;"><b>$FOCALLENGTH</b></td></tr>
<tr><td style="width:50%;">&nbsp;</td><td style="width:50%;">&nbsp;</td></tr>
<tr><td style="width:50%;text-align:right;">$PROFILE_HEADER_LABEL</td><td style="width:50%;text-align:left;"><b>$PROFILENAME</b></td></tr>
<tr><td style="width:50%;text-align:right;">$PROFTYPE_HEADER_LABEL</td><td style="width:50%;text-align:left;"><b>$PROFILETYPE</b></td></tr>
</table>
<h3 style="text-align:left;">$SHOWN_TARGET</h3>
<table style="width: 40%; margin: 0px auto; border: 1px solid #555;">
<tr style="text-align:right;background:#CCC;"><td>$DELTAE_DELTAE_HEADER_LABEL</td><td>$AVERAGE_DELTAE_HEADER_LABEL</td><td>$PEAK_DELTAE_HEADER_LABEL</td><td>$STDDEV_DELTAE_HEADER_LABEL</td></tr>
<tr style="text-align:right;"><td>$DELTAE_ALL_LABEL</td><td><b>$AVERAGE_DELTAE_ALL</b></td><td><b>$PEAK_DELTAE_ALL</b></td><td><b>$STDDEV_DELTAE_ALL</b></td></tr>
<tr style="text-align:right;"><td>$DELTAE_WHITE_LABEL</td><td><b>$AVERAGE_DELTAE_WHITE</b></td><td><b>$PEAK_DELTAE_WHITE</b></td><td><b>$STDDEV_DELTAE_WHITE</b></td></tr>
<tr style="text-align:right;"><td>$DELTAE_BLACK_LABEL</td><td><b>$AVERAGE_DELTAE_BLACK</b></td><td><b>$PEAK_DELTAE_BLACK</b></td><td><b>$STDDEV_DELTAE_BLACK</b></td></tr>
</table>
<h3></h3>
<table style="border: 1px solid #555;">
<tr style="text-align:center;background:#CCC;"><td colspan="4"><b>$TARGET_PTABLE_HEADER_LABEL</b></td><td colspan="3"><b>$CAMERA_PTABLE_HEADER_LABEL</b></td><td colspan="3"><b>$REF_PTABLE_HEADER_LABEL</b></td><td colspan="3"><b>$MEAS_PTABLE_HEADER_LABEL</b></td><td colspan="7"><b>$COLDIFF_PTABLE_HEADER_LABEL</b></td></tr>
<tr><td class="underlined" style="color:#FFFFFF;">&nbsp;</td><td class="underlined" style="color:#FFFFFF;">&nbsp;</td><td class="underlined">$FIELDID_PTABLE_HEADER_LABEL</td><td class="underlined">$FNAME_PTABLE_HEADER_LABEL</td><td class="underlined">$DEVICECOLORNAME_1</td><td class="underlined">$DEVICECOLORNAME_2</td><td class="underlined">$DEVICECOLORNAME_3</td><td class="underlined">$REF_MEASCOLORNAME_1</td><td class="underlined">$REF_MEASCOLORNAME_2</td><td class="underlined">$REF_MEASCOLORNAME_3</td><td class="underlined">$REF_MEASCOLORNAME_1</td><td class="underlined">$REF_MEASCOLORNAME_2</td><td class="underlined">$REF_MEASCOLORNAME_3</td><td class="underlined">&Delta;E*$CDT</td><td class="underlined"><span style="background: #FFFFFF; color: #FFFFFF;">&nbsp;&nbsp;</span></td><td class="underlined">&Delta;L*</td><td class="underlined">&Delta;a*</td><td class="underlined">&Delta;b*</td><td class="underlined">&Delta;C*</td><td class="underlined">&Delta;H*</td></tr>
<tr><td colspan="20" style="height: 6px;empty-cells:show;"></td></tr>
)";

// One patch row: reference and measured swatches, then the patch's values.
const char* const patchRow = R"(<tr><td class="col$COLUMN" style="background: $PATCH_REFERENCE_DEVICECOLOR; color: $PATCH_REFERENCE_DEVICECOLOR;">&nbsp;</td><td class="col$COLUMN" style="background: $PATCH_MEASURED_DEVICECOLOR; color: $PATCH_MEASURED_DEVICECOLOR;">&nbsp;</td><td class="$COLUMN">$PATCH_INDEX</td><td class="$COLUMN">$PATCH_COLORNAME</td><td class="$COLUMN">$PATCH_DEVICECOLOR_1</td><td class="$COLUMN">$PATCH_DEVICECOLOR_2</td><td class="$COLUMN">$PATCH_DEVICECOLOR_3</td><td class="$COLUMN">$PATCH_REFERENCE_LAB_L</td><td class="$COLUMN">$PATCH_REFERENCE_LAB_A</td><td class="$COLUMN">$PATCH_REFERENCE_LAB_B</td><td class="$COLUMN">$PATCH_MEASURED_LAB_L</td><td class="$COLUMN">$PATCH_MEASURED_LAB_A</td><td class="$COLUMN">$PATCH_MEASURED_LAB_B</td><td class="$COLUMN">$PATCH_DELTA_E</td><td class="$COLUMN">$PATCH_TOLERANCEBAR_COLOR_FULL&nbsp;&nbsp;</span></td><td class="$COLUMN">$PATCH_DELTA_L</td><td class="$COLUMN">$PATCH_DELTA_A</td><td class="$COLUMN">$PATCH_DELTA_B</td><td class="$COLUMN">$PATCH_DELTA_C</td><td class="$COLUMN">$PATCH_DELTA_H</td></tr>
)";

const char* const tableEnd = "</table>\n";
const char* const metamorfozePassed = "<h3 style=\"text-align:left;\">$METAMORFOZE_PASSED_MESSAGE</h3>\n";
const char* const metamorfozeFailed = "<h3 style=\"text-align:left;\">$METAMORFOZE_FAILED_MESSAGE</h3>\n";
const char* const valuesEnd = "</div>\n";

const char* const epilogue = "</div>\n</body>\n</html>\n";

// Serves the one page file and refuses every other request (links, styles, images, anything a
// page could name), so the report shows its own document only.
class OneFileAccess : public QNetworkAccessManager
{
public:
    explicit OneFileAccess(const QUrl& page) : m_page(page) {}

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override
    {
        if (op == GetOperation && request.url().adjusted(QUrl::RemoveFragment) == m_page)
            return QNetworkAccessManager::createRequest(op, request, outgoingData);
        // A request without URL fails at once with an error reply.
        return QNetworkAccessManager::createRequest(GetOperation, QNetworkRequest(QUrl()), nullptr);
    }

private:
    QUrl m_page;
};

// Whether the file is a PDF to its end: its header, and at its end the offset of a cross-reference
// table that is where it says. A print cut off by a full disk or a size limit has neither end.
bool isWholePdfFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.read(5) != "%PDF-") return false;
    const qint64 size = f.size();
    const qint64 tailStart = qMax<qint64>(0, size - 1024);
    if (!f.seek(tailStart)) return false;
    const QByteArray tail = f.read(size - tailStart);
    const int start = tail.lastIndexOf("startxref");
    if (start < 0 || tail.indexOf("%%EOF", start) < 0) return false;
    bool ok = false;
    const qint64 xref = tail.mid(start + 9, tail.indexOf("%%EOF", start) - start - 9).trimmed().toLongLong(&ok);
    if (!ok || xref <= 0 || xref >= tailStart + start || !f.seek(xref)) return false;
    return f.read(4) == "xref";
}

} // namespace

QString vx_Report::document() const
{
    QString html = QString::fromUtf8(prologue);
    html += replaceVariableFields(QString::fromUtf8(values).replace(QStringLiteral("$FORWHAT"), QStringLiteral("-print")), 0,
                                  nullptr);
    const QString row = QString::fromUtf8(patchRow);
    for (int i = 0; i < record.patches.size(); ++i) html += replaceVariableFields(row, i + 1, &record.patches.at(i));
    QString tail = QString::fromUtf8(tableEnd);
    if (record.metamorfozeActive)
        tail += QString::fromUtf8(record.metamorfozePassed ? metamorfozePassed : metamorfozeFailed);
    tail += QString::fromUtf8(valuesEnd);
    html += replaceVariableFields(tail, 0, nullptr);
    html += QString::fromUtf8(epilogue);
    return html;
}

bool vx_Report::save(const QString& path, QString* error, bool* notRecorded) const
{
    if (notRecorded) *notRecorded = false;
    const auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (path.isEmpty()) return fail(tr("No file name was given for the report."));
    const QFileInfo target(path);
    if (target.isDir()) return fail(tr("\"%1\" is a folder.").arg(QDir::toNativeSeparators(path)));
    if (!QFileInfo(target.absolutePath()).isDir())
        return fail(tr("The folder \"%1\" does not exist.").arg(QDir::toNativeSeparators(target.absolutePath())));

    // The page goes to a fresh file of our private working folder: a file of the user's beside
    // the PDF is never touched, and nobody else can swap the page before it is loaded.
    QString htmlPath;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        const QString name = QStringLiteral("report-%1.html").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        fd = vx_platform::openPrivateFile(vx_platform::PrivateFolder::Working, name, vx_platform::PrivateFile::CreateNew,
                                          &htmlPath);
        if (fd < 0 && errno != EEXIST) break;
    }
    const QString notWritten = tr("The report page could not be written to the temporary folder.");
    if (fd < 0) return fail(notWritten);
    const auto removeHtml = qScopeGuard([&htmlPath] { QFile::remove(htmlPath); });
    {
        QFile file;
        if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return fail(notWritten);
        }
        const QByteArray bytes = document().toUtf8();
        const bool written = file.write(bytes) == bytes.size() && file.flush();
        file.close();
        if (!written || file.error() != QFileDevice::NoError) return fail(notWritten);
    }
    return printHtmlFile(htmlPath, path, error, 60000, notRecorded);
}

bool vx_Report::printHtmlFile(const QString& htmlPath, const QString& pdfPath, QString* error, int timeoutMs,
                              bool* notRecorded)
{
    if (notRecorded) *notRecorded = false;
    const auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const QUrl page = QUrl::fromLocalFile(QFileInfo(htmlPath).absoluteFilePath());

    // The access manager outlives the view, which does not own it.
    OneFileAccess access(page);
    QWebView view; // never shown
    view.page()->setNetworkAccessManager(&access);
    QWebSettings* settings = view.settings();
    settings->setAttribute(QWebSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebSettings::PluginsEnabled, false);
    settings->setAttribute(QWebSettings::JavaEnabled, false);
    settings->setAttribute(QWebSettings::AutoLoadImages, false);
    settings->setAttribute(QWebSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebSettings::PrivateBrowsingEnabled, true);
    settings->setAttribute(QWebSettings::PrintElementBackgrounds, true);

    // The load may finish before the loop runs; the flag catches that, the timer a page that
    // never finishes.
    bool finished = false;
    bool loaded = false;
    QEventLoop loop;
    QObject::connect(&view, &QWebView::loadFinished, &loop, [&](bool ok) {
        finished = true;
        loaded = ok;
        loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    view.load(page);
    if (!finished) {
        limit.start(timeoutMs);
        loop.exec();
    }
    if (!finished) return fail(tr("The report page did not load in time."));
    if (!loaded) return fail(tr("The report page could not be loaded."));

    // The printer opens its file by name: it prints into the private working folder, where
    // nobody else can put a link in its way, and the safe save then writes the PDF at its place
    // through a file it made itself, replacing a file already there only once the new one is whole
    // (keeping that file's mode; a read-only report is not replaced).
    const QString target = QFileInfo(pdfPath).absoluteFilePath();
    const auto print = [&](const QString& privatePath) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(privatePath);
        printer.setCreator(vx_Application::companyName() + QLatin1Char(' ') + QCoreApplication::applicationName());
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setPageSize(QPageSize(QPageSize::A4));
        view.print(&printer);
    };
    // The printer does not tell its write errors: a cut file is found by its missing end.
    const int failure = vx_platform::saveFileWrittenByName(target, print, isWholePdfFile);
    // A whole PDF in place is the report, also when the disk failed to record its folder after.
    if (failure == vx_platform::kSaveNotRecorded) {
        if (notRecorded) *notRecorded = true;
        return true;
    }
    if (failure)
        return fail(tr("The PDF file \"%1\" could not be written: %2.")
                        .arg(QDir::toNativeSeparators(pdfPath), vx_platform::saveFailureText(failure)));
    return true;
}
