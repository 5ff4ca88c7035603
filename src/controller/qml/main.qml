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

    function setFixedWindowMode(fixed) { isLocked = fixed }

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
    width: props.u1200
    height: props.u800
    minimumWidth: props.u1200
    minimumHeight: props.u800
    // A locked window keeps its size: the maximum equals the minimum (a maximum of 0 would
    // contradict the minimum in the window manager's size hints).
    maximumWidth: isLocked ? minimumWidth : 16777215
    maximumHeight: isLocked ? minimumHeight : 16777215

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

        function onOK() { Script.saveCurrentJob(false, false, nextUI, targetObj) }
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
    AlertGeneric {
        id: alertGeneric
        objectName: "alertGeneric"
        z: 100
    }

    Component.onCompleted: {
        if (showIntro) {
            intro.visible = true
            mainBar.reset()
        } else {
            frontPage.visible = true
            mainBar.setNormal()
        }
    }
}
