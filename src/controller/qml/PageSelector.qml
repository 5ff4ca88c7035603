import QtQuick 2.5
import "script.js" as Script

// The page dots of the introduction: the welcome page (0) and pages 1 to 4; the dot of the shown
// page is hollow, a click on a dot shows its page.
Item {
    id: root
    property int selectedPage: 0

    width: props.u120 + props.u10
    height: props.u10

    Repeater {
        model: 5
        Rectangle {
            objectName: "pageDot" + index
            x: index * props.u30
            width: props.u10
            height: props.u10
            radius: width / 2
            border.width: 2
            border.color: index === root.selectedPage ? "#1C1F27" : "#CBD1D7"
            color: index === root.selectedPage ? "transparent" : "#CBD1D7"
            MouseArea {
                anchors.fill: parent
                anchors.margins: -props.u5
                cursorShape: Qt.PointingHandCursor
                onClicked: Script.goIntroPage(index)
            }
        }
    }
}
