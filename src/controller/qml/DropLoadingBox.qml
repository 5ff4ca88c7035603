import QtQuick 2.5

// The dark box over a drop icon while a dropped file loads: the percentage and a bar.
Rectangle {
    id: box
    objectName: "loadingBox"

    property int progress: 0
    property int fontSize: props.FT_20

    width: props.u100
    height: props.u60
    radius: props.u5
    color: "#1C1F27"

    Text {
        objectName: "loadingText"
        anchors.horizontalCenter: parent.horizontalCenter
        y: props.u5
        text: box.progress + "%"
        color: "white"
        font.family: "Roboto"
        font.bold: true
        font.pixelSize: box.fontSize
    }
    ProgressBar {
        x: props.u10
        y: parent.height - props.u20
        width: parent.width - props.u20
        height: props.u5
        progressValue: box.progress
        hideCorners: true
    }
}
