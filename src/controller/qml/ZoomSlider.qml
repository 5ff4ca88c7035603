import QtQuick 2.5

// A horizontal slider for a share 0..1 of maxpercent. The host defines zoomChanged(value) on the
// slider; it hears of every change made by the user or by setPercent, never of setZoom.
Item {
    id: slider

    property bool showReset: true
    property real maxpercent: 4.0
    property real percentage: 1 / maxpercent
    property bool showValue: true
    property bool disabled: false
    property bool showMarkers: false

    // The knob's centre runs along the track, so half of it stands out at either end: the track
    // keeps that much away from the reset button and the figure.
    readonly property real knobHalf: knob.width / 2
    readonly property real trackStart: (showReset ? resetButton.width + props.u10 : 0) + knobHalf
    readonly property real trackWidth: Math.max(1, width - trackStart - props.u20 - knobHalf
                                                - (showValue ? valueText.width + props.u10 : 0))

    function setPercent(p) {
        percentage = Math.max(0, Math.min(1, p))
        if (typeof slider.zoomChanged === "function") slider.zoomChanged(percentage * maxpercent)
    }

    function setZoom(zoom) {
        percentage = Math.max(0, Math.min(maxpercent, zoom)) / maxpercent
    }

    height: props.u35

    Rectangle {
        id: resetButton
        objectName: "resetButton"
        visible: slider.showReset
        width: props.u50
        height: props.u25
        radius: height / 2
        anchors.verticalCenter: parent.verticalCenter
        color: "#1C1F27"
        Text {
            anchors.centerIn: parent
            text: "100%"
            color: "white"
            font.family: robotoBold.name
            font.bold: true
            font.pixelSize: props.FT_12
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: if (!slider.disabled) slider.setPercent(1 / slider.maxpercent)
        }
    }

    Item {
        id: track
        objectName: "track"
        x: slider.trackStart
        width: slider.trackWidth
        height: parent.height

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: 4
            color: "#D0D0D0"
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width * slider.percentage
            height: 4
            color: "#202020"
        }
        Repeater {
            model: slider.showMarkers ? [0.1, 0.5, 0.9] : []
            Rectangle {
                x: track.width * modelData - 1
                anchors.verticalCenter: parent.verticalCenter
                width: 2
                height: props.u10
                color: "#808080"
            }
        }
        Image {
            id: knob
            objectName: "knob"
            source: "qrc:/assets/icon-zoomslider.png"
            x: track.width * slider.percentage - width / 2
            anchors.verticalCenter: parent.verticalCenter
        }
        MouseArea {
            anchors.fill: parent
            enabled: !slider.disabled
            onPressed: slider.setPercent(mouse.x / track.width)
            onPositionChanged: if (pressed) slider.setPercent(mouse.x / track.width)
        }
    }

    Text {
        id: valueText
        objectName: "value"
        visible: slider.showValue
        anchors.left: track.right
        anchors.leftMargin: slider.knobHalf + props.u10
        anchors.verticalCenter: parent.verticalCenter
        text: Math.floor(slider.percentage * slider.maxpercent * 100 + 1e-9) + "%"
        color: "#202020"
        font.family: robotoBold.name
        font.bold: true
        font.pixelSize: props.FT_14
    }
}
