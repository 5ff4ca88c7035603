import QtQuick 2.5
import "script.js" as Script

// The tool bar's switch between the profiling workflow and the job editor.
Row {
    id: toggle

    property bool profilingActive: true

    function setProfiling() { profilingActive = true }

    Repeater {
        model: [{ name: "segmentProfiling", label: qsTr("PROFILING"), profiling: true },
                { name: "segmentJobEditor", label: qsTr("JOB EDITOR"), profiling: false }]
        Rectangle {
            objectName: modelData.name
            readonly property bool active: toggle.profilingActive === modelData.profiling
            width: segmentText.implicitWidth + props.u30
            height: props.u30
            color: active ? "#9C9FA7" : "#E0E0E0"
            Text {
                id: segmentText
                anchors.centerIn: parent
                text: modelData.label
                color: parent.active ? "#444444" : "#A0A0A0"
                font.family: robotoBold.name
                font.bold: true
                font.pixelSize: props.FT_12
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    toggle.profilingActive = modelData.profiling
                    vexaQt.applySortedJobsList(true, true)
                    vexaQt.resetRuntime(false, true)
                    if (modelData.profiling) Script.goFrontPage(true)
                    else Script.goManageJobs()
                }
            }
        }
    }
}
