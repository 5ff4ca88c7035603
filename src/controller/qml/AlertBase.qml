import QtQuick 2.5

// The common base of the in-window dialogs: a dark layer over the window that takes every click,
// and a card with the picture, the title, the message or a name field and a bar of buttons.
// A dialog lists its buttons in `buttons` ({name, label, icon, iconLeft, kind}: kind "cancel",
// "confirm" or "destructive") and hears of a click on a section through buttonClicked(name).
Item {
    id: alertBase

    property string titleText: ""
    property string messageText: ""
    property var helpItem: null
    property var superItem: null
    property real dialogWidth: props.u460
    property real dialogHeight: props.u425
    property real dialogLeft: (width - dialogWidth) / 2
    property real dialogTop: (height - dialogHeight) / 2
    // the room of the message; a dialog whose card grows with its message may give it more
    property real messageHeight: props.u355 - props.u140 - props.u75
    property var buttons: []
    property bool wrapButtonLabels: false
    property bool hasNameField: false
    property string nameText: qsTr("Enter")
    readonly property alias enteredName: enterNameField.text
    // where the message's text ends on the card (its lines may be one or several)
    readonly property real messageBottom: messageArea.y + messageLabel.y
                                          + Math.min(messageLabel.height, messageLabel.contentHeight)
    default property alias cardContent: card.data

    signal buttonClicked(string name)

    // the whole name selected, so that typing replaces it
    function selectName() { enterNameField.selectAll() }

    width: mainRect.width
    height: mainRect.usableHeight
    visible: false

    onNameTextChanged: enterNameField.text = nameText
    // a dialog that asks for a name takes the keyboard at once
    onVisibleChanged: if (visible && hasNameField) enterNameField.forceActiveFocus()
    Component.onCompleted: enterNameField.text = nameText

    Rectangle {
        anchors.fill: parent
        color: "#222222"
        opacity: 0.85
    }
    // nothing under the layer can be reached while the dialog is open
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    Rectangle {
        id: card
        objectName: "card"
        x: alertBase.dialogLeft
        y: alertBase.dialogTop
        width: alertBase.dialogWidth
        height: alertBase.dialogHeight
        color: "white"
        clip: true

        Image {
            objectName: "picture"
            width: parent.width
            height: props.u140
            source: "qrc:/assets/cute.png"
            fillMode: Image.PreserveAspectCrop
        }

        Rectangle {
            id: messageArea
            y: props.u140
            width: parent.width
            // down to the buttons, however tall a dialog makes its card
            height: buttonBar.y - y
            color: "white"

            TextMetrics {
                id: titleMetrics
                font: titleLabel.font
                text: alertBase.titleText
            }
            Text {
                id: titleLabel
                objectName: "title"
                readonly property bool fits: titleMetrics.advanceWidth <= card.width - props.u60
                x: fits ? (card.width - titleMetrics.advanceWidth) / 2 : props.u30
                y: props.u30
                width: fits ? titleMetrics.advanceWidth + 1 : card.width - props.u60
                height: fits ? implicitHeight : props.u40
                text: alertBase.titleText
                color: "#1C1F27"
                wrapMode: fits ? Text.NoWrap : Text.Wrap
                elide: Text.ElideRight
                font.family: robotoBold.name
                font.bold: true
                font.pixelSize: props.FT_18
                font.letterSpacing: 2
            }
            Image {
                objectName: "helpIcon"
                visible: alertBase.helpItem !== null
                source: "qrc:/assets/icon-info.png"
                x: Math.min(titleLabel.x + titleLabel.width + props.u10, card.width - width - props.u5)
                y: titleLabel.y + (Math.min(titleLabel.height, titleLabel.implicitHeight) - height) / 2
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: if (alertBase.helpItem) alertBase.helpItem.helpClicked()
                }
            }
            Text {
                id: messageLabel
                objectName: "message"
                x: props.u50
                y: props.u75
                width: card.width - props.u100
                height: alertBase.messageHeight
                text: alertBase.messageText
                visible: !alertBase.hasNameField
                color: "#A8A8A8"
                wrapMode: Text.Wrap
                // a long message (a file's full path) is set smaller rather than cut
                fontSizeMode: Text.Fit
                minimumPixelSize: props.FT_14
                elide: Text.ElideRight
                font.family: robotoBold.name
                font.bold: true
                font.pixelSize: props.FT_18
            }
        }

        TextInput {
            id: enterNameField
            objectName: "enterNameField"
            visible: alertBase.hasNameField
            // a closed dialog's field takes no keys
            enabled: visible
            x: props.u30
            y: props.u250
            width: card.width - props.u60
            color: "#A8A8A8"
            font.family: robotoBold.name
            font.bold: true
            font.pixelSize: props.FT_18
            selectByMouse: true
            cursorVisible: visible && activeFocus
            clip: true
        }
        Rectangle {
            objectName: "nameUnderline"
            visible: alertBase.hasNameField
            x: enterNameField.x
            y: enterNameField.y + props.u25
            width: enterNameField.width
            height: 1
            color: "#A8A8A8"
        }

        Row {
            id: buttonBar
            objectName: "buttonBar"
            // at the card's bottom (u355 on a card of the usual height)
            y: alertBase.dialogHeight - props.u70
            width: card.width
            height: props.u70

            Repeater {
                model: alertBase.buttons
                Rectangle {
                    id: section
                    objectName: "button_" + modelData.name
                    readonly property bool confirm: modelData.kind === "confirm"
                    width: buttonBar.width / Math.max(1, alertBase.buttons.length)
                    height: buttonBar.height
                    color: modelData.kind === "confirm" ? "#7CBF6F"
                        : modelData.kind === "destructive" ? "#E83613" : "#3B404C"

                    function onClicked() { alertBase.buttonClicked(modelData.name) }

                    // a line between two confirm sections
                    Rectangle {
                        visible: index > 0 && section.confirm
                            && alertBase.buttons[index - 1].kind === "confirm"
                        width: 1
                        height: parent.height
                        color: "#5C9F4F"
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: section.onClicked()
                    }
                    Item {
                        id: buttonPlace
                        x: props.u5
                        width: parent.width - props.u10
                        height: parent.height
                        BasicButtonFixedWidth {
                            id: sectionButton
                            objectName: "sectionButton"
                            parentItem: section
                            x: (buttonPlace.width - contentWidth) / 2
                            anchors.verticalCenter: parent.verticalCenter
                            height: alertBase.wrapButtonLabels ? buttonPlace.height : props.u35
                            label: modelData.label
                            icon: modelData.icon !== undefined ? modelData.icon : ""
                            iconLeft: modelData.iconLeft === true
                            nobackground: true
                            wrapModus: alertBase.wrapButtonLabels ? Text.WordWrap : Text.NoWrap
                        }
                    }
                }
            }
        }
    }
}
