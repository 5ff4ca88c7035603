import QtQuick 2.5

// A lock switch of two segments, unlocked on the left and locked on the right. A click flips the
// state and tells superItem.lockChanged(locked); locking shows the tooltip when it has a title.
Item {
    id: toggle

    property var superItem: null
    property string tooltipTitle: ""
    property string tooltipMessage: ""
    readonly property bool locked: state === "LOCKED"

    width: props.u80
    height: props.u35
    state: "UNLOCKED"
    states: [State { name: "LOCKED" }, State { name: "UNLOCKED" }]

    function flip() {
        if (state === "LOCKED") {
            state = "UNLOCKED"
            tooltip.state = "HIDDEN"
        } else {
            state = "LOCKED"
            if (tooltipTitle !== "") tooltip.state = "ACTIVATED"
        }
        if (superItem && typeof superItem.lockChanged === "function") superItem.lockChanged(state === "LOCKED")
    }

    Repeater {
        model: [{ name: "unlockedSegment", lockedSide: false, picture: "unlocked" },
                { name: "lockedSegment", lockedSide: true, picture: "locked" }]
        Item {
            objectName: modelData.name
            readonly property bool active: toggle.locked === modelData.lockedSide
            x: modelData.lockedSide ? toggle.width / 2 : 0
            width: toggle.width / 2
            height: toggle.height

            // rounded on the strip's outer end only
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: parent.active ? "#C9D1DB" : "#E3E7EC"
            }
            Rectangle {
                x: modelData.lockedSide ? 0 : parent.width / 2
                width: parent.width / 2
                height: parent.height
                color: parent.active ? "#C9D1DB" : "#E3E7EC"
            }
            Image {
                objectName: "picture"
                anchors.centerIn: parent
                source: "qrc:/assets/icon-" + modelData.picture + (parent.active ? "-active" : "-inactive") + ".png"
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: toggle.flip()
    }

    ToolTip {
        id: tooltip
        objectName: "lockTooltip"
        z: 100
        xcenter: toggle.width * 3 / 4
        ytip: 0
        title: toggle.tooltipTitle
        message: toggle.tooltipMessage
    }
}
