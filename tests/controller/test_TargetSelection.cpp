// The target selection of the real window with the controller behind it: a second instance of
// the sample job's target through the multi-target question, another reference file shown on the
// page, and BACK, which drops both from the job and leaves the job file as it was. (The template
// keeps the reference file it was given until the program ends.)

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

#include "QuickItems.h"
#include "QuickRunArguments.h"
#include "vexaQt.h"
#include "vx_Application.h"
#include "vx_Job.h"
#include "vx_SampleJob.h"
#include "vx_targetInfo.h"
#include "vx_test_env.h"
#include "vx_wait.h"

namespace {

// The round of NEW whose page the environment's VX_SELECTION_SHOT names a picture file for.
constexpr int kScreenshotRound = 1;

QStringList gSelectionProblems;
void collect(QtMsgType type, const QMessageLogContext& context, const QString& msg)
{
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    if (context.category && QByteArray(context.category).startsWith("qt.qpa")) return;
    gSelectionProblems << msg;
}

void clickAt(QQuickWindow* window, QQuickItem* item, double fx = 0.5)
{
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      item->mapToScene(QPointF(item->width() * fx, item->height() / 4)).toPoint());
}

// Runs steps in the real window, with the controller behind it, once the window is shown; the run
// ends after them and must end well, with no warning on the way.
void inWindow(const std::function<void(QQuickWindow* window, QQuickItem* content)>& steps)
{
    gSelectionProblems.clear();
    qInstallMessageHandler(collect);
    Arguments args;
    bool ran = false;
    const int rc = runQuick(args.argc, args.argv, QUrl(QLatin1String(cRootPage)), [&] {
        ran = true;
        QuitAfter quitAfter;
        QQuickWindow* window = mainWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, kVxWaitMs));
        steps(window, window->contentItem());
    });
    qInstallMessageHandler(nullptr);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(gSelectionProblems.isEmpty()) << gSelectionProblems.join("\n").toStdString();
}

// The job overview, with any alert an earlier run in this process left to the controller closed (it
// is no part of this run); null when it did not come.
QQuickItem* showManageJobs(QQuickWindow* window)
{
    QQmlExpression go(qmlContext(window), window, "alertGeneric.visible = false; Script.goManageJobs()");
    go.evaluate();
    if (go.hasError()) {
        ADD_FAILURE() << go.error().toString().toStdString();
        return nullptr;
    }
    QQuickItem* manage = findItem(window->contentItem(), "manageJobs");
    return manage && QTest::qWaitFor([&] { return manage->isVisible(); }, kVxWaitMs) ? manage : nullptr;
}

// The sample job's pencil on the overview: true once the target selection shows.
bool editSampleJob(QQuickItem* manage, QQuickItem* content)
{
    QMetaObject::invokeMethod(manage, "toolClicked", Q_ARG(QVariant, "edit"), Q_ARG(QVariant, QString(cSampleJobName)));
    return QTest::qWaitFor([&] { return findItem(content, "selectTargets")->isVisible(); }, kVxWaitMs);
}

TEST(TargetSelection, BackDropsTheUnsavedSelectionAndReferenceAndLeavesTheJobFile)
{
    inWindow([](QQuickWindow* window, QQuickItem* content) {
        auto eval = [&](const QString& js) {
            QQmlExpression e(qmlContext(window), window, js);
            e.evaluate();
            EXPECT_FALSE(e.hasError()) << e.error().toString().toStdString();
        };

        const QString jobFile = vx_Application::jobsDirPath() + "/" + cSampleJobName + ".xml";
        const QByteArray before = vxReadFile(jobFile);
        ASSERT_FALSE(before.isEmpty());
        ASSERT_TRUE(vexaSingleton.setCurrentJob(cSampleJobName, "edit", false));
        vexaSingleton.refreshCurrentJob4UI();
        eval("Script.goSelectTargets()");
        const QString rowName = QString("targetRow_") + cSampleTemplateName;
        QQuickItem* row = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (row = findItem(content, rowName)) != nullptr; }, kVxWaitMs));
        EXPECT_TRUE(row->property("isSelected").toBool());
        EXPECT_EQ(vexaSingleton.m_currentJob.value("targetCount").toInt(), 1);
        const QString originalReference = findItem(row, "referenceValue")->property("text").toString();
        EXPECT_FALSE(originalReference.isEmpty());

        // a second instance: the one-target job asks first
        clickAt(window, findItem(row, "choiceArea"), 0.75);
        QQuickItem* alert = findItem(content, "multiTargetAlert");
        ASSERT_NE(alert, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return alert->isVisible(); }, kVxWaitMs));
        clickAt(window, findItem(alert, "button_continue"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !alert->isVisible(); }, kVxWaitMs));
        EXPECT_EQ(vexaSingleton.m_currentJob.value("targetCount").toInt(), 2);
        EXPECT_EQ(vexaSingleton.targetMultiplicity(cSampleTemplateName), 2);

        // another reference file, as the file dialog would hand it over
        vx_targetInfo* target = vexaSingleton.jobInUse()->mTargets.mTargetInfos.first();
        const QString otherReference = QString::fromStdString(vxTestSandbox()) + "/Other Reference.txt";
        ASSERT_TRUE(QFile::copy(target->mReferenceFilePath, otherReference));
        QMetaObject::invokeMethod(row, "referenceChosen", Q_ARG(QVariant, QUrl::fromLocalFile(otherReference)));
        EXPECT_TRUE(QTest::qWaitFor([&] {
            QQuickItem* r = findItem(content, rowName);
            return r && findItem(r, "referenceValue")->property("text").toString() == "Other Reference.txt";
        }, kVxWaitMs));
        EXPECT_EQ(vexaSingleton.jobInUse()->mTargets.mTargetInfos.first()->mReferenceName, "Other Reference.txt");

        // BACK asks first; DISCARD: the job as saved, the file untouched
        clickAt(window, findItem(findItem(content, "targetBottomBar"), "backButton"));
        QQuickItem* question = findItem(content, "unsavedJobAlert");
        ASSERT_NE(question, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return question->isVisible(); }, kVxWaitMs));
        clickAt(window, findItem(question, "button_discard"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return findItem(content, "manageJobs")->isVisible(); }, kVxWaitMs));
        EXPECT_EQ(vxReadFile(jobFile), before);
        EXPECT_EQ(vexaSingleton.targetMultiplicity(cSampleTemplateName), 1);
        EXPECT_EQ(vexaSingleton.jobInUse()->mTargets.mTargetInfos.first()->mReferenceName, originalReference);
    });
}

