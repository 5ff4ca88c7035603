import QtQuick 2.5

// The waving target picture of a job card: the tinted target picture slightly turned in space
// over its shadow.
Item {
    id: root
    property string source: ""
    property string tint: ""
    property alias status: icon.status

    width: props.u500
    height: props.u300

    Image {
        anchors.horizontalCenter: parent.horizontalCenter
        y: props.u270
        width: parent.width
        height: props.u40
        source: "qrc:/assets/smallShadow.png"
    }
    TargetIcon {
        id: icon
        anchors.fill: parent
        source: root.source
        tint: root.tint
        transform: Rotation {
            origin.x: root.width / 2
            origin.y: root.height / 2
            axis { x: 0.3; y: 1; z: 0 }
            angle: wave.value
        }
    }
    // the gentle wave of the picture
    QtObject {
        id: wave
        property real value: -8
    }
    SequentialAnimation {
        running: root.visible
        loops: Animation.Infinite
        NumberAnimation { target: wave; property: "value"; to: 8; duration: 3000; easing.type: Easing.InOutSine }
        NumberAnimation { target: wave; property: "value"; to: -8; duration: 3000; easing.type: Easing.InOutSine }
    }
}
