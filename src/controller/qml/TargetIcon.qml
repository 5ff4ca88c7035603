import QtQuick 2.5

// A target's picture from the "targets" provider (or any picture URL), overlaid with its tint,
// with the badge that counts targets in the corner (stand-in until the target pages land). It
// also takes the target pages' interface: ticon, iconOpacity, iconTint, icon_w/icon_h with the
// margin m, and the shots badge (showShots, shotsCount) whose click goes to
// parentItem.numberClicked() or, without parentItem, to the items below.
Item {
    id: root
    property string source: ""
    property string tint: ""
    property real tintOpacity: 0.25
    property int badgeCount: -1
    property string badgeColor: isC1InsteadOfDCP ? "#60A4D8" : "#7CBF6F"
    property alias status: picture.status

    property var parentItem: null
    property string ticon: ""
    property real iconOpacity: 1
    property int shotsCount: 0
    property bool showShots: false
    property real icon_w: props.u180
    property real icon_h: props.u125
    property real m: icon_w / 6
    property string iconTint: "transparent"
    property bool isC1InsteadOfDCP: false

    width: icon_w + 2 * m
    height: icon_h + 2 * m

    Image {
        id: picture
        objectName: "targetPicture"
        anchors.fill: parent
        anchors.margins: root.ticon !== "" ? root.m : 0
        source: root.ticon !== "" ? root.ticon : root.source
        opacity: root.iconOpacity
        fillMode: Image.PreserveAspectFit
        asynchronous: false
        cache: false
    }
    Rectangle {
        readonly property string shownTint: root.tint !== "" ? root.tint : root.iconTint
        anchors.centerIn: picture
        width: picture.paintedWidth
        height: picture.paintedHeight
        color: shownTint === "" || shownTint === "transparent" ? "transparent" : shownTint
        opacity: root.tintOpacity
    }
    Rectangle {
        objectName: "badge"
        visible: root.badgeCount >= 0 || root.showShots
        x: parent.width - width / 2 - props.u10
        y: -height / 2 + props.u10
        width: props.u25
        height: props.u25
        radius: width / 2
        color: root.badgeColor
        Text {
            objectName: "badgeText"
            anchors.centerIn: parent
            text: root.showShots ? root.shotsCount : root.badgeCount
            color: "white"
            font.family: "Roboto"
            font.bold: true
            font.pixelSize: props.FT_13
        }
        MouseArea {
            objectName: "badgeArea"
            anchors.fill: parent
            enabled: root.showShots
            onPressed: mouse.accepted = root.parentItem !== null
            onClicked: root.parentItem.numberClicked()
        }
    }
}
