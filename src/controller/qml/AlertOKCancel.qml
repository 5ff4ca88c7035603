import QtQuick 2.5

// A question with a cancel and a confirm answer, reported to superItem.onCancel() and onOK().
// An answer that replaces a user's file (OVERWRITE) is of the kind "replace": no key presses it.
AlertBase {
    id: alert
    property string cancelText: qsTr("CANCEL")
    property string okText: qsTr("OK")
    property string okKind: "confirm"

    titleText: qsTr("TITLE")
    messageText: qsTr("MESSAGE")
    buttons: [{ name: "cancel", label: cancelText, kind: "cancel" },
              { name: "ok", label: okText, kind: okKind }]
    onButtonClicked: {
        alert.visible = false
        if (name === "cancel") {
            console.log("OK cancelled")
            if (superItem) superItem.onCancel()
        } else if (superItem) {
            superItem.onOK()
        }
    }
}
