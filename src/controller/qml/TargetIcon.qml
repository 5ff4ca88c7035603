import QtQuick 2.5

// A target's picture from the "targets" provider (or any picture URL), overlaid with its tint,
// with the badge that counts targets in the corner.
Item {
    id: root
    property string source: ""
    property string tint: ""
    property real tintOpacity: 0.25
    property int badgeCount: -1
    property string badgeColor: "#7CBF6F"
    property alias status: picture.status

    width: props.u200
    height: props.u150

    Image {
        id: picture
        objectName: "targetPicture"
        anchors.fill: parent
        source: root.source
        fillMode: Image.PreserveAspectFit
        asynchronous: false
        cache: false
    }
    Rectangle {
        anchors.centerIn: parent
        width: picture.paintedWidth
        height: picture.paintedHeight
        color: root.tint === "" || root.tint === "transparent" ? "transparent" : root.tint
        opacity: root.tintOpacity
    }
    Rectangle {
        objectName: "badge"
        visible: root.badgeCount >= 0
        x: parent.width - width / 2 - props.u10
        y: -height / 2 + props.u10
        width: props.u25
        height: props.u25
        radius: width / 2
        color: root.badgeColor
        Text {
            objectName: "badgeText"
            anchors.centerIn: parent
            text: root.badgeCount
            color: "white"
            font.family: "Roboto"
            font.bold: true
            font.pixelSize: props.FT_13
        }
    }
}
