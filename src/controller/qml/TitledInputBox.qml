import QtQuick 2.9
import QtQml 2.14

// A text field with its title above it; every edit and Return go to superItem.valueChanged(text).
Column {
    id: box

    property var superItem: null
    property string title: ""
    property string currentText: ""

    spacing: props.u10

    function report() {
        if (superItem && typeof superItem.valueChanged === "function") superItem.valueChanged(input.text)
    }

    LabelDesc {
        objectName: "title"
        width: props.u300
        text: box.title
    }
    Rectangle {
        width: props.u300
        height: props.u55
        radius: props.u10
        color: "white"

        TextInput {
            id: input
            objectName: "input"
            x: props.u15
            width: parent.width - props.u30
            anchors.verticalCenter: parent.verticalCenter
            color: "#A8A8A8"
            font.family: robotoBold.name
            font.bold: true
            font.pixelSize: props.FT_18
            selectByMouse: true
            clip: true
            // hidden (another view of the page) it takes no keys
            enabled: visible
            onTextEdited: box.report()
            onAccepted: box.report()
        }
        // While the field is edited a value that comes anew leaves the typing and the cursor as
        // they are (each edit is reported whole); once left it shows the value.
        Binding {
            target: input
            property: "text"
            value: box.currentText
            when: !input.activeFocus
            restoreMode: Binding.RestoreNone
        }
    }
}
