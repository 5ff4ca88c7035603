import QtQuick 2.5

// A target's picture on a margin: the picture with its tint overlay, the small shadow below it and,
// when asked for, a badge with the number of shots at its top right corner. A click on the badge
// goes to parentItem.numberClicked(); without a parentItem the click passes on to what lies below.
Item {
    id: root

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
        x: root.m
        y: root.m
        width: root.icon_w
        height: root.icon_h
        source: root.ticon
        opacity: root.iconOpacity
        asynchronous: false
        cache: false
    }
    Rectangle {
        objectName: "tintOverlay"
        x: root.m
        y: root.m
        width: root.icon_w
        height: root.icon_h
        color: root.iconTint === "" ? "transparent" : root.iconTint
        opacity: 0.25
    }
    Image {
        x: root.m
        y: root.m + root.icon_h
        width: root.icon_w
        height: root.m
        visible: root.m > 0
        source: "qrc:/assets/smallShadow.png"
    }
    Rectangle {
        objectName: "badge"
        visible: root.showShots
        width: 27
        height: 27
        radius: width / 2
        x: root.m + root.icon_w - props.u20 - width / 2
        y: root.m - props.u10 - height / 2
        color: root.isC1InsteadOfDCP ? "#60A4D8" : "#7CBF6F"
        Text {
            objectName: "badgeText"
            anchors.centerIn: parent
            text: root.shotsCount
            color: "white"
            font.family: robotoRegular.name
            font.pixelSize: props.FT_20
        }
        MouseArea {
            objectName: "badgeArea"
            anchors.fill: parent
            cursorShape: root.parentItem ? Qt.PointingHandCursor : Qt.ArrowCursor
            onPressed: if (!root.parentItem) mouse.accepted = false
            onClicked: root.parentItem.numberClicked()
        }
    }
}
