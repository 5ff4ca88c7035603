import QtQuick 2.5

// A circular arrow of the navigation strip; a disabled one is pale and ignores clicks.
Rectangle {
    id: root
    property bool enabledArrow: true
    property bool pointsBack: false
    signal activated()

    width: props.u35
    height: props.u35
    radius: width / 2
    color: !enabledArrow ? "#E3E7EC" : area.pressed ? "black" : area.containsMouse ? "#1C1F27" : "#A8A8A8"
    Image {
        anchors.centerIn: parent
        width: parent.width * 0.45
        height: width
        source: "qrc:/assets/next_arrow.png"
        rotation: root.pointsBack ? 180 : 0
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.enabledArrow ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: if (root.enabledArrow) root.activated()
    }
}
