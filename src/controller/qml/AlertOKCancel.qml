import QtQuick 2.5

// A question with a cancel and a confirm answer, reported to superItem.onCancel() and onOK().
AlertBase {
    id: alert
    property string cancelText: qsTr("CANCEL")
    property string okText: qsTr("OK")

    titleText: qsTr("TITLE")
    messageText: qsTr("MESSAGE")
    buttons: [{ name: "cancel", label: cancelText, kind: "cancel" },
              { name: "ok", label: okText, kind: "confirm" }]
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
