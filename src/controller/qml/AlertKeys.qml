import QtQuick 2.5

// The program's messages for the user on a host page: one dialog each for the warning, critical
// and information keys of "currentJob", shown while its title key holds a text. OK empties the
// title key (the message stays) and tells the host: superItem.warningClosed(), criticalClosed()
// or informationClosed(); then the controller, which shows the next alert of the kind waiting
// (on the page the host went to). Where the kind's key "alert" kind "Action" names a second
// answer, its button tells the controller (alertAction) and then closes the dialog as OK does. A warning shows the warning mark; an information whose key
// "alertInformationSuccess" is false, the warning mark where "alertInformationWarning" is true (a
// profile of use, though not all is as asked), else the failure mark (a profile of no use).
Item {
    id: keys

    property var superItem: null
    // the kinds of keys shown here, each with or without the success mark
    property var kinds: [{ kind: "Warning", success: false }, { kind: "Critical", success: false },
                         { kind: "Information", success: true }]

    function keyText(key) {
        var value = currentJob[key]
        return value === undefined || value === null ? "" : String(value)
    }

    function close(kind) {
        currentJob["alert" + kind + "Title"] = ""
        var callback = kind.charAt(0).toLowerCase() + kind.slice(1) + "Closed"
        if (superItem && typeof superItem[callback] === "function") superItem[callback]()
        vexaQt.alertClosed(kind)
    }

    anchors.fill: parent
    z: 100

    Repeater {
        model: keys.kinds
        AlertJobCompleted {
            id: dialog
            objectName: "alert" + modelData.kind
            superItem: dialog
            showSuccess: modelData.success && currentJob["alertInformationSuccess"] !== false
            showWarning: modelData.kind === "Warning"
                         || (modelData.kind === "Information" && currentJob["alertInformationWarning"] === true)
            titleText: keys.keyText("alert" + modelData.kind + "Title")
            messageText: keys.keyText("alert" + modelData.kind + "Message")
            actionText: keys.keyText("alert" + modelData.kind + "Action")
            visible: titleText !== ""

            function onClicked() { keys.close(modelData.kind) }
            function onAction() {
                vexaQt.alertAction(modelData.kind)
                keys.close(modelData.kind)
            }
        }
    }
}
