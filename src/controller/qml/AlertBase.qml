import QtQuick 2.5
import QtQuick.Window 2.7
import VxKeys 1.0

// The common base of the in-window dialogs: a dark layer over the window that takes every click,
// and a card with the picture, the title, the message or a name field and a bar of buttons.
// A dialog lists its buttons in `buttons` ({name, label, icon, iconLeft, kind}: kind "cancel",
// "confirm", "replace", "destructive" or "plain", a further answer no key presses) and hears of a
// click on a section through buttonClicked(name).
// The keys answer it as they answer Qt's own dialogs: Return and Enter press the confirming
// button, Escape the cancelling one (see enterButton and escapeButton). A button that replaces a
// user's file (kind "replace": OVERWRITE) is pressed by the mouse only, as a destructive one.
Item {
    id: alertBase

    property string titleText: ""
    property string messageText: ""
    property var helpItem: null
    property var superItem: null
    // a long message gets a wider card where the window has the room (a path a line)
    property real dialogWidth: longMessage ? Math.min(width - props.u100, props.u460 * 2) : props.u460
    property real dialogHeight: props.u425
    property real dialogLeft: (width - dialogWidth) / 2
    property real dialogTop: (height - dialogHeight) / 2
    // the room of the message; a dialog whose card grows with its message may give it more
    readonly property real usualMessageHeight: props.u355 - props.u140 - props.u75
    property real messageHeight: usualMessageHeight
    // The message is shown whole, wrapped, never cut: it takes as much of messageHeight as it
    // needs and scrolls beyond (a result naming the profile's file and folder, a list of files,
    // each a full path that the user must be able to read). One longer than the usual card holds
    // is set smaller on a wider card. Otherwise a long message is set smaller to fit, then cut.
    property bool wholeMessage: false
    readonly property bool longMessage: wholeMessage && usualMessage.implicitHeight > usualMessageHeight
    property var buttons: []
    property bool wrapButtonLabels: false
    property bool hasNameField: false
    property string nameText: qsTr("Enter")
    // The name typed, without spaces at its ends: "Trail  " and " Trail" would be files of their own
    // that the lists show as "Trail" (a name of spaces only becomes none, which a save refuses).
    readonly property string enteredName: enterNameField.text.trim()
    // where the message's text ends on the card (its lines may be one or several)
    readonly property real messageBottom: messageArea.y + messageView.y
                                          + Math.min(messageView.height, messageLabel.height, messageLabel.contentHeight)
    default property alias cardContent: card.data

    signal buttonClicked(string name)

    // The button Return and Enter press: the one confirming button. A destructive one (DELETE) or
    // one that replaces a file (OVERWRITE) is never pressed by a key, nor one of several
    // confirming buttons: that choice is the user's, as Qt's own dialogs leave it.
    readonly property string enterButton: onlyButton("confirm")
    // The button Escape presses: the cancelling one; where there is none, OK of a dialog that has
    // only OK, which only says it was read (as Escape closes Qt's message boxes with only OK).
    readonly property string escapeButton: onlyButton("cancel") !== "" ? onlyButton("cancel")
        : buttons.length === 1 && buttons[0].kind === "confirm" ? buttons[0].name : ""
    // the item that had the keys before the dialog took them, given them back when it closes
    property var keysBefore: null
    // The keys' mark of the moment the dialog was shown: a key down before then (held across the
    // dialog before, or pressed while the program was busy) answers nothing here, whichever way
    // its repeats come.
    property double keysShown: -1

    // The name of the dialog's one button of the kind, or "" where it has none or several.
    function onlyButton(kind) {
        var name = ""
        for (var i = 0; i < buttons.length; ++i) {
            if (buttons[i].kind !== kind) continue
            if (name !== "") return ""
            name = buttons[i].name
        }
        return name
    }
    // Return, Enter and Escape are the dialog's while it is open, pressing a button or nothing:
    // they never reach the page below. Only a key that went down while the dialog was on screen
    // presses, once: a key held down presses nothing again, nor in the next dialog. The other keys
    // a dialog does not type (one without a name field: all) end here too, where the page under
    // it would take them (Ctrl with "+" zooms the chart).
    function answerKey(event, all) {
        var name
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) name = enterButton
        else if (event.key === Qt.Key_Escape) name = escapeButton
        else {
            if (all && visible) event.accepted = true
            return
        }
        event.accepted = true
        if (name !== "" && visible && !event.isAutoRepeat
                && KeysDown.isNewPressAfter(event.key, event.nativeScanCode, keysShown))
            buttonClicked(name)
    }
    function holdsKeys(item) { return item === alertBase || item === enterNameField }
    // The dialog the item lies in, or null.
    function dialogOf(item) {
        for (var i = item; i; i = i.parent)
            if (i.keysShown !== undefined && typeof i.answerKey === "function") return i
        return null
    }
    // The item the keys go back to from the one that has them: from another dialog, where that
    // one gives them back.
    function keysReturnTo(item) {
        var dialog = dialogOf(item)
        return dialog ? dialog.keysBefore : item
    }
    function takeKeys() {
        var before = Window.activeFocusItem
        if (before && !holdsKeys(before)) keysBefore = keysReturnTo(before)
        if (hasNameField) enterNameField.forceActiveFocus()
        else alertBase.forceActiveFocus()
    }
    // The keys go back where they were, unless another dialog shown has them meanwhile (the name
    // field, hidden with the dialog, has left them to the page's focus scope).
    function giveKeysBack() {
        var now = Window.activeFocusItem
        var other = dialogOf(now)
        if ((other === null || other === alertBase || !other.visible) && keysBefore && keysBefore.visible)
            keysBefore.forceActiveFocus()
        keysBefore = null
    }
    // A shown dialog keeps the keyboard while it lies over the others shown: what a page does
    // meanwhile (its name field taking the keys as the page shows, the grid page's under the
    // warning of its shot) waits until the dialog closes, and the keys go there then.
    function keepKeys() {
        if (!visible || KeysDown.keysHolder !== alertBase) return
        // none: the window is not the active one, and gives the keys back where they were
        var now = Window.activeFocusItem
        if (now === null || holdsKeys(now)) return
        if (now.visible) keysBefore = keysReturnTo(now)
        if (hasNameField) enterNameField.forceActiveFocus()
        else alertBase.forceActiveFocus()
    }
    Connections {
        target: alertBase.Window.window
        function onActiveFocusItemChanged() { alertBase.keepKeys() }
    }
    Connections {
        target: KeysDown
        function onKeysHolderChanged() { alertBase.keepKeys() }
    }

    // the whole name selected, so that typing replaces it
    function selectName() { enterNameField.selectAll() }

    width: mainRect.width
    height: mainRect.usableHeight
    visible: false

    onNameTextChanged: enterNameField.text = nameText
    // a dialog takes the keyboard at once: a name is typed into it, and the keys answer it
    onVisibleChanged: {
        if (visible) {
            keysShown = KeysDown.mark(alertBase)
            takeKeys()
            // the name given selected, so that typing replaces it
            if (hasNameField) enterNameField.selectAll()
            KeysDown.dialogShown(alertBase)
        } else {
            KeysDown.dialogHidden(alertBase)
            giveKeysBack()
        }
    }
    Component.onDestruction: KeysDown.dialogHidden(alertBase)
    Keys.onPressed: answerKey(event, true)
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

        // The picture whole at its own proportions, on its own dark ground as wide as the card: a
        // wider card (a long message) would scale it up and cut the owl's ears and chin.
        Rectangle {
            width: parent.width
            height: props.u140
            color: "#1C1F27"
            Image {
                objectName: "picture"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, props.u460)
                height: parent.height
                source: "qrc:/assets/cute.png"
                fillMode: Image.PreserveAspectCrop
            }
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
            Flickable {
                id: messageView
                objectName: "messageView"
                x: props.u50
                y: props.u75
                width: card.width - props.u100
                height: alertBase.wholeMessage ? Math.min(messageLabel.height, alertBase.messageHeight)
                                               : alertBase.messageHeight
                visible: !alertBase.hasNameField
                contentWidth: width
                contentHeight: messageLabel.height
                interactive: alertBase.wholeMessage && contentHeight > height
                boundsBehavior: Flickable.StopAtBounds
                clip: alertBase.wholeMessage

                Text {
                    id: messageLabel
                    objectName: "message"
                    width: messageView.width
                    height: alertBase.wholeMessage ? implicitHeight : alertBase.messageHeight
                    text: alertBase.messageText
                    color: "#A8A8A8"
                    // a path without blanks breaks where the line ends
                    wrapMode: Text.Wrap
                    // a long message (a file's full path) is set smaller rather than cut
                    fontSizeMode: alertBase.wholeMessage ? Text.FixedSize : Text.Fit
                    minimumPixelSize: props.FT_14
                    elide: alertBase.wholeMessage ? Text.ElideNone : Text.ElideRight
                    font.family: robotoBold.name
                    font.bold: true
                    font.pixelSize: alertBase.longMessage ? props.FT_14 : props.FT_18
                }
            }
            // the message as the usual card would show it, for its height there
            Text {
                id: usualMessage
                visible: false
                width: props.u460 - props.u100
                text: alertBase.wholeMessage ? alertBase.messageText : ""
                wrapMode: Text.Wrap
                font.family: robotoBold.name
                font.bold: true
                font.pixelSize: props.FT_18
            }
            ScrollBar {
                objectName: "messageScrollBar"
                flickable: messageView
                // in the card's margin, beside the text
                x: messageView.x + messageView.width + props.u10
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
            // before the field's own handling, which would let Return pass to the page
            Keys.onPressed: alertBase.answerKey(event, false)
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
                    color: modelData.kind === "confirm" || modelData.kind === "replace" ? "#7CBF6F"
                        : modelData.kind === "destructive" ? "#E83613" : "#3B404C"

                    // a click begun before the dialog was shown (the second of a double click on
                    // the OK of the one before) answers nothing
                    function onClicked() {
                        if (KeysDown.isNewClickAfter(alertBase.keysShown)) alertBase.buttonClicked(modelData.name)
                    }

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
