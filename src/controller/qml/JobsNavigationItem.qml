import QtQuick 2.5

// One job of the navigation strip: its dot, the line to the next dot and its name; hovering the
// dot previews the job's targets in turn.
Item {
    id: root
    property var superItem: null
    property int index: 0
    property string jobname: ""
    property int targetsCount: 1
    property bool selected: false
    property bool lastShown: false

    height: props.u100

    Rectangle {
        id: line
        visible: !root.lastShown
        x: dot.x + dot.width
        y: dot.y + dot.height / 2
        width: root.width - dot.width
        height: 1
        color: "#A8A8A8"
    }
    Rectangle {
        id: dot
        objectName: "navDot" + root.index
        width: props.u25
        height: props.u25
        radius: width / 2
        color: dotArea.pressed ? "grey" : root.selected ? "#1C1F27" : dotArea.containsMouse ? "#CCCCCC" : "#A8A8A8"
        MouseArea {
            id: dotArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: root.superItem.selectJob(root.index)
        }
    }
    Text {
        anchors.top: dot.bottom
        anchors.topMargin: props.u10
        x: dot.x + dot.width / 2 - width / 2
        width: root.width - props.u10
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
        text: root.jobname
        font.family: "Roboto"
        font.bold: true
        font.pixelSize: props.FT_13
        color: root.selected ? "black" : "#A8A8A8"
    }

    // the preview above the dot, cycling through the job's targets
    Item {
        objectName: "navPreview" + root.index
        visible: dotArea.containsMouse
        x: dot.x + dot.width / 2 - width / 2
        y: -height - props.u10
        width: props.u170
        height: props.u110
        property int shown: 0
        Image {
            anchors.top: parent.bottom
            width: parent.width
            height: props.u40
            source: "qrc:/assets/smallShadow.png"
        }
        TargetIcon {
            icon_w: parent.width
            icon_h: parent.height
            m: 0
            ticon: parent.visible ? "image://targets/" + encodeURIComponent(root.jobname) + "." + parent.shown : ""
            iconTint: parent.visible ? vexaQt.getTargetTint(root.jobname, parent.shown) : ""
        }
        Timer {
            running: parent.visible && root.targetsCount > 1
            repeat: true
            interval: 500
            onTriggered: parent.shown = (parent.shown + 1) % root.targetsCount
        }
    }
}
