import QtQuick 2.5

// A square tool button with a centred icon; reports clicks to parentItem.onClicked().
Rectangle {
    id: button

    property var parentItem: null
    property string icon: ""
    property bool disabled: false
    property bool selected: true
    property bool rounded: false

    width: props.u75
    height: width
    radius: rounded ? width / 2 : 0
    color: selected && !disabled ? "#C0C0C0" : "#E0E0E0"

    Image {
        objectName: "icon"
        anchors.centerIn: parent
        source: button.icon
        visible: button.icon !== ""
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: button.disabled ? Qt.ArrowCursor : Qt.PointingHandCursor
        onClicked: {
            if (!button.disabled && button.parentItem && typeof button.parentItem.onClicked === "function")
                button.parentItem.onClicked()
        }
    }
}
