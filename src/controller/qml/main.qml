import QtQuick 2.5
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import QtQuick.Window 2.2
import "script.js" as Script

// The window of the program: it creates every page once and keeps them alive; the navigation
// functions of the script library show one page at a time.
ApplicationWindow {
    id: mainRect
    objectName: "mainRect"

    property bool isLocked: false
    // mirrors the stored introduction setting for the menu's check mark
    property bool showIntro: vexaQt.isIntroEnabled()
    // The height the pages lay themselves out in: the window less its own menu bar (the tool bar
    // belongs to the pages' share; they leave it out themselves).
    readonly property real usableHeight: contentItem.height + mainToolBar.height
    property alias mainTitle: mainBar.title
    // How much lower the window is than the reference height the pages are laid out for (0 from
    // 800 up): the pages shrink or scroll their middle parts by it.
    readonly property real heightShortfall: Math.max(0, props.u800 - height)

    // A locked window keeps the size it has when it is locked.
    function setFixedWindowMode(fixed) {
        if (fixed && !isLocked) lockedSize = Qt.size(width, height)
        isLocked = fixed
    }
    property size lockedSize: Qt.size(0, 0)

    function setShowIntro(show) {
        showIntro = show
        vexaQt.setEnabledIntro(show)
        if (show) {
            Script.goIntroPage(0)
            mainBar.reset()
        } else if (intro.visible || introPage.visible) {
            Script.goFrontPage(false)
        }
    }

    visible: true
    title: "vexa 5"
    // The pages are laid out for 1200 x 800. A laptop's screen (1280 x 720, 1366 x 768 less the
    // desktop's panel) has less height: the program shrinks the window to the screen's free area
    // at start, and the pages keep their bars in view down to the smallest height by scaling or
    // scrolling their middle parts.
    width: props.u1200
    height: props.u800
    minimumWidth: isLocked ? lockedSize.width : props.u1200
    minimumHeight: isLocked ? lockedSize.height : props.u600
    // the maximum of a locked window equals its minimum (a maximum of 0 would contradict the
    // minimum in the window manager's size hints)
    maximumWidth: isLocked ? lockedSize.width : 16777215
    maximumHeight: isLocked ? lockedSize.height : 16777215

    Connections {
        target: vexaQt
        function onSetShowIntroMessage(show) { mainRect.setShowIntro(show) }
    }

    FontLoader { id: robotoBold; source: "qrc:/assets/fonts/Roboto-Bold.ttf" }
    FontLoader { id: robotoMedium; source: "qrc:/assets/fonts/Roboto-Medium.ttf" }
    FontLoader { id: robotoLight; source: "qrc:/assets/fonts/Roboto-Light.ttf" }
    FontLoader { id: robotoRegular; source: "qrc:/assets/fonts/Roboto-Regular.ttf" }

    // The application menu, shown in the window itself: Linux desktops have no global menu bar.
    menuBar: MenuBar {
        Menu {
            title: "App"
            MenuItem {
                objectName: "menuPreferences"
                text: qsTr("Preferences...")
                onTriggered: vexaQt.menuAction_Preferences()
            }
            MenuItem {
                objectName: "menuQuit"
                text: qsTr("Quit")
                onTriggered: Qt.quit()
            }
        }
        Menu {
            title: qsTr("Help")
            MenuItem {
                objectName: "menuUpdates"
                text: qsTr("Search for Updates...")
                onTriggered: vexaQt.menuAction_CheckForUpdates()
            }
            MenuItem {
                objectName: "menuSupport"
                text: qsTr("Support...")
                onTriggered: vexaQt.menuAction_Support()
            }
            MenuItem {
                objectName: "menuShowIntro"
                text: qsTr("Show Intro")
                checkable: true
                checked: mainRect.showIntro
                onTriggered: vexaQt.menuAction_switchIntro()
            }
            MenuItem {
                objectName: "menuAbout"
                text: qsTr("About Quellmarke vexa")
                onTriggered: vexaQt.menuAction_About()
            }
        }
    }

    toolBar: ToolBar {
        id: mainToolBar
        objectName: "mainToolBar"
        height: props.u50
        style: ToolBarStyle {
            padding { left: 0; right: 0; top: 0; bottom: 0 }
            background: Rectangle { color: "white" }
        }
        MainToolbar {
            id: mainBar
            objectName: "mainBar"
            anchors.fill: parent
        }
    }

    // all pages start hidden but the one the introduction setting chooses (see below)
    Intro1 { id: intro }
    IntroPage { id: introPage }
    FrontPage { id: frontPage }
    JobsSlide { id: jobsSlide }
    ManageJobs { id: manageJobs }
    TargetsOverview { id: targetsOverview }
    SelectTargets { id: selectTargets }
    FilmCurveMissing { id: filmCurveMissing }
    FilmCurveExtraction { id: filmCurveExtraction }
    WhiteShading { id: whiteShading }
    Profiling { id: profilingPage }
    ProfilingProgress { id: profilingProgress }

    // the program's alerts where shots are dropped: a shot that does not load says why
    AlertKeys {
        id: jobPagesAlerts
        objectName: "jobPagesAlerts"
        superItem: jobPagesAlerts
        visible: frontPage.visible || jobsSlide.visible
    }

    // the introduction's own: a manual the desktop cannot open (the program's other alerts wait
    // for the pages that show them)
    AlertKeys {
        id: introAlerts
        objectName: "introAlerts"
        superItem: introAlerts
        kinds: [{ kind: "Manual", success: false }]
        visible: intro.visible || introPage.visible
    }
    // the film-curve pages' own: a help page no browser opened
    AlertKeys {
        id: helpAlerts
        objectName: "helpAlerts"
        superItem: helpAlerts
        kinds: [{ kind: "Help", success: false }]
        visible: filmCurveMissing.visible || filmCurveExtraction.visible
    }

    // the dialogs of the guarded save (Script.saveCurrentJob)
    AlertOKCancel {
        id: alertJobExists
        objectName: "alertJobExists"
        z: 200
        superItem: alertJobExists
        property string nextUI: ""
        property var targetObj: null
        titleText: qsTr("SAVE JOB")
        messageText: qsTr("A job with the same name already exists!")
        cancelText: qsTr("RENAME")
        okText: qsTr("OVERWRITE")
        okKind: "replace"

        function onOK() {
            // the answer to this question only: a change another window made meanwhile is asked
            // about on its own
            var name = Script.currentJobName()
            if (!vexaQt.isJobChangedOnDisk(name)) vexaQt.consentToSaveJobOver(name)
            Script.saveCurrentJob(false, false, nextUI, targetObj)
        }
        function onCancel() {
            alertRenameSaveJob.nextUI = nextUI
            alertRenameSaveJob.targetObj = targetObj
            alertRenameSaveJob.show()
        }
    }
    AlertSaveJob {
        id: alertRenameSaveJob
        objectName: "alertRenameSaveJob"
        z: 200
        superItem: alertRenameSaveJob
        saveOnly: true
        simplestSave: true
        property string nextUI: ""
        property var targetObj: null
        nameText: currentJob.name !== undefined ? currentJob.name : ""

        function onOK() {
            currentJob.name = enteredName
            Script.saveCurrentJob(true, true, nextUI, targetObj)
        }
    }
    AlertChangedElsewhere {
        id: alertJobChanged
        objectName: "alertJobChanged"
        z: 200
        superItem: alertJobChanged
        property string nextUI: ""
        property var targetObj: null
        titleText: qsTr("SAVE JOB")

        function onKeepMine() {
            vexaQt.consentToSaveJobOver(Script.currentJobName())
            Script.saveCurrentJob(false, false, nextUI, targetObj)
        }
        // the page stays; it shows the job as the file now holds it
        function onReload() {
            vexaQt.reloadJob(Script.currentJobName())
            vexaQt.refreshCurrentJob4UI()
        }
    }
    // What could not be done (a save refused, a start that could not install the sample job),
    // under the failure mark, as the pages' own dialogs show a failure; a failed save's file and
    // cause come last in their message, read whole, never cut. Closed, it shows the controller's
    // next alert waiting, if any, critical or warning.
    AlertJobCompleted {
        id: alertGeneric
        objectName: "alertGeneric"
        z: 100
        superItem: alertGeneric
        showSuccess: false
        function onClicked() {
            visible = false
            vexaQt.alertClosed("Critical")
            Script.showAlertInTurn()
        }
    }
    // a warning told over whatever page is shown (Script.showWarningAlert); OK closes it and shows
    // the next alert waiting, if any, critical or warning; its second answer, where it has one,
    // is done first
    AlertJobCompleted {
        id: alertWindowWarning
        objectName: "alertWindowWarning"
        z: 100
        superItem: alertWindowWarning
        showSuccess: false
        showWarning: true
        function onClicked() {
            visible = false
            vexaQt.alertClosed("Warning")
            Script.showAlertInTurn()
        }
        function onAction() {
            vexaQt.alertAction("Warning")
            onClicked()
        }
    }

    Component.onCompleted: {
        // what the start could not do (a data folder that cannot be made), said once; what it
        // did with a disk error: one after the other, in the order the start met them
        Script.showAlertInTurn()
        if (showIntro) {
            intro.visible = true
            mainBar.reset()
        } else {
            // shown as after the introduction, so that its first job becomes current and the
            // command line is acted on
            Script.goFrontPage(false)
        }
    }
}
