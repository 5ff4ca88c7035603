import QtQuick 2.5

// Confirms deleting a set of expert settings; DELETE calls superItem.deleteSet().
AlertBase {
    id: alert
    titleText: qsTr("DELETE SET")
    messageText: qsTr("If you delete this Set all settings and information will be lost. Are you sure ?")
    buttons: [{ name: "cancel", label: qsTr("CANCEL"), kind: "cancel" },
              { name: "delete", label: qsTr("DELETE"), kind: "destructive" }]
    onButtonClicked: {
        if (name === "delete" && superItem) superItem.deleteSet()
        alert.visible = false
    }
}
