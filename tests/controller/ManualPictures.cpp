// The pictures of the user manual: the program's own pages, taken while the end-to-end driver
// (EndToEnd.h) makes a profile of the sample job, and after it the pages a user goes on to (the
// quality view, the report, the job overview, the job editor, the target selection, the expert
// settings and the preferences). scripts/manual-pictures.sh runs it for each language on a virtual
// display; the pictures go into doc/manual/<language>/pictures.
//
//   vexa5-manual-pictures <language> <folder>
//
// It runs in a private folder of its own (HOME, XDG_* and TMPDIR, fixed fonts and locale:
// vx_private_home.h), so a first start installs the sample job and nothing of the user's is
// touched or shown; the desktop's opener is a recording xdg-open.
// Exit code 0 when every picture was written.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "EndToEnd.h"
#include "QuickItems.h"
#include "vexaQt.h"
#include "vx_private_home.h"
#include "vx_recording_opener.h"

namespace {

QString gSandbox;

} // namespace

// The private folder of the run, where the recording opener lies (vx_recording_opener.h).
const std::string& vxTestSandbox()
{
    static const std::string path = gSandbox.toStdString();
    return path;
}

namespace {

bool makeSandbox()
{
    // the machine's own profiles, fonts and desktop would show in the pictures
    gSandbox = QString::fromStdString(vxMakePrivateHome("vexa5-pictures", vxSystemFolders::Own));
    return !gSandbox.isEmpty();
}

class Pictures
{
public:
    Pictures(const QString& folder) : mFolder(folder) {}

    QStringList written, failures;

    // Waits until the window's picture has stopped changing (animations ended, pictures loaded),
    // then keeps it under name.
    void take(QQuickWindow* window, const QString& name)
    {
        save(settled(window), name);
    }

    void save(QImage image, const QString& name)
    {
        if (image.isNull()) {
            failures << name + ": no picture";
            return;
        }
        // no alpha channel: a third smaller
        image = image.convertToFormat(QImage::Format_RGB888);
        const QString path = mFolder + "/" + name + ".png";
        if (!image.save(path, "PNG", 0)) { // quality 0: the strongest compression
            failures << name + ": cannot write " + path;
            return;
        }
        written << name;
    }

    static QImage settled(QQuickWindow* window)
    {
        QImage last = window->grabWindow();
        QElapsedTimer clock;
        clock.start();
        int same = 0;
        while (same < 3 && clock.elapsed() < 8000) {
            QTest::qWait(150);
            const QImage now = window->grabWindow();
            same = now == last ? same + 1 : 0;
            last = now;
        }
        return last;
    }

private:
    QString mFolder;
};

bool waitFor(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QTest::qWait(20);
    }
    return true;
}

QQuickItem* item(QQuickWindow* window, const char* name) { return findItem(window->contentItem(), QLatin1String(name)); }

bool shown(QQuickWindow* window, const char* name)
{
    QQuickItem* i = item(window, name);
    return i && i->isVisible();
}

QPoint centre(QQuickItem* i, double fx = 0.5, double fy = 0.5)
{
    return i->mapToScene(QPointF(i->width() * fx, i->height() * fy)).toPoint();
}

bool click(QQuickWindow* window, QQuickItem* i, double fx = 0.5, double fy = 0.5)
{
    if (!i) return false;
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(i, fx, fy));
    return true;
}

// The mouse over a point: Qt Quick sends hover events from mouse moves.
void hover(QQuickWindow* window, const QPoint& at)
{
    QTest::mouseMove(window, at);
    QTest::qWait(50);
    QTest::mouseMove(window, at + QPoint(1, 0));
}

// The part of a page that is not white paper, with a narrow margin.
QImage withoutBorder(const QImage& page)
{
    const QImage rgb = page.convertToFormat(QImage::Format_RGB32);
    int left = rgb.width(), right = -1, top = rgb.height(), bottom = -1;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (qGray(line[x]) > 245) continue;
            left = qMin(left, x), right = qMax(right, x), top = qMin(top, y), bottom = qMax(bottom, y);
        }
    }
    if (right < left) return page;
    const int margin = 16;
    return rgb.copy(QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-margin, -margin, margin, margin)
                        .intersected(rgb.rect()));
}

