import QtQuick 2.5

// A colour-class check box of the quality stage: a square of its class colour with a tick while
// checked; a click flips it and tells the item that made it.
Item {
    id: root
    property var parentItem
    property bool checked: true
    property bool white: false
    property color boxColor: "white"

    width: props.u20
    height: props.u20

    Rectangle {
        anchors.fill: parent
        color: root.boxColor
        border.color: "#808080"
    }
    Text {
        objectName: "tick"
        anchors.centerIn: parent
        visible: root.checked
        text: "\u2713"
        color: root.white ? "white" : "black"
        font.family: robotoBold.name
        font.pixelSize: props.FT_14
    }
    MouseArea {
        anchors.fill: parent
        onClicked: {
            root.checked = !root.checked
            if (root.parentItem)
                root.parentItem.onClicked()
        }
    }
}
