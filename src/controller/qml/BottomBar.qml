import QtQuick 2.5
import "script.js" as Script

// The bottom bar of the job management: the sort switch on the left, NEW on the right.
Rectangle {
    id: bar

    property var superItem: null
    // where the job management places its sort switch
    property alias sortTogglePlace: sortTogglePlace

    width: mainRect.width
    height: props.u75
    color: "white"

    Rectangle { width: parent.width; height: 1; color: "#E0E0E0" }

    Item {
        id: sortTogglePlace
        objectName: "sortTogglePlace"
        x: props.u25
        width: parent.width / 2
        height: parent.height
    }

    BasicButton {
        id: newButton
        objectName: "newButton"
        parentItem: newButton
        anchors.right: parent.right
        anchors.rightMargin: props.u25
        anchors.verticalCenter: parent.verticalCenter
        label: qsTr("NEW")
        icon: "qrc:/assets/new_plus.png"

        function onClicked() {
            if (vexaQt.setCurrentJob("New Job", "new job", true)) vexaQt.refreshCurrentJob4UI()
            Script.goSelectTargets()
        }
    }
}
