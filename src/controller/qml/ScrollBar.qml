import QtQuick 2.5

// A vertical scroll bar along the right edge of a Flickable, shown only while its content is
// taller than the view. Place it beside the flickable, in the same parent.
Item {
    id: scrollBar

    property Flickable flickable: null
    property int handleSize: 5

    readonly property real overflow: flickable ? Math.max(0, flickable.contentHeight - flickable.height) : 0
    readonly property real groovePosition: width
    readonly property real grooveHeight: Math.max(0, height - 2 * width)
    readonly property real handleHeight: flickable
        ? Math.min(grooveHeight, Math.max(20, grooveHeight * flickable.visibleArea.heightRatio)) : 20
    readonly property real handleTravel: Math.max(0, grooveHeight - handleHeight)

    function scrollTo(contentY) {
        flickable.contentY = Math.max(0, Math.min(overflow, contentY))
    }

    visible: flickable !== null && flickable.contentHeight > flickable.height
    x: flickable ? flickable.x + flickable.width - width - 1 : 0
    y: flickable ? flickable.y + 1 : 0
    width: props.u15
    height: flickable ? flickable.height - 2 : 0

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0.5, 0.5, 0.5, 0.85)
        border.color: "#505050"
    }

    // the ends scroll by a quarter of the view
    MouseArea {
        objectName: "scrollUp"
        width: scrollBar.width
        height: width
        onClicked: scrollBar.scrollTo(scrollBar.flickable.contentY - scrollBar.flickable.height / 4)
    }
    MouseArea {
        objectName: "scrollDown"
        y: scrollBar.height - height
        width: scrollBar.width
        height: width
        onClicked: scrollBar.scrollTo(scrollBar.flickable.contentY + scrollBar.flickable.height / 4)
    }

    // a click in the groove jumps to the proportional place
    MouseArea {
        objectName: "groove"
        y: scrollBar.groovePosition
        width: scrollBar.width
        height: scrollBar.grooveHeight
        onClicked: scrollBar.scrollTo(mouse.y / Math.max(1, height) * scrollBar.overflow)
    }

    Rectangle {
        id: handle
        objectName: "handle"
        x: scrollBar.handleSize / 2
        width: scrollBar.width - scrollBar.handleSize
        height: scrollBar.handleHeight
        y: scrollBar.groovePosition + (scrollBar.overflow > 0 && scrollBar.flickable
            ? scrollBar.flickable.contentY / scrollBar.overflow * scrollBar.handleTravel : 0)
        radius: width / 2
        color: handleArea.pressed ? "blue" : "black"
        opacity: handleArea.pressed || (scrollBar.flickable && scrollBar.flickable.moving) ? 0.65 : 0.35
        Behavior on opacity { NumberAnimation { duration: 150 } }

        MouseArea {
            id: handleArea
            property real grabY: 0
            anchors.fill: parent
            onPressed: grabY = mouse.y
            onPositionChanged: {
                if (!pressed || scrollBar.handleTravel <= 0) return
                var top = handle.y + mouse.y - grabY - scrollBar.groovePosition
                scrollBar.scrollTo(top / scrollBar.handleTravel * scrollBar.overflow)
            }
        }
    }
}
