import QtQuick 2.5

// A message with one OK button that closes it.
AlertBase {
    id: alert
    titleText: qsTr("MESSAGE")
    buttons: [{ name: "ok", label: qsTr("OK"), kind: "confirm" }]
    onButtonClicked: alert.visible = false
}
