import QtQuick 2.5
import QtQuick.Controls 1.2
import QtQuick.Window 2.2

ApplicationWindow {
    id: mainWindow
    objectName: "mainWindow"
    visible: true
    width: vexaQt.refWidth()
    height: vexaQt.refHeight()
    title: "vexa 5"

    property bool showIntro: true

    Connections {
        target: vexaQt
        function onSetShowIntroMessage(show) {
            mainWindow.showIntro = show
            vexaQt.setEnabledIntro(show)
        }
    }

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
                checked: mainWindow.showIntro
                onTriggered: vexaQt.menuAction_switchIntro()
            }
            MenuItem {
                objectName: "menuAbout"
                text: qsTr("About Quellmarke vexa")
                onTriggered: vexaQt.menuAction_About()
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "#646464"
        Text {
            anchors.centerIn: parent
            text: "vexa 5"
            color: "white"
            font.pixelSize: 48
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 24
            text: "Version " + vexaQt.versionStr(2)
            color: "white"
            font.pixelSize: 16
        }
    }
}
