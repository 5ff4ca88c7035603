import QtQuick 2.5
import "script.js" as Script

// The window's tool bar: the PROFILING / JOB EDITOR switch, the product name with the page title,
// and the button switching the job overview between its two views. States: INTRO (introduction
// shown: no switch, no view button) and NORMAL.
Item {
    id: toolbar

    property alias title: titleText.text
    // INVISIBLE, PERSPECTIVE or SLIDER
    property string magState: "PERSPECTIVE"

    function reset() {
        state = "INTRO"
        title = " " + qsTr("Introduction")
        magState = "INVISIBLE"
    }

    function setNormal() {
        state = "NORMAL"
        magState = "PERSPECTIVE"
    }

    function setMagState(newState) { magState = newState }

    function setProfilingState() { profilingEditingToggle.setProfiling() }

    states: [State { name: "INTRO" }, State { name: "NORMAL" }]
    state: "NORMAL"

    ProfilingEditingToggle {
        id: profilingEditingToggle
        objectName: "profilingEditingToggle"
        x: props.u15
        anchors.verticalCenter: parent.verticalCenter
        visible: toolbar.state === "NORMAL"
    }

    Row {
        anchors.centerIn: parent
        spacing: props.u10
        Text {
            objectName: "productName"
            anchors.baseline: titleText.baseline
            text: "Quellmarke vexa"
            color: "#1C1F27"
            font.family: robotoBold.name
            font.bold: true
            font.pixelSize: props.FT_18
        }
        Text {
            id: titleText
            objectName: "mainTitle"
            anchors.verticalCenter: parent.verticalCenter
            text: "  " + qsTr("Select your Job")
            color: "#1C1F27"
            font.family: robotoMedium.name
            font.weight: Font.Medium
            font.pixelSize: props.FT_14
        }
    }

    Item {
        objectName: "viewSwitch"
        anchors.right: parent.right
        anchors.rightMargin: props.u15
        anchors.verticalCenter: parent.verticalCenter
        width: props.u35
        height: props.u35
        visible: toolbar.magState !== "INVISIBLE"
        Image {
            anchors.centerIn: parent
            source: toolbar.magState === "SLIDER" ? "qrc:/assets/icon-slider.png" : "qrc:/assets/icon-listview.png"
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                if (toolbar.magState === "PERSPECTIVE") {
                    toolbar.setMagState("SLIDER")
                    Script.goJobsSlide()
                } else if (toolbar.magState === "SLIDER") {
                    toolbar.setMagState("PERSPECTIVE")
                    Script.goFrontPage(false)
                }
            }
        }
    }
}
