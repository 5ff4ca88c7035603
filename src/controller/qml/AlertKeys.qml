import QtQuick 2.5

// The program's messages for the user on a host page: one dialog each for the warning, critical
// and information keys of "currentJob", shown while its title key holds a text. OK empties the
// title key (the message stays) and tells the host: superItem.warningClosed(), criticalClosed()
// or informationClosed().
Item {
    id: keys

    property var superItem: null

    function keyText(key) {
        var value = currentJob[key]
        return value === undefined || value === null ? "" : String(value)
    }

    function close(kind) {
        currentJob["alert" + kind + "Title"] = ""
        var callback = kind.charAt(0).toLowerCase() + kind.slice(1) + "Closed"
        if (superItem && typeof superItem[callback] === "function") superItem[callback]()
    }

    anchors.fill: parent
    z: 100

    Repeater {
        model: [{ kind: "Warning", success: false }, { kind: "Critical", success: false },
                { kind: "Information", success: true }]
        AlertJobCompleted {
            id: dialog
            objectName: "alert" + modelData.kind
            superItem: dialog
            showSuccess: modelData.success
            titleText: keys.keyText("alert" + modelData.kind + "Title")
            messageText: keys.keyText("alert" + modelData.kind + "Message")
            visible: titleText !== ""

            function onClicked() { keys.close(modelData.kind) }
        }
    }
}