// The report as the user writes it: REPORT, the file dialog answered with a name in the private
// folder; then its first page as a picture.
void takeReport(QQuickWindow* window, Pictures& pictures)
{
    const QString pdf = gSandbox + "/Sample report.pdf";
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        dialog->setDirectory(gSandbox);
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
            name->setText(QFileInfo(pdf).fileName());
        else
            dialog->selectFile(QFileInfo(pdf).fileName());
        static_cast<QDialog*>(dialog)->accept();
    });
    answer.start(50);
    if (!click(window, item(window, "reportButton"))) {
        pictures.failures << "report: no REPORT button";
        return;
    }
    if (!waitFor([&] { return QFileInfo(pdf).size() > 0 && RecordingOpener::instance().calls().size() > 0; }, 30000)) {
        pictures.failures << "report: not written";
        return;
    }
    answer.stop();
    // poppler's renderer, as the report tests read the PDF back
    QProcess render;
    const QString stem = gSandbox + "/report-page";
    render.start(QStringLiteral("pdftoppm"), {"-png", "-r", "110", "-f", "1", "-l", "1", "-singlefile", pdf, stem});
    if (!render.waitForFinished(60000) || render.exitCode() != 0) {
        pictures.failures << "report: pdftoppm failed";
        return;
    }
    pictures.save(withoutBorder(QImage(stem + ".png")), QStringLiteral("report"));
}

// The preferences dialog, taken while it is open and then closed.
void takePreferences(Pictures& pictures)
{
    bool taken = false;
    QTimer grab;
    QObject::connect(&grab, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || taken) return;
        taken = true;
        QTest::qWait(300); // its first paint
        pictures.save(dialog->grab().toImage(), QStringLiteral("preferences"));
        dialog->reject();
    });
    grab.start(50);
    vexaSingleton.menuAction_Preferences();
    if (!taken) pictures.failures << "preferences: the dialog did not open";
}

