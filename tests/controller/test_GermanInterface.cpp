// The program started with German as its interface language shows German in its menus, the
// preferences dialog, About, Support, the tour and its alerts. The framework keeps the language it
// found first for the whole process: the program runs in a child process of its own (the same test
// program with the disabled case below), with the shipped resources, in a fresh home.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSettings>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include "OwnCase.h"
#include "QuickItems.h"
#include "QuickRunArguments.h"
#include "vexaQt.h"
#include "vx_SampleJob.h"
#include "vx_wait.h"

namespace {

// What a modal window the handler opens shows: its title and the texts of its labels and lists,
// one per line. The window is closed again once read.
QString readModal(const std::function<void()>& open)
{
    QString shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        shown = dialog->windowTitle();
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            QTextDocument doc;
            doc.setHtml(label->text());
            if (!label->text().isEmpty()) shown += "\n" + doc.toPlainText();
        }
        for (QComboBox* box : dialog->findChildren<QComboBox*>()) shown += "\n" + box->currentText();
        dialog->reject();
    });
    poll.start(50);
    open();
    return shown;
}

TEST(GermanInterface, MenusDialogsTourAndAlertsAreGerman)
{
    QProcess child;
    startOwnCase(child, "GermanInterfaceChild.DISABLED_Program");
    ASSERT_TRUE(child.waitForFinished(kVxChildMs)) << child.readAll().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString()
                                   << child.readAllStandardError().toStdString();
}

TEST(GermanInterfaceChild, DISABLED_Program)
{
    QSettings(QStringLiteral("Quellmarke"), QStringLiteral("vexa5")).setValue(QStringLiteral("language"), "de");
    const int rc = runQuickProgram({}, [] {
        QQuickWindow* window = mainWindow();
        ASSERT_NE(window, nullptr);

        // the window's own menu
        const std::pair<const char*, const char*> entries[] = {
            {"menuPreferences", "Einstellungen..."}, {"menuQuit", "Beenden"},
            {"menuUpdates", "Nach Updates suchen..."}, {"menuSupport", "Support..."},
            {"menuShowIntro", "Einführung zeigen"}, {"menuAbout", "Über Quellmarke vexa"}};
        for (const auto& [name, german] : entries) {
            QObject* item = window->findChild<QObject*>(name);
            ASSERT_NE(item, nullptr) << name;
            EXPECT_EQ(item->property("text").toString(), QString::fromUtf8(german)) << name;
        }
        // and the application's menu bar with the same entries
        QStringList actions;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* bar = qobject_cast<QMenuBar*>(w))
                for (QAction* menu : bar->actions()) {
                    actions << menu->text();
                    for (QAction* a : menu->menu()->actions()) actions << a->text();
                }
        EXPECT_EQ(actions, QString::fromUtf8("App|Einstellungen...|Beenden|Hilfe|Nach Updates suchen...|Support...|"
                                             "Einführung zeigen|Über Quellmarke vexa").split('|'));

        const QString preferences = readModal([] { vexaSingleton.menuAction_Preferences(); });
        for (const char* text : {"Einstellungen", "\u2206E in Farbfeldern: grün bis", "\u2206E in Farbfeldern: rot ab",
                                 "\u2206E in neutralen Feldern: rot ab", "Helligkeit in neutralen Feldern: rot ab",
                                 "Buntheit in neutralen Feldern: rot ab", "Mittleres \u2206E insgesamt: rot ab",
                                 "Pipettenfläche", "Pipettenwerte", "Sprache", "Deutsch"})
            EXPECT_TRUE(preferences.contains(QString::fromUtf8(text))) << text << "\n" << preferences.toStdString();
        EXPECT_FALSE(preferences.contains("Patches")) << preferences.toStdString();

        const QString about = readModal([] { vexaSingleton.menuAction_About(); });
        EXPECT_TRUE(about.startsWith(QString::fromUtf8("Über\n"))) << about.toStdString();
        EXPECT_TRUE(about.contains("Profiler-Version: 2.0.0")) << about.toStdString();

        const QString support = readModal([] { vexaSingleton.menuAction_Support(); });
        for (const char* text : {"Für Supportanfragen wenden Sie sich bitte an Quellmarke", "per E-Mail:",
                                 "mit den folgenden Angaben:", "Produkt: Quellmarke vexa5", "Betriebssystem:"})
            EXPECT_TRUE(support.contains(QString::fromUtf8(text))) << text << "\n" << support.toStdString();

        // the tour writes its example figures with a decimal comma
        QObject* root = window;
        QQmlExpression tour(qmlContext(root), root, QStringLiteral("Script.introSections[2].sections[1].text"));
        const QString statistics = tour.evaluate().toString();
        EXPECT_TRUE(statistics.contains(QString::fromUtf8("50 % unter 1,6 und 90 % unter 2,7"))) << statistics.toStdString();

        // the names of the custom information fields
        EXPECT_EQ(QCoreApplication::translate("vx_jobInfo", "CREATOR"), "URHEBER");
        EXPECT_EQ(QCoreApplication::translate("vx_jobInfo", "COPYRIGHT"), "COPYRIGHT");

        // a job that cannot be saved under the name given
        EXPECT_FALSE(vexaSingleton.duplicateJob(cSampleJobName, "a/b"));
        EXPECT_EQ(vexaSingleton.m_currentJob.value("alertCriticalTitle").toString(),
                  QString::fromUtf8("Job kann nicht gesichert werden"));
        EXPECT_TRUE(vexaSingleton.m_currentJob.value("alertCriticalMessage").toString().startsWith(
            QString::fromUtf8("Der Name „a/b“ kann nicht verwendet werden")));

        // a reference file without colour values, chosen for the sample's target
        vexaSingleton.alertClosed("Critical");
        const QString rgb = QDir::homePath() + "/rgb only.txt";
        QFile file(rgb);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B\n"
                   "END_DATA_FORMAT\nNUMBER_OF_SETS 1\nBEGIN_DATA\n1 1 2 3\nEND_DATA\n");
        file.close();
        vexaSingleton.changeTargetReferenceFile("Sample 4x6", QUrl::fromLocalFile(rgb).toString());
        EXPECT_EQ(vexaSingleton.m_currentJob.value("alertCriticalTitle").toString(),
                  QString::fromUtf8("Referenzdaten nicht verwendbar"));
        EXPECT_EQ(vexaSingleton.m_currentJob.value("alertCriticalMessage").toString().toStdString(),
                  QString::fromUtf8("Die Referenzdaten „%1“ können für das Target „Sample 4x6“ nicht verwendet werden: "
                                    "sie enthalten keine verwendbaren Werte der Farbfelder (Lab, XYZ oder Spektren). "
                                    "Das Target behält seine Referenzdaten.")
                      .arg(rgb)
                      .toStdString());
    });
    EXPECT_EQ(rc, 0);
}

} // namespace
