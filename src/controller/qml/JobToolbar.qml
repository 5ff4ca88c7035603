import QtQuick 2.5

// The tool strip of a job tile: move (only while the sorting is fixed), edit, duplicate, delete.
Rectangle {
    id: root
    property var superItem: null
    property bool showMove: false
    property alias moveArea: moveTool.area

    width: props.u215
    height: props.u65
    radius: 5
    color: Qt.rgba(0, 0x11 / 255, 0x11 / 255, 0.9)

    Row {
        anchors.centerIn: parent
        spacing: props.u15
        JobTool { id: moveTool; objectName: "toolMove"; name: "move"; visible: root.showMove; superItem: root.superItem }
        JobTool { objectName: "toolEdit"; name: "edit"; superItem: root.superItem }
        JobTool { objectName: "toolDuplicate"; name: "duplicate"; superItem: root.superItem }
        JobTool { objectName: "toolDelete"; name: "trash"; superItem: root.superItem }
    }
}
