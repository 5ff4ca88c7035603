import QtQuick 2.5

// The bottom bar of the expert settings: a back button and a save button whose labels the page
// sets, reported as superItem.backClicked() and superItem.saveJobClicked().
Rectangle {
    id: bar

    property var superItem: null
    property string backLabel: ""
    property string saveLabel: ""

    width: mainRect.width
    height: props.u75
    color: "white"

    Rectangle { width: parent.width; height: 1; color: "#E0E0E0" }

    BasicButton {
        id: backButton
        objectName: "backButton"
        parentItem: backButton
        x: props.u25
        anchors.verticalCenter: parent.verticalCenter
        label: bar.backLabel
        icon: "qrc:/assets/back-arrow.png"
        iconLeft: true

        function onClicked() { if (bar.superItem) bar.superItem.backClicked() }
    }

    BasicButton {
        id: saveButton
        objectName: "saveButton"
        parentItem: saveButton
        anchors.right: parent.right
        anchors.rightMargin: props.u25
        anchors.verticalCenter: parent.verticalCenter
        label: bar.saveLabel
        icon: "qrc:/assets/next_arrow.png"

        function onClicked() { if (bar.superItem) bar.superItem.saveJobClicked() }
    }
}
