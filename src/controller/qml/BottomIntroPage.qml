import QtQuick 2.5
import "script.js" as Script

// The bottom bar of an illustrated introduction page: page dots, the maker's logo and the switch
// that turns the introduction off.
Item {
    id: root
    objectName: "bottomIntroPage"
    property int pageNumber: 1

    width: parent.width
    height: props.u100

    PageSelector {
        objectName: "introPageDots"
        anchors.horizontalCenter: parent.horizontalCenter
        y: props.u30
        selectedPage: root.pageNumber
    }
    Image {
        x: props.u50
        y: props.u30
        height: props.u30
        fillMode: Image.PreserveAspectFit
        source: "qrc:/assets/logo.png"
    }
    Text {
        objectName: "dontShowIntroAgain"
        anchors.right: parent.right
        anchors.rightMargin: props.u50
        y: props.u30
        text: qsTr("Don\u00B4t show intro again")
        font.family: "Roboto"
        font.bold: true
        font.pixelSize: props.FT_14
        color: offArea.containsMouse ? "#1C1F27" : "#CBD1D7"
        MouseArea {
            id: offArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: Script.setShowIntro(false)
        }
    }
}
