import QtQuick 2.5

// An on/off switch. A click slides the knob across in 200 ms and only then changes the state, so
// the host hears of the change (superItem.stateChanged) when the switch shows it.
Item {
    id: toggle

    property var superItem: null
    // 0 at rest, 1 when the knob has reached the other side.
    property real slide: 0
    readonly property real knobRest: state === "ENABLED" ? width - knob.width - props.u5 : props.u5
    readonly property real knobOther: state === "ENABLED" ? props.u5 : width - knob.width - props.u5

    width: props.u75
    height: props.u35
    state: "ENABLED"
    states: [State { name: "ENABLED" }, State { name: "DISABLED" }]

    // the state given at creation is no change
    property bool completed: false
    Component.onCompleted: completed = true
    onStateChanged: {
        if (completed && superItem && typeof superItem.stateChanged === "function")
            superItem.stateChanged(state)
    }

    Rectangle {
        objectName: "track"
        anchors.fill: parent
        radius: height / 2
        color: toggle.state === "ENABLED" ? "#7CBF6F" : "#E83613"
    }
    Image {
        objectName: "tick"
        source: "qrc:/assets/check_white.png"
        visible: toggle.state === "ENABLED"
        x: props.u10
        anchors.verticalCenter: parent.verticalCenter
    }
    Image {
        objectName: "cross"
        source: "qrc:/assets/uncheck_white.png"
        visible: toggle.state === "DISABLED"
        x: toggle.width - width - props.u10
        anchors.verticalCenter: parent.verticalCenter
    }
    Rectangle {
        id: knob
        objectName: "knob"
        width: props.u25
        height: width
        radius: width / 2
        color: "white"
        anchors.verticalCenter: parent.verticalCenter
        x: toggle.knobRest + (toggle.knobOther - toggle.knobRest) * toggle.slide
    }

    SequentialAnimation {
        id: slideAnimation
        NumberAnimation { target: toggle; property: "slide"; from: 0; to: 1; duration: 200 }
        ScriptAction {
            script: {
                toggle.state = toggle.state === "ENABLED" ? "DISABLED" : "ENABLED"
                toggle.slide = 0
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: if (!slideAnimation.running) slideAnimation.start()
    }
}
