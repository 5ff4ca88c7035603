import QtQuick 2.5

// Chooses the kind of profile a job makes: DCP (camera profile) or C1 (ICC profile for Capture
// One), written to the "currentJob" key "isC1InsteadOfDCP".
Row {
    id: toggle
    readonly property bool isC1: currentJob.isC1InsteadOfDCP === true

    Repeater {
        model: [{ name: "DCP", c1: false }, { name: "C1", c1: true }]
        Rectangle {
            objectName: "segment" + modelData.name
            readonly property bool active: toggle.isC1 === modelData.c1
            width: props.u75
            height: props.u35
            color: active ? "#c9d1db" : "#e3e7ec"
            Text {
                anchors.centerIn: parent
                text: modelData.name
                color: parent.active ? "#6b7a89" : "#cbd1d7"
                font.family: robotoBold.name
                font.bold: true
                font.pixelSize: props.FT_14
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: currentJob.isC1InsteadOfDCP = modelData.c1
            }
        }
    }
}
