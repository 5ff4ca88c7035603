import QtQuick 2.5
import "script.js" as Script

// The bottom bar of the targets overview: CLOSE returns to the target selection.
Rectangle {
    id: bar

    property var superItem: null

    width: mainRect.width
    height: props.u75
    color: "white"

    Rectangle { width: parent.width; height: 1; color: "#E0E0E0" }

    BasicButton {
        id: closeButton
        objectName: "closeButton"
        parentItem: closeButton
        anchors.right: parent.right
        anchors.rightMargin: props.u25
        anchors.verticalCenter: parent.verticalCenter
        label: qsTr("CLOSE")
        icon: "qrc:/assets/icon-close.png"

        function onClicked() { Script.goSelectTargets() }
    }
}
