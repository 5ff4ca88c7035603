import QtQuick 2.5

// The sort switch of the job management: AUTO (by last use) or FIXED (by hand).
Item {
    id: root
    objectName: "sortToggle"
    property bool isAuto: vexaQt.isSortingJobsAuto()

    width: props.u300
    height: props.u35

    function choose(auto) {
        isAuto = auto
        if (auto) tip.state = "ACTIVATED"
        else tip.state = "HIDDEN"
        vexaQt.setSortingJobsAuto(auto)
    }

    Row {
        spacing: props.u10
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("SORT")
            font.family: "Roboto"
            font.bold: true
            font.pixelSize: props.FT_14
            color: "#1C1F27"
        }
        Repeater {
            // the name of a segment is the English word, whatever the window's language
            model: [{ name: "AUTO", label: qsTr("AUTO"), auto: true }, { name: "FIXED", label: qsTr("FIXED"), auto: false }]
            Rectangle {
                objectName: "sort" + modelData.name
                readonly property bool active: root.isAuto === modelData.auto
                width: props.u75
                height: props.u35
                radius: props.u5
                color: active ? "#c9d1db" : "#e3e7ec"
                Text {
                    anchors.centerIn: parent
                    text: modelData.label
                    font.family: "Roboto"
                    font.bold: true
                    font.pixelSize: props.FT_14
                    color: parent.active ? "#6b7a89" : "#cbd1d7"
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.choose(modelData.auto)
                }
            }
        }
    }
    ToolTip {
        id: tip
        objectName: "sortTip"
        xcenter: props.u100
        ytip: 0
        title: qsTr("You changed the Sorting")
        message: qsTr("Now your jobs will be sorted chronologically by last used")
        timeout: 2000
    }
}
