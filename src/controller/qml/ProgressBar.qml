import QtQuick 2.5

// A rounded bar for a value of 0 to 100: the start cap appears above 1, body and end cap above 5.
Item {
    id: bar

    property real progressValue: 0
    property color progressColor: "white"
    property bool hideCorners: false

    height: props.u10

    Item {
        objectName: "startCap"
        visible: bar.progressValue > 1 && !bar.hideCorners
        width: bar.height / 2
        height: bar.height
        clip: true
        Rectangle { width: bar.height; height: bar.height; radius: bar.height / 2; color: bar.progressColor }
    }
    Rectangle {
        id: body
        objectName: "body"
        visible: bar.progressValue > 5
        x: props.u5
        width: (bar.width - bar.height / 2) * Math.min(100, bar.progressValue) / 100
        height: bar.height
        color: bar.progressColor
    }
    Item {
        objectName: "endCap"
        visible: bar.progressValue > 5 && !bar.hideCorners
        x: body.x + body.width
        width: bar.height / 2
        height: bar.height
        clip: true
        Rectangle {
            x: -bar.height / 2
            width: bar.height
            height: bar.height
            radius: bar.height / 2
            color: bar.progressColor
        }
    }
}
