import QtQuick 2.5

// Asks for a name; SAVE hands the typed name to superItem.duplicateJob(name).
AlertBase {
    id: alert
    titleText: qsTr("TYPE NEW JOBNAME")
    hasNameField: true
    buttons: [{ name: "cancel", label: qsTr("CANCEL"), kind: "cancel" },
              { name: "save", label: qsTr("SAVE"), icon: "qrc:/assets/icon-save-white.png", kind: "confirm" }]
    onButtonClicked: {
        if (name === "save" && superItem) superItem.duplicateJob(enteredName)
        alert.visible = false
    }
}