// After the profile: the pages a user goes on to.
void afterProfile(QQuickWindow* window, Pictures& pictures)
{
    // the result's OK leads to the quality view
    QQuickItem* dialog = item(window, "alertInformation");
    if (!dialog || !click(window, findItem(dialog, QStringLiteral("button_ok")))) {
        pictures.failures << "quality: no result dialog";
        return;
    }
    if (!waitFor([&] { return shown(window, "qaTopBar"); })) {
        pictures.failures << "quality: not shown";
        return;
    }
    // the read-out of a patch under the mouse: a point of the chart left of the middle
    QQuickItem* chart = item(window, "chartItem");
    for (double fx : {0.45, 0.4, 0.5, 0.35, 0.55}) {
        hover(window, centre(chart, fx, 0.45));
        if (waitFor([] { return vexaSingleton.m_qaPatchInfo.value("visible").toBool(); }, 1500)) break;
    }
    pictures.take(window, QStringLiteral("quality"));
    hover(window, QPoint(5, window->height() - 5));

    takeReport(window, pictures);

    // START: the job overview
    click(window, item(window, "qaStartButton"));
    if (!waitFor([&] { return shown(window, "frontPage"); })) pictures.failures << "overview: not shown";
    else pictures.take(window, QStringLiteral("overview"));

    // the job editor, its tools shown over the sample job's tile (the tiles are made anew when
    // the job list has been read again: each is looked up when it is used)
    click(window, item(window, "segmentJobEditor"));
    auto tile = [&] { return item(window, "jobTile_Sample"); };
    if (!waitFor([&] { return shown(window, "manageJobs") && tile(); })) {
        pictures.failures << "job-editor: not shown";
        return;
    }
    Pictures::settled(window);
    auto editTool = [&]() -> QQuickItem* {
        QQuickItem* t = tile();
        QQuickItem* edit = t ? findItem(t, QStringLiteral("toolEdit")) : nullptr;
        return edit && edit->isVisible() ? edit : nullptr;
    };
    if (!waitFor([&] {
            if (QQuickItem* t = tile()) hover(window, centre(t, 0.5, 0.3));
            return editTool() != nullptr;
        })) {
        pictures.failures << "job-editor: the tile's tools do not show";
        return;
    }
    pictures.take(window, QStringLiteral("job-editor"));

    // the target selection of the sample job
    QQuickItem* edit = editTool();
    if (!edit || !click(window, edit) || !waitFor([&] { return shown(window, "selectTargets"); })) {
        pictures.failures << "targets: not shown";
        return;
    }
    hover(window, QPoint(5, window->height() - 5));
    pictures.take(window, QStringLiteral("targets"));

    // its expert settings, on the tab of ICC profiles (the sample's shot is a TIFF)
    if (!click(window, item(window, "expertButton")) || !waitFor([&] { return shown(window, "selectTargetsExpert"); })) {
        pictures.failures << "expert: not shown";
        return;
    }
    QQuickItem* expert = item(window, "selectTargetsExpert");
    click(window, findItem(expert, QStringLiteral("tabICC")));
    pictures.take(window, QStringLiteral("expert"));
    click(window, findItem(expert, QStringLiteral("tabCAMERA")));
    pictures.take(window, QStringLiteral("expert-camera"));

    takePreferences(pictures);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: vexa5-manual-pictures <language> <folder>\n");
        return 2;
    }
    const QString language = QString::fromLocal8Bit(argv[1]);
    const QString folder = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    if (!QDir().mkpath(folder) || !makeSandbox()) {
        std::fprintf(stderr, "vexa5-manual-pictures: cannot make the folders\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    RecordingOpener::instance(); // before the first URL is opened

    vx_EndToEnd run;
    {
        // the shipped files lie beside the program; the language is the user's setting
        QCoreApplication paths(argc, argv);
        // the name field as a user meets it on the grid page: editable, not fixed by -outputName
        run.arguments = vx_sampleRunArguments();
        const int named = run.arguments.indexOf(QStringLiteral("-outputName"));
        if (named >= 0) run.arguments.erase(run.arguments.begin() + named, run.arguments.begin() + named + 2);
        run.arguments << QStringLiteral("-noSplash");
        QSettings(QStringLiteral("Quellmarke"), QStringLiteral("vexa5")).setValue(QStringLiteral("language"), language);
    }
    Pictures pictures(folder);
    run.onPage = [&](const QString& page, QQuickWindow* window) {
        if (page == QLatin1String("progress")) {
            // part way through, as the user mostly sees it
            waitFor([&] {
                return vexaSingleton.m_currentJob.value("progressValue").toDouble() >= 30 || !shown(window, "profilingProgress");
            }, 30000);
            if (!shown(window, "profilingProgress")) return;
            // no settling: the bars move on
            pictures.save(window->grabWindow(), page);
            return;
        }
        if (page == QLatin1String("grid")) {
            pictures.take(window, page);
            // the colour picker over a patch of the shot, switched off again after its picture
            auto pickerShown = [] { return vexaSingleton.m_qaColorPicker.value("visible").toBool(); };
            QQuickItem* chart = item(window, "chartItem");
            if (!chart || !click(window, item(window, "pickerButton")) || !waitFor(pickerShown, 3000)) {
                pictures.failures << "picker: not shown";
                return;
            }
            hover(window, centre(chart, 0.456, 0.4));
            pictures.take(window, QStringLiteral("picker"));
            click(window, item(window, "pickerButton"));
            if (!waitFor([&] { return !pickerShown(); }, 3000)) pictures.failures << "picker: not switched off";
            return;
        }
        // file names in the manner of the others
        pictures.take(window, page == QLatin1String("runSettings") ? QStringLiteral("run-settings") : page);
    };
    run.afterResult = [&](QQuickWindow* window) { afterProfile(window, pictures); };
    vx_runEndToEnd(run);

    for (const QString& name : pictures.written) std::printf("manual pictures: %s.png\n", qPrintable(name));
    if (!run.ok()) pictures.failures.prepend(QStringLiteral("the run: ") + run.failure);
    QDir(gSandbox).removeRecursively();
    for (const QString& f : pictures.failures) std::fprintf(stderr, "manual pictures: %s\n", qPrintable(f));
    return pictures.failures.isEmpty() ? 0 : 1;
}