// Leaving the job editor with edits not saved (made on its expert page) asks: CANCEL stays with
// the edits, DISCARD drops them and leaves the file, SAVE writes them to the job's file; without
// edits BACK leaves at once.
TEST(TargetSelection, BackWithUnsavedEditsAsksSaveDiscardOrCancel)
{
    inWindow([](QQuickWindow* window, QQuickItem* content) {
        QQuickItem* manage = findItem(content, "manageJobs");
        QQuickItem* select = findItem(content, "selectTargets");
        QQuickItem* question = findItem(content, "unsavedJobAlert");
        ASSERT_TRUE(manage && select && question);
        const QString jobFile = vx_Application::jobsDirPath() + "/" + cSampleJobName + ".xml";
        const QByteArray before = vxReadFile(jobFile);
        ASSERT_TRUE(before.contains("<ExpertObserver>2-Degree</ExpertObserver>")) << before.toStdString();
        auto observer = [] { return vexaSingleton.jobInUse()->expertSettings()->observer(); };

        // the pencil, EXPERT MODE, a parameter changed as its list does, the expert page's BACK,
        // then the editor's BACK
        auto editAndGoBack = [&] {
            ASSERT_TRUE(editSampleJob(manage, content));
            clickAt(window, findItem(findItem(content, "targetBottomBar"), "expertButton"));
            QQuickItem* expert = findItem(content, "selectTargetsExpert");
            ASSERT_TRUE(QTest::qWaitFor([&] { return expert->isVisible(); }, kVxWaitMs));
            vexaSingleton.expertParamChanged("observer", "10-Degree", false);
            clickAt(window, findItem(findItem(expert, "expertModeBar"), "backButton"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !expert->isVisible() && findItem(select, "targetList")->isVisible(); },
                                        kVxWaitMs));
            EXPECT_EQ(observer(), "10-Degree");
            clickAt(window, findItem(findItem(content, "targetBottomBar"), "backButton"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return question->isVisible(); }, kVxWaitMs));
        };
        ASSERT_EQ(showManageJobs(window), manage);

        editAndGoBack();
        clickAt(window, findItem(question, "button_cancel"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !question->isVisible(); }, kVxWaitMs));
        EXPECT_TRUE(select->isVisible());
        EXPECT_EQ(observer(), "10-Degree");
        clickAt(window, findItem(findItem(content, "targetBottomBar"), "backButton"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return question->isVisible(); }, kVxWaitMs));
        clickAt(window, findItem(question, "button_discard"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return manage->isVisible(); }, kVxWaitMs));
        EXPECT_EQ(observer(), "2-Degree");
        EXPECT_EQ(vxReadFile(jobFile), before);

        editAndGoBack();
        clickAt(window, findItem(question, "button_save"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return manage->isVisible(); }, kVxWaitMs));
        EXPECT_TRUE(vxReadFile(jobFile).contains("<ExpertObserver>10-Degree</ExpertObserver>"));

        // nothing to save: BACK leaves at once
        ASSERT_TRUE(editSampleJob(manage, content));
        clickAt(window, findItem(findItem(content, "targetBottomBar"), "backButton"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return manage->isVisible(); }, kVxWaitMs));
        EXPECT_FALSE(question->isVisible());
    });
}

// NEW, BACK, NEW on a first start (the sample's chart the only template): the second NEW lists
// the templates again, unselected, and so does the pencil of a job afterwards, selected.
TEST(TargetSelection, NewBackNewListsTheTemplates)
{
    inWindow([](QQuickWindow* window, QQuickItem* content) {
        QQuickItem* manage = showManageJobs(window);
        ASSERT_NE(manage, nullptr);
        const QString rowName = QString("targetRow_") + cSampleTemplateName;
        // the rows the page shows once it has read the list
        auto rowShown = [&](bool selected) {
            return QTest::qWaitFor([&] {
                QQuickItem* row = shownItem(content, rowName);
                return row && row->property("isSelected").toBool() == selected;
            }, kVxWaitMs);
        };
        for (int round = 0; round < 3; ++round) {
            clickAt(window, findItem(findItem(content, "manageJobs"), "newButton"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return findItem(content, "selectTargets")->isVisible(); }, kVxWaitMs));
            EXPECT_TRUE(rowShown(false)) << "round " << round;
            if (kScreenshotRound == round && qEnvironmentVariableIsSet("VX_SELECTION_SHOT"))
                window->grabWindow().save(qEnvironmentVariable("VX_SELECTION_SHOT"));
            clickAt(window, findItem(findItem(content, "targetBottomBar"), "backButton"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return manage->isVisible(); }, kVxWaitMs)) << "round " << round;
        }
        // the pencil of the sample job
        ASSERT_TRUE(editSampleJob(manage, content));
        EXPECT_TRUE(rowShown(true));
    });
}

} // namespace
