#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QMenuBar>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlError>
#include <QQuickWindow>
#include <QTimer>

#include "Config.h"
#include "vexaQt.h"
#include "vx_Application.h"
#include "vx_PreferencesDialog.h"
#include "vx_Settings.h"

namespace {

QStringList gProblems;
// Every warning of the program and of its QML fails the test. X server noise of the virtual
// display (the xcb platform's own categories) is not the program's and is left out, and so is the
// framework's word on the style configuration: the test programs' resource folder holds none (the
// framework's own tests cover it, with and without).
void failOnWarnings(QtMsgType type, const QMessageLogContext& context, const QString& msg)
{
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    if (context.category && QByteArray(context.category).startsWith("qt.qpa")) return;
    if (context.category && QByteArray(context.category) == "vx.framework"
        && msg.startsWith(QLatin1String("Could not load 'style.xml'")))
        return;
    gProblems << msg;
}

TEST(MainWindow, StartsWithTheControllerAndOpensPreferencesFromTheMenu)
{
    static char arg0[] = "vexa5";
    static char* argv[] = {arg0, nullptr};
    int argc = 1;
    qInstallMessageHandler(failOnWarnings);
    {
        vx_Application app(argc, argv);
        vexaSingleton.setApplication(&app);
        vexaSingleton.init(QString::fromLatin1(argv[0]));
        QObject::connect(&app, &vx_Application::setShowIntroMessage, &vexaSingleton, &vexaQt::showIntroMenuActivated);

        EXPECT_TRUE(QDir(vx_Application::jobsDirPath()).exists());
        EXPECT_EQ(ConfigIF::instance()->mornelPath(), vx_Application::tempDirPath() + "/tmpvexa");
        EXPECT_EQ(QDir::currentPath(), vx_Application::tempDirPath());
        EXPECT_EQ(vexaSingleton.m_qaPatchInfo.value("limEG").toDouble(), 2.828);

        QQmlApplicationEngine engine;
        QObject::connect(&engine, &QQmlEngine::warnings, [](const QList<QQmlError>& errors) {
            for (const QQmlError& e : errors) gProblems << e.toString();
        });
        vexaSingleton.setupEngine(engine);
        registerQmlTypes();
        ASSERT_TRUE(loadRootPage(engine, QUrl(QLatin1String(cRootPage))));
        ASSERT_EQ(engine.rootObjects().size(), 1);
        for (const char* name : {"vexaQt", "props", "allJobs", "allEnabledJobs", "allTargets", "allSets",
                                 "allProfiles", "currentJob", "qaPatchInfo", "qaColorPicker"})
            EXPECT_TRUE(engine.rootContext()->contextProperty(name).isValid()) << name;

        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());

        // The stored intro flag reaches the window through the controller.
        vx_Settings::instance()->setShowIntro(false);
        emit app.setShowIntroMessage(vx_Settings::instance()->showIntro());
        EXPECT_FALSE(window->property("showIntro").toBool());

        // The window's own menu opens the preferences dialog through the controller, and the
        // dialog's edits reach the quality view's limits while it is open.
        QObject* prefs = window->findChild<QObject*>("menuPreferences");
        ASSERT_NE(prefs, nullptr);
        QString opened;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                opened = w->metaObject()->className();
                if (auto* edit = w->findChild<QLineEdit*>("ledNeutralDeltaEThresh")) {
                    edit->setText("3.5");
                    emit edit->textEdited("3.5");
                }
                w->close();
            }
        });
        poll.start(50);
        QMetaObject::invokeMethod(prefs, "trigger");
        poll.stop();
        EXPECT_EQ(opened, "vx_PreferencesDialog");
        EXPECT_EQ(vexaSingleton.m_qaPatchInfo.value("limEG").toDouble(), 3.5);

        // The framework panels of the window's menu, and the same handlers from the application's
        // own menu bar.
        // (The update window's title is German source text, read in the language the framework
        // installs when its first window opens.)
        struct Entry { const char* object; const char* context; const char* title; } entries[] = {
            {"menuUpdates", "UpdateDialog", "Nach Updates suchen..."},
            {"menuSupport", nullptr, "Support"}, {"menuAbout", nullptr, "About"}};
        QObject::disconnect(&poll, nullptr, nullptr, nullptr);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                opened = w->windowTitle();
                w->close();
            }
        });
        for (const Entry& e : entries) {
            QObject* item = window->findChild<QObject*>(e.object);
            ASSERT_NE(item, nullptr) << e.object;
            opened.clear();
            poll.start(50);
            QMetaObject::invokeMethod(item, "trigger");
            poll.stop();
            EXPECT_EQ(opened, e.context ? QCoreApplication::translate(e.context, e.title) : QString(e.title))
                << e.object;
        }
        QMenuBar* bar = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMenuBar*>(w)) bar = b;
        ASSERT_NE(bar, nullptr);
        for (QAction* a : bar->findChildren<QAction*>()) {
            if (a->text() != "About Quellmarke vexa" && a->text() != "Preferences...") continue;
            opened.clear();
            poll.start(50);
            a->trigger();
            poll.stop();
            EXPECT_EQ(opened, a->text() == "Preferences..." ? "Preferences Dialog" : "About");
        }

        // "Show Intro" in the window's menu asks for the negation of the stored flag.
        QObject* intro = window->findChild<QObject*>("menuShowIntro");
        ASSERT_NE(intro, nullptr);
        QMetaObject::invokeMethod(intro, "trigger");
        EXPECT_TRUE(vx_Settings::instance()->showIntro());
        EXPECT_TRUE(window->property("showIntro").toBool());

        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        app.exec();
        vexaSingleton.releaseJobs();
        vexaSingleton.setApplication(nullptr);
    }
    qInstallMessageHandler(nullptr);
    EXPECT_TRUE(gProblems.isEmpty()) << gProblems.join("\n").toStdString();
}

} // namespace
