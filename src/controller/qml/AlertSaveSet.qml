import QtQuick 2.5

// Asks for a name; SAVE hands the typed name to superItem.saveSet(name).
AlertBase {
    id: alert
    titleText: qsTr("TYPE SET NAME TO SAVE")
    hasNameField: true
    buttons: [{ name: "cancel", label: qsTr("CANCEL"), kind: "cancel" },
              { name: "save", label: qsTr("SAVE"), icon: "qrc:/assets/icon-save-white.png", kind: "confirm" }]
    onButtonClicked: {
        if (name === "save" && superItem) superItem.saveSet(enteredName)
        alert.visible = false
    }
}
