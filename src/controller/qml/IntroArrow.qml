import QtQuick 2.5

// A circular arrow of the introduction with its label below: grey, dark under the mouse, black
// while pressed. The host defines onClicked() on its parentItem.
Item {
    id: root
    property var parentItem
    property string label: ""
    property bool pointsBack: false

    width: Math.max(circle.width, caption.contentWidth)
    height: circle.height + props.u10 + caption.contentHeight

    Rectangle {
        id: circle
        anchors.horizontalCenter: parent.horizontalCenter
        width: props.u35
        height: props.u35
        radius: width / 2
        color: area.pressed ? "black" : area.containsMouse ? "#1C1F27" : "#A8A8A8"
        Image {
            anchors.centerIn: parent
            width: parent.width * 0.45
            height: width
            source: "qrc:/assets/next_arrow.png"
            fillMode: Image.PreserveAspectFit
            rotation: root.pointsBack ? 180 : 0
        }
    }
    Text {
        id: caption
        anchors.top: circle.bottom
        anchors.topMargin: props.u10
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.label
        font.family: "Roboto"
        font.bold: true
        font.pixelSize: props.FT_14
        color: area.containsMouse ? "#1C1F27" : "#CBD1D7"
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.parentItem.onClicked()
    }
}
