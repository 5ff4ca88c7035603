import QtQuick 2.5

// The tabs of the expert settings: all profiles, camera (RAW), Capture One and ICC profiles. In
// the job editor every tab but "All Profiles" shows; in the profiling stage only the tabs with
// parameters left to choose for the kind of profile being made (the "currentJob" profile name
// tag). The state is the selected tab: ALL, CAMERA, C1 or ICC.
Row {
    id: toggle

    property bool processMode: false
    // read again when it changes (keys added to "currentJob" later notify no binding)
    property int revision: 0

    // A "currentJob" key; undefined (never written) counts as empty.
    function key(name) {
        revision
        var value = currentJob[name]
        return value === undefined || value === null ? "" : value
    }
    readonly property string tag: String(key("profileNameTag"))
    readonly property bool allVisible: (!processMode || key("expertAllAllLocked") !== true)
                                       && key("expertRemoveAllTab") !== true
    readonly property bool cameraVisible: !processMode
        || (key("expertCameraAllLocked") !== true && (tag === "DCP" || tag === ""))
    readonly property bool c1Visible: !processMode
        || (key("expertC1AllLocked") !== true && (tag === "C1" || tag === ""))
    readonly property bool iccVisible: !processMode
        || (key("expertIccAllLocked") !== true && (tag === "ICC" || tag === ""))

    // the tabs' visibility in the order of the strip
    readonly property var shown: [allVisible, cameraVisible, c1Visible, iccVisible]

    function init() {
        state = allVisible ? "ALL" : cameraVisible ? "CAMERA" : c1Visible ? "C1" : "ICC"
    }

    state: "CAMERA"
    states: [State { name: "ALL" }, State { name: "CAMERA" }, State { name: "C1" }, State { name: "ICC" }]

    Repeater {
        model: [{ tab: "ALL", label: qsTr("All Profiles") },
                { tab: "CAMERA", label: qsTr("Digital Camera Profiles (RAW)") },
                { tab: "C1", label: qsTr("Capture One Profiles") },
                { tab: "ICC", label: qsTr("ICC Profiles") }]
        Item {
            id: tab
            objectName: "tab" + modelData.tab
            readonly property bool active: toggle.state === modelData.tab
            readonly property color fill: active ? "#C9D1DB" : "#E3E7EC"
            // the strip's ends are rounded: the first and the last tab shown
            readonly property bool first: toggle.shown.slice(0, index).indexOf(true) < 0
            readonly property bool last: toggle.shown.slice(index + 1).indexOf(true) < 0
            visible: toggle.shown[index]
            width: props.u300
            height: props.u35

            Rectangle {
                anchors.fill: parent
                radius: tab.first || tab.last ? height / 2 : 0
                color: tab.fill
            }
            Rectangle {
                visible: tab.first !== tab.last
                x: tab.first ? parent.width / 2 : 0
                width: parent.width / 2
                height: parent.height
                color: tab.fill
            }
            Text {
                objectName: "tabText"
                anchors.centerIn: parent
                text: modelData.label
                color: tab.active ? "#66706B" : "#B9C1CB"
                font.family: robotoBold.name
                font.bold: true
                font.pixelSize: props.FT_18
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: toggle.state = modelData.tab
            }
        }
    }
}
