import QtQuick 2.5
import VxNumbers 1.0

// The read-out of the patch under the cursor in the quality stage: reference and profile
// colours, their L a b C H values with the differences, the delta E row and the signal dots.
// A dot compares the value as displayed (one decimal) with its limit; a value equal to its
// limit passes.
Item {
    id: root
    objectName: "qaPatchInfo"

    // The chart item keeps the read-out's keys until the mouse moves again: the read-out is shown
    // only while its page is the quality stage.
    property bool active: true
    visible: active && value("visible", false) === true
    width: props.u350
    height: props.u140
    x: value("x", 0) - width / 2
    // Above the patch in the lower half of the chart item, else below it.
    property bool above: parent !== null && value("y", 0) > parent.height / 2
    y: above ? value("y", 0) - height - 10 : value("y", 0) + 10

    // A key of "qaPatchInfo", or the fallback when the controller has not written it yet.
    function value(key, fallback) {
        var v = qaPatchInfo[key]
        return v === undefined ? fallback : v
    }
    // the figure as shown, in the interface language ("2,8" in German)
    function shown(key) { return Numbers.value(String(value(key, ""))) }
    function limit(key) {
        var fallbacks = { limLG: 2, limCG: 2, limEG: 2.828, limE1: 5, limE2: 10 }
        return Number(value(key, fallbacks[key]))
    }
    function within(key, limitKey) { return Math.abs(shown(key)) <= limit(limitKey) }

    readonly property bool isGrey: value("isGrey", false) === true
    readonly property color lightnessDot: within("delL", "limLG") ? "light green" : "red"
    readonly property color chromaDot: within("delC", "limCG") ? "light green" : "red"
    readonly property color deltaEDot: {
        if (isGrey)
            return within("delL", "limLG") && within("delC", "limCG") && within("delE", "limEG") ? "light green" : "red"
        var e = shown("delE")
        if (e <= limit("limE1"))
            return "light green"
        return e <= limit("limE2") ? "yellow" : "red"
    }

    // the tip pointing at the patch
    Rectangle {
        width: 14
        height: 14
        rotation: 45
        color: "#F0F0F0"
        x: root.width / 2 - width / 2
        y: root.above ? root.height - height / 2 : -height / 2
    }
    Rectangle {
        x: -2
        y: -2
        width: parent.width + 4
        height: parent.height + 4
        radius: 18
        color: "#404040"
        opacity: 0.2
    }
    Rectangle {
        id: body
        anchors.fill: parent
        radius: 16
        color: "#F0F0F0"

        Rectangle {
            objectName: "refSwatch"
            x: props.u20
            y: parent.height / 2 - height - 2
            width: props.u40
            height: props.u40
            radius: 5
            color: root.value("refColor", "white")
        }
        Rectangle {
            objectName: "profSwatch"
            x: props.u20
            y: parent.height / 2 + 2
            width: props.u40
            height: props.u40
            radius: 5
            color: root.value("profColor", "white")
        }

        Column {
            id: rows
            x: props.u80
            y: props.u10
            width: parent.width - x - props.u20
            height: parent.height - 2 * props.u10
            readonly property real rowHeight: height / 7

            Repeater {
                // label, reference key, difference key, profile key, dot
                model: [
                    ["", "", "", "", ""],
                    [" L:", "refL", "delL", "profL", "L"],
                    [" a:", "refA", "delA", "profA", ""],
                    [" b:", "refB", "delB", "profB", ""],
                    [" C:", "refC", "delC", "profC", "C"],
                    [" H:", "refH", "delH", "profH", ""],
                    ["\u0394E:", "avgDE", "delE", "maxDE", "E"]
                ]
                delegate: Rectangle {
                    width: rows.width
                    height: rows.rowHeight
                    color: index % 2 === 1 ? "white" : "transparent"
                    readonly property var row: modelData

                    Text {
                        text: index === 0 ? qsTr("Reference") : row[0]
                        anchors.verticalCenter: parent.verticalCenter
                        font.family: robotoBold.name
                        font.pixelSize: props.FT_12
                    }
                    Text {
                        visible: index > 0
                        x: props.u30
                        width: props.u40
                        horizontalAlignment: Text.AlignRight
                        anchors.verticalCenter: parent.verticalCenter
                        text: index > 0 ? root.value(row[1], "") : ""
                        color: "#606060"
                        font.family: robotoRegular.name
                        font.pixelSize: props.FT_12
                    }
                    Text {
                        x: index === 0 ? parent.width * 7 / 16 : parent.width / 2 - width
                        width: index === 0 ? implicitWidth : props.u40
                        horizontalAlignment: index === 0 ? Text.AlignLeft : Text.AlignRight
                        anchors.verticalCenter: parent.verticalCenter
                        text: index === 0 ? "\u0394" : root.value(row[2], "")
                        color: index === 0 ? "black" : "#606060"
                        font.family: index === 0 ? robotoBold.name : robotoRegular.name
                        font.pixelSize: props.FT_12
                    }
                    Rectangle {
                        objectName: "dot" + row[4]
                        visible: row[4] === "E" || (root.isGrey && (row[4] === "L" || row[4] === "C"))
                        x: parent.width / 2 + 4
                        anchors.verticalCenter: parent.verticalCenter
                        width: 6
                        height: 6
                        radius: 3
                        color: row[4] === "L" ? root.lightnessDot : (row[4] === "C" ? root.chromaDot : root.deltaEDot)
                    }
                    Text {
                        x: parent.width * 3 / 4
                        width: index === 0 ? implicitWidth : props.u40
                        horizontalAlignment: index === 0 ? Text.AlignLeft : Text.AlignRight
                        anchors.verticalCenter: parent.verticalCenter
                        text: index === 0 ? qsTr("Profile") : root.value(row[3], "")
                        color: index === 0 ? "black" : "#606060"
                        font.family: index === 0 ? robotoBold.name : robotoRegular.name
                        font.pixelSize: props.FT_12
                    }
                }
            }
        }
    }
}
