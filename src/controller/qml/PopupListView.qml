import QtQuick 2.5
import "script.js" as Script

// The popup list of a combo box. An entry with a sub-list opens the sub-list popup (childPopup)
// at this popup's right edge; any other entry is the choice: the combo hears of it
// (parentCombo.selectionChanged) and this popup and its parent popup close. Leaving the entries
// closes the popup shortly after, unless its sub-list is open or the pointer is back on them.
Rectangle {
    id: popup

    property ListModel list: ListModel {}
    property var childPopup: null
    property var parentPopup: null
    property var parentCombo: null
    property real itemHeight: props.u55
    property real maximumHeight: props.u300
    // the height the room the list opens in leaves it (its combo sets it when it opens the list)
    property real roomHeight: Infinity
    // the figures the value-list functions give for the list shown
    property int longest: 4
    property int listOffset: 0
    readonly property bool childOpen: childPopup !== null && childPopup.visible
    readonly property alias view: view

    function isSelected() {
        for (var i = 0; i < list.count; ++i)
            if (list.get(i)._selected) return true
        return false
    }
    function isEmpty() { return list.count === 0 }

    // Fills the list from a value list by name, or from a "|"-separated text when one is given;
    // answers the message with the list's title and info texts.
    function fill(listName, dynamicText) {
        var msg = { model: list, list: listName }
        if (dynamicText !== undefined) Script.initDynamicListModel(dynamicText, msg)
        else Script.initStaticListModel(msg)
        longest = msg.longest !== undefined ? msg.longest : 4
        listOffset = msg.listOffset !== undefined ? msg.listOffset : 0
        return msg
    }

    function clearSelection() {
        for (var i = 0; i < list.count; ++i) list.setProperty(i, "_selected", false)
    }
    // A list opened anew (a sub-list filled with another entry's list) starts as not left: a close
    // the pointer's leaving of the list before asked for is over.
    function open() {
        closeTimer.stop()
        clearSelection()
        view.contentY = 0
        visible = true
    }
    function close() {
        closeTimer.stop()
        if (childPopup) childPopup.close()
        if (visible && parentPopup) parentPopup.clearSelection()
        visible = false
    }
    // the mouse is over an entry of this popup or of its sub-list
    function keepOpen() {
        closeTimer.stop()
        if (parentPopup) parentPopup.keepOpen()
    }
    // The mouse has left the entries. A closed list is left alone: its entries are left as it
    // closes, and the close would come after it had been opened again.
    function leave() { if (visible && !childOpen) closeTimer.restart() }
    // Whether the pointer is on an entry of this list or of its open sub-list: entries made anew
    // under a pointer at rest (a sub-list filled again) are left by the ones they replace.
    function pointerOnEntries() {
        var entries = view.contentItem.children
        for (var i = 0; i < entries.length; ++i)
            if (entries[i].hovered === true) return true
        return childOpen && childPopup.pointerOnEntries()
    }

    function itemClicked(index) {
        var wasSelected = list.get(index)._selected
        clearSelection()
        if (wasSelected) {
            if (childPopup) childPopup.close()
            return
        }
        list.setProperty(index, "_selected", true)
        var entry = list.get(index)
        if (entry._children !== "" && childPopup) {
            childPopup.fill(entry._children)
            childPopup.width = childPopup.longest * props.FT_18 + props.u50
            var wantedY = y + 1 + index * itemHeight - view.contentY - childPopup.listOffset * itemHeight
            if (parentCombo && typeof parentCombo.placeSubList === "function")
                parentCombo.placeSubList(x + width, wantedY)
            else {
                childPopup.x = x + width
                childPopup.y = wantedY
            }
            childPopup.open()
            return
        }
        if (childPopup) childPopup.close()
        if (parentCombo) parentCombo.selectionChanged(entry._value, entry._label)
        close()
        if (parentPopup) parentPopup.close()
    }

    visible: false
    color: "white"
    radius: 8
    border.color: "#CCCCCC"
    clip: true
    height: Math.min(itemHeight * list.count + 2, maximumHeight, roomHeight)

    Timer {
        id: closeTimer
        objectName: "closeTimer"
        interval: 600
        onTriggered: if (!popup.pointerOnEntries()) popup.close()
    }

    // The wheel over the list scrolls the list, never the view beneath it: the list stays by its
    // box, whole, also when its own entries cannot scroll further.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: wheel.accepted = true
    }

    ListView {
        id: view
        x: 1
        y: 1
        width: parent.width - 2
        height: parent.height - 2
        model: popup.list
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        delegate: Item {
            id: entry
            objectName: "popupItem_" + _value
            readonly property bool rounded: index === 0 || index === popup.list.count - 1
            readonly property bool hovered: area.containsMouse
            readonly property color fill: _selected ? "#D3D7DC" : area.containsMouse ? "#E3E7EC" : "white"
            width: view.width
            height: popup.itemHeight

            Rectangle {
                anchors.fill: parent
                radius: entry.rounded ? 8 : 0
                color: entry.fill
            }
            // squares the inner corners of a rounded first or last entry
            Rectangle {
                visible: entry.rounded && popup.list.count > 1
                y: index === 0 ? parent.height / 2 : 0
                width: parent.width
                height: parent.height / 2
                color: entry.fill
            }
            Text {
                objectName: "label"
                x: props.u20
                width: parent.width - x - props.u30
                anchors.verticalCenter: parent.verticalCenter
                text: _label
                color: "#66706B"
                elide: Text.ElideRight
                font.family: robotoBold.name
                font.bold: true
                font.pixelSize: props.FT_18
            }
            Image {
                objectName: "more"
                visible: _children !== ""
                anchors.right: parent.right
                anchors.rightMargin: props.u15
                anchors.verticalCenter: parent.verticalCenter
                source: _selected || area.containsMouse ? "qrc:/assets/icon-more-white.png"
                                                        : "qrc:/assets/icon-more-dark.png"
            }
            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onEntered: popup.keepOpen()
                onExited: popup.leave()
                onClicked: popup.itemClicked(index)
                // A list opens over its box, another entry under the pointer: the second click of
                // a double click on the closed box lands on that entry. It is no choice, and the
                // second click on an entry that opened its sub-list leaves the sub-list open.
                onDoubleClicked: {}
            }
        }
    }
    ScrollBar {
        flickable: view
    }
}
