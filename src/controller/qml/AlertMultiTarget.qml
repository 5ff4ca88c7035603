import QtQuick 2.5

// Warns that a second target makes a multitargeting job; CONTINUE asks the host
// (superItem.continueClicked()), which closes the dialog.
AlertBase {
    id: alert
    titleText: qsTr("ATTENTION")
    messageText: qsTr("If you select more than one Target your current Job will be a Multitargeting Job")
    buttons: [{ name: "cancel", label: qsTr("CANCEL"), kind: "cancel" },
              { name: "continue", label: qsTr("CONTINUE"), icon: "qrc:/assets/next_arrow.png", kind: "confirm" }]
    onButtonClicked: {
        if (name === "cancel") alert.visible = false
        else if (superItem) superItem.continueClicked()
    }
}
