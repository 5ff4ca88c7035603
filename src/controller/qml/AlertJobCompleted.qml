import QtQuick 2.5

// The result of a run or a message of the program: title and message bound by the host, a success,
// warning or failure mark, and OK reported to superItem.onClicked(). A message that offers a second
// answer names it in actionText: its button, left of OK and pressed by the mouse only, is reported
// to superItem.onAction(). The host decides when it closes.
AlertBase {
    id: alert
    property bool showSuccess: true
    // a warning: what was asked for is done, with something the user should know (a file saved
    // while the disk reported an error); its mark is neither success nor failure
    property bool showWarning: false

    property string actionText: ""

    buttons: actionText !== "" ? [{ name: "action", label: actionText, kind: "plain" }, { name: "ok", label: qsTr("OK"), kind: "confirm" }]
                               : [{ name: "ok", label: qsTr("OK"), kind: "confirm" }]
    // Every word of a result is read: the profile's file and folder, what was clipped. The card
    // grows with its message as far as the window shows it, and the message scrolls beyond: the
    // layer reaches below the window by the tool bar's height, and the card stands in its middle.
    wholeMessage: true
    messageHeight: Math.max(usualMessageHeight, mainRect.contentItem.height - mainToolBar.height - props.u420)
    onButtonClicked: {
        if (!superItem) return
        if (name === "action") superItem.onAction()
        else superItem.onClicked()
    }

    // below the message, however many lines it has: the card grows by what the mark needs
    // beyond the room a short message leaves above the buttons
    dialogHeight: props.u425 + Math.max(0, alert.messageBottom + mark.height + props.u20 - props.u355)

    Image {
        id: mark
        objectName: "mark"
        source: alert.showWarning ? "qrc:/assets/icon-warning2x.png"
              : alert.showSuccess ? "qrc:/assets/icon-selected2x.png" : "qrc:/assets/icon-deselect2x.png"
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(parent.height / 2 + props.u50, alert.messageBottom + props.u10)
    }
}
