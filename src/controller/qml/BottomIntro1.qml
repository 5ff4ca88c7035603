import QtQuick 2.5
import "script.js" as Script

// The bottom bar of the welcome page: page dots, the maker's logo, the manual and the way out.
Item {
    id: root
    objectName: "bottomIntro1"
    width: parent.width
    height: props.u100

    PageSelector {
        objectName: "introDots"
        anchors.horizontalCenter: parent.horizontalCenter
        y: props.u30
        selectedPage: 0
    }
    Image {
        x: props.u50
        y: props.u30
        height: props.u30
        fillMode: Image.PreserveAspectFit
        source: "qrc:/assets/logo.png"
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        y: props.u60
        spacing: props.u10
        Image {
            height: props.u25
            fillMode: Image.PreserveAspectFit
            source: "qrc:/assets/icon-pdf.png"
        }
        Text {
            objectName: "openManual"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("OPEN PDF MANUAL")
            font.family: "Roboto"
            font.bold: true
            font.pixelSize: props.FT_14
            font.letterSpacing: 1
            color: openManualArea.containsMouse ? "#1C1F27" : "#A8A8A8"
        }
    }
    MouseArea {
        id: openManualArea
        objectName: "openManualArea"
        anchors.horizontalCenter: parent.horizontalCenter
        y: props.u50
        width: props.u200
        height: props.u50
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: vexaQt.openPDFManual()
    }
    Text {
        objectName: "skipIntro"
        anchors.right: parent.right
        anchors.rightMargin: props.u50
        y: props.u30
        text: qsTr("Skip and start profiling")
        font.family: "Roboto"
        font.bold: true
        font.pixelSize: props.FT_14
        color: skipArea.containsMouse ? "#1C1F27" : "#CBD1D7"
        MouseArea {
            id: skipArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: Script.goFrontPage(false)
        }
    }
}
