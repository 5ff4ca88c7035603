import QtQuick 2.5

// A pill with a bold label and an optional icon; reports clicks to parentItem.onClicked().
Item {
    id: button

    property var parentItem: null
    property string label: ""
    property string icon: ""
    property bool iconLeft: false
    property bool isCircle: false
    property bool disabled: false
    property bool nobackground: false
    property color textColor: "white"
    property color buttonColor: "#1C1F27"
    property int fontSize: props.FT_14
    readonly property bool containsMouse: mouseArea.containsMouse

    height: props.u35
    width: isCircle ? height : labelText.paintedWidth + props.u35 + (icon !== "" ? props.u25 : 0)

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        radius: height / 2
        visible: !button.nobackground
        color: button.disabled ? "#D0D0D0" : button.buttonColor
    }

    Text {
        id: labelText
        objectName: "label"
        x: button.icon !== "" && button.iconLeft ? props.u40 : props.u15
        anchors.verticalCenter: parent.verticalCenter
        text: button.label
        color: button.textColor
        font.family: robotoBold.name
        font.bold: true
        font.pixelSize: button.fontSize
        font.letterSpacing: 1
    }

    Image {
        objectName: "icon"
        visible: button.icon !== ""
        source: button.icon
        x: button.iconLeft ? props.u15 : labelText.x + labelText.paintedWidth + props.u10
        anchors.verticalCenter: parent.verticalCenter
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: button.disabled ? Qt.ArrowCursor : Qt.PointingHandCursor
        onClicked: {
            if (!button.disabled && button.parentItem && typeof button.parentItem.onClicked === "function")
                button.parentItem.onClicked()
        }
    }
}
