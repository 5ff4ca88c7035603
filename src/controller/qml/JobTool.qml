import QtQuick 2.5

// One icon of a job tile's tool strip, with its hover picture; a click calls superItem.toolClicked(name).
Item {
    id: root
    property string name: ""
    property var superItem: null
    property alias area: area

    width: props.u35
    height: props.u35
    Image {
        anchors.fill: parent
        source: "qrc:/assets/icon-" + root.name + (area.containsMouse ? "-hover" : "") + ".png"
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: if (root.name !== "move") root.superItem.toolClicked(root.name)
    }
}
