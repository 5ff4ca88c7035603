import QtQuick 2.5

// A button as wide as its parent (dialog sections). A label too long for the width is drawn two
// points smaller from the left edge, with its icon moved underneath.
Item {
    id: button

    property var parentItem: null
    property string label: ""
    property string icon: ""
    property bool iconLeft: false
    property bool disabled: false
    property bool nobackground: false
    property color textColor: "white"
    property color buttonColor: "#1C1F27"
    property int fontSize: props.FT_14
    property int elideModus: Text.ElideRight
    property int wrapModus: Text.NoWrap
    readonly property bool containsMouse: mouseArea.containsMouse
    readonly property bool wrapping: wrapModus !== Text.NoWrap
    readonly property bool tooLong: !wrapping
        && metrics.advanceWidth > width - props.u10 - (icon !== "" ? props.u25 : 0)
    readonly property real contentWidth: wrapping ? labelText.width
        : tooLong ? labelText.paintedWidth
        : (icon !== "" ? iconImage.x + iconImage.width : labelText.x + labelText.paintedWidth)

    width: parent ? parent.width : 0
    height: props.u35

    TextMetrics {
        id: metrics
        font.family: robotoBold.name
        font.bold: true
        font.pixelSize: button.fontSize
        font.letterSpacing: 1
        text: button.label
    }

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
        x: button.wrapping || button.tooLong ? 0
            : (button.icon !== "" && button.iconLeft ? props.u40 : props.u5)
        width: button.wrapping || button.tooLong ? button.width : implicitWidth
        height: button.wrapping ? button.height : implicitHeight
        y: button.wrapping ? 0 : (button.tooLong && button.icon !== "" ? 0 : (button.height - height) / 2)
        text: button.label
        color: button.textColor
        font.family: robotoBold.name
        font.bold: true
        font.pixelSize: button.tooLong ? button.fontSize - 2 : button.fontSize
        font.letterSpacing: 1
        wrapMode: button.wrapModus
        elide: button.wrapping ? Text.ElideNone : button.elideModus
        horizontalAlignment: button.wrapping ? Text.AlignHCenter : Text.AlignLeft
        verticalAlignment: button.wrapping ? Text.AlignVCenter : Text.AlignTop
    }

    Image {
        id: iconImage
        objectName: "icon"
        visible: button.icon !== ""
        source: button.icon
        x: button.tooLong ? (labelText.paintedWidth - width) / 2
            : (button.iconLeft ? props.u15 : labelText.x + labelText.paintedWidth + props.u10)
        y: button.tooLong ? labelText.y + props.u20 : (button.height - height) / 2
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
