import QtQuick 2.5

// Asks what becomes of this window's edits of a job or set whose file another window changed or
// removed since it was read here: KEEP MINE saves over it (superItem.onKeepMine()), RELOAD drops
// the edits and reads the file again (superItem.onReload()), CANCEL leaves the edits unsaved.
AlertBase {
    id: alert
    wrapButtonLabels: true
    buttons: [{ name: "cancel", label: qsTr("CANCEL"), kind: "cancel" },
              { name: "reload", label: qsTr("RELOAD"), kind: "confirm" },
              { name: "keepMine", label: qsTr("KEEP MINE"), kind: "confirm" }]
    onButtonClicked: {
        alert.visible = false
        if (!superItem) return
        if (name === "keepMine") superItem.onKeepMine()
        else if (name === "reload") superItem.onReload()
    }
}
