import QtQuick 2.5
import QtQuick.Window 2.2

// A dark tip box centred on xcenter, above ytip (tip pointing down) or below it, moved sideways as
// far as it takes to stay inside the window (the tip still points at xcenter) and never wider than
// the window. ACTIVATED fades it in, holds it for timeout ms and lets it fade out again.
Item {
    id: toolTip

    property real xcenter: 0
    property real ytip: 0
    property string title: ""
    property string message: ""
    property int timeout: 2000
    property real maxWidth: 200
    property bool isAbove: true

    readonly property real boxWidth: Math.max(maxWidth, titleMetrics.advanceWidth + props.u40,
                                              messageMetrics.advanceWidth + props.u40)

    // the room kept between the box and the window's edges
    readonly property real windowMargin: props.u10
    // how far the box is moved from being centred on xcenter, set when it is shown
    property real shift: 0

    function placeInWindow() {
        shift = 0
        var w = toolTip.Window.width
        if (!parent || !(w > 0)) return
        var left = parent.mapToItem(null, xcenter - width / 2, 0).x
        if (left < windowMargin) shift = windowMargin - left
        else if (left + width > w - windowMargin) shift = w - windowMargin - left - width
    }

    // a long text on one line would make the box wider than the window: it wraps instead
    width: Window.width > 0 ? Math.min(boxWidth, Window.width - 2 * windowMargin) : boxWidth
    height: box.height + tip.height
    x: xcenter - width / 2 + shift
    y: isAbove ? ytip - height : ytip
    opacity: 0
    visible: opacity > 0
    state: "HIDDEN"

    states: [
        State { name: "HIDDEN"; PropertyChanges { target: toolTip; opacity: 0 } },
        State { name: "ACTIVATED"; PropertyChanges { target: toolTip; opacity: 1 } }
    ]
    transitions: [
        Transition { to: "ACTIVATED"; NumberAnimation { property: "opacity"; duration: 100 } },
        Transition { to: "HIDDEN"; NumberAnimation { property: "opacity"; duration: 500 } }
    ]
    onStateChanged: {
        if (state !== "ACTIVATED") return
        placeInWindow()
        holdTimer.restart()
    }

    Timer {
        id: holdTimer
        // the hold starts when the fade-in has ended
        interval: 100 + toolTip.timeout
        onTriggered: toolTip.state = "HIDDEN"
    }

    TextMetrics { id: titleMetrics; font: titleText.font; text: toolTip.title }
    TextMetrics { id: messageMetrics; font: messageText.font; text: toolTip.message }

    Image {
        id: tip
        source: toolTip.isAbove ? "qrc:/assets/tooltip_tip.png" : "qrc:/assets/tooltip_tip_up.png"
        // under xcenter, within the straight part of the box's edge
        x: Math.max(box.radius, Math.min(toolTip.width - box.radius - width, (toolTip.width - width) / 2 - toolTip.shift))
        y: toolTip.isAbove ? box.height : 0
    }

    Rectangle {
        id: box
        y: toolTip.isAbove ? 0 : tip.height
        width: toolTip.width
        height: column.height + props.u20
        radius: 9
        color: "#1C1F27"

        Column {
            id: column
            x: props.u20
            y: props.u10
            width: parent.width - props.u40
            Text {
                id: titleText
                objectName: "title"
                width: parent.width
                text: toolTip.title
                visible: text !== ""
                color: "white"
                wrapMode: Text.Wrap
                font.family: robotoRegular.name
                font.pixelSize: props.FT_14
            }
            Text {
                id: messageText
                objectName: "message"
                width: parent.width
                text: toolTip.message
                visible: text !== ""
                color: "#A0A0A0"
                wrapMode: Text.Wrap
                font.family: robotoRegular.name
                font.pixelSize: props.FT_14
            }
        }
    }
}
