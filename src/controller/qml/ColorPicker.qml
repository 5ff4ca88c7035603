import QtQuick 2.5
import QtGraphicalEffects 1.0
import CppZoomedArea 1.0

// The colour picker of the chart page: a disc with the loupe centred on the picker position,
// the centre pixel framed, and a panel with its colour and its three values. A click on it
// switches the picker.
Item {
    id: root
    objectName: "colorPicker"

    visible: qaColorPicker.visible === true
    width: loupe.sampleWidth
    height: loupe.sampleHeight
    x: (qaColorPicker.x === undefined ? 0 : qaColorPicker.x) - width / 2
    y: (qaColorPicker.y === undefined ? 0 : qaColorPicker.y) - height / 2

    Item {
        id: disc
        anchors.fill: parent
        layer.enabled: true
        layer.effect: DropShadow {
            horizontalOffset: 5
            verticalOffset: 5
            radius: 8
            samples: 16
            color: "#aa000000"
        }

        Rectangle {
            id: background
            anchors.fill: parent
            radius: width / 2
            color: "#1C1F27"
        }
        CppZoomedArea {
            id: loupe
            objectName: "loupe"
            width: sampleWidth
            height: sampleHeight
            visible: false
        }
        OpacityMask {
            anchors.fill: parent
            source: loupe
            maskSource: background
        }
        Rectangle {
            objectName: "centreFrame"
            x: loupe.centerPixelx - 2
            y: loupe.centerPixely - 2
            width: loupe.pixelSize + 4
            height: loupe.pixelSize + 4
            color: "transparent"
            border.color: "white"
            border.width: 2
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.color: "white"
            border.width: 3
        }
    }

    // the panel right of the centre pixel, wide enough for its values in every language (a
    // decimal comma, "100,0%")
    Rectangle {
        id: panel
        objectName: "pickerPanel"
        x: loupe.centerPixelx + loupe.pixelSize + 12
        y: loupe.centerPixely + loupe.pixelSize / 2 - height / 2
        width: Math.max(root.width - props.u10 - x, values.x + values.width + props.u10)
        height: root.height / 4
        radius: 10
        color: "white"

        Rectangle {
            width: 10
            height: 10
            rotation: 45
            color: "white"
            x: -width / 2
            anchors.verticalCenter: parent.verticalCenter
        }
        Rectangle {
            objectName: "swatch"
            x: 6
            anchors.verticalCenter: parent.verticalCenter
            width: parent.height - 12
            height: width
            radius: 6
            color: loupe.pixelColor === "" ? "transparent" : loupe.pixelColor
        }
        Column {
            id: values
            x: parent.height
            anchors.verticalCenter: parent.verticalCenter
            Repeater {
                model: [loupe.pixelRed, loupe.pixelGreen, loupe.pixelBlue]
                Text {
                    objectName: "pickerValue" + index
                    text: modelData
                    color: "black"
                    font.family: robotoRegular.name
                    font.pixelSize: props.FT_14
                }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: vexaQt.toggleColorPicker(true)
    }
}
