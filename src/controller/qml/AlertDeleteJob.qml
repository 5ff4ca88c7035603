import QtQuick 2.5

// Confirms deleting a job; DELETE calls superItem.deleteJob().
AlertBase {
    id: alert
    titleText: qsTr("DELETE JOB")
    messageText: qsTr("If you delete this Job all settings and information will be lost. Are you sure ?")
    buttons: [{ name: "cancel", label: qsTr("CANCEL"), icon: "qrc:/assets/icon-close.png", kind: "cancel" },
              { name: "delete", label: qsTr("DELETE"), icon: "qrc:/assets/icon-delete.png",
                kind: "destructive" }]
    onButtonClicked: {
        if (name === "delete" && superItem) superItem.deleteJob()
        alert.visible = false
    }
}
