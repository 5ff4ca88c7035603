import QtQuick 2.5

// The tools of the chart page, top to bottom: zoom in and out, rotate left and right, the mask
// and the colour picker, each a seventh of the bar's height. State GRID shows all six, state QA
// only the two zoom buttons. The commands go to the chart page (superItem).
Rectangle {
    id: bar

    property var superItem: null
    property bool isMaskExtended: false

    color: "#23242B"
    states: [State { name: "GRID" }, State { name: "QA" }]
    state: "GRID"

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        Repeater {
            model: [
                { name: "zoomInButton", icon: "qrc:/assets/icon-zoom-plus.png", command: "zoomIn", always: true },
                { name: "zoomOutButton", icon: "qrc:/assets/icon-zoom-minus.png", command: "zoomOut", always: true },
                { name: "rotateLeftButton", icon: "qrc:/assets/icon-rotate-left.png", command: "rotateCCW", always: false },
                { name: "rotateRightButton", icon: "qrc:/assets/icon-rotate-right.png", command: "rotateCW", always: false },
                { name: "maskButton", icon: "", command: "toggleMaskExtended", always: false },
                { name: "pickerButton", icon: "qrc:/assets/icon-colorpicker.png", command: "togglePicker", always: false }
            ]
            BigToolButton {
                id: tool
                objectName: modelData.name
                parentItem: tool
                width: bar.height / 7
                height: width
                color: "transparent"
                visible: modelData.always || bar.state === "GRID"
                icon: modelData.icon !== "" ? modelData.icon
                      : bar.isMaskExtended ? "qrc:/assets/icon-mask-9grid.png" : "qrc:/assets/icon-mask-4grid.png"

                function onClicked() { if (bar.superItem) bar.superItem[modelData.command]() }

                Rectangle { width: parent.width; height: 1; color: "#1C1F27" }
            }
        }
    }
}
