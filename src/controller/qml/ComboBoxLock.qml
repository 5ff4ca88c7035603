import QtQuick 2.5
import QtQuick.Window 2.2
import VxLists 1.0
import "script.js" as Script

// A combo box with an optional lock switch and info mark. Its entries come from a value list by
// name (dataProvider) or from a "|"-separated text (dynamicDataProvider); a choice shows its label
// and goes to superItem.valueChanged(value), a lock change to superItem.lockChanged(locked).
Item {
    id: combo

    property var superItem: null
    property string title: ""
    property real comboSelectionWidth: props.u300
    property real comboHeight: props.u55
    property real comboSelectorWidth: props.u55
    property real comboEdgeWidth: props.u10
    property real maximumHeight: props.u300
    // the popup's width at most (a neighbour it must not cover)
    property real maximumPopupWidth: Infinity
    property color comboSelectionColor: "white"
    property color comboSelectorColor: "white"
    property color comboOverColor: "#E3E7EC"
    property color comboSelectorOverColor: "#E3E7EC"
    property string infoTitle: ""
    property string infoMessage: ""
    property string lockTooltipTitle: ""
    property string lockTooltipMessage: ""
    property string dataProvider: ""
    property string dynamicDataProvider: ""
    property string currentSelection: ""
    property bool lockEnabled: true
    property bool isLocked: false
    property bool isLockFixed: false
    property bool infoEnabled: true
    property bool horizontal: false
    property bool belowLabel: false
    property bool upPopup: false
    property bool keepSelectionClear: false
    // how far from the top the combo is hidden by what lies over its view's top
    property real hiddenAbove: 0

    readonly property alias box: box
    readonly property alias popup: popup
    readonly property alias subPopup: subPopup
    readonly property bool labelShown: title !== "" || infoEnabled
    readonly property bool infoShown: infoTooltip.visible

    function selectionChanged(value, label) {
        // the second click of a double click on the entry is swallowed wherever it lands, also
        // when the choice rebuilt the page and this combo with it
        ListChoiceGuard.chosen(combo)
        if (!keepSelectionClear) currentSelection = label
        if (superItem && typeof superItem.valueChanged === "function") superItem.valueChanged(value)
        console.log("Selection changed: v=" + value + ",l=" + label)
    }
    function lockChanged(locked) {
        if (superItem && typeof superItem.lockChanged === "function") superItem.lockChanged(locked)
    }

    // the list's title and info texts
    function listFilled(msg) {
        title = msg.title !== undefined ? msg.title : ""
        infoTitle = msg.infoTitle !== undefined ? msg.infoTitle : ""
        infoMessage = msg.info !== undefined ? msg.info : ""
    }
    function fillFromProvider() {
        if (dataProvider === "") return
        listFilled(popup.fill(dataProvider))
    }
    function fillFromDynamicProvider() {
        listFilled(popup.fill("", dynamicDataProvider))
    }
    function openPopup() {
        if (popup.isEmpty()) return
        if (popup.visible) {
            popup.close()
            return
        }
        // a popup that would run over the right edge of what shows it opens that much further left
        var room = listRoom()
        popupShift = Math.max(0, box.x + popup.width - (room.x + room.width - props.u10))
        // Within the room the list lies where it is placed (its first entries over the box), else
        // that much lower or higher (a parameter grid scrolled down cuts what rises over its top,
        // one opened low ends at the bottom bar), and shorter, to scroll, where the room is lower.
        popupRise = popupPlace - fitList(popup, popupPlace, room)
        popup.open()
    }
    property real popupShift: 0
    // how much higher than its place the popup opens (lower where negative)
    property real popupRise: 0
    // the popup's place below the box's top before any rise
    readonly property real popupPlace: box.y + (upPopup ? -Math.min(comboHeight * popup.list.count, popup.maximumHeight)
                                                : belowLabel ? comboHeight : -comboHeight * popup.listOffset)
    // The part of the window a list of this combo is seen in, in the combo's coordinates: the
    // window cut by every item around the combo that clips its children (a scrolled view).
    function listRoom() {
        var origin = combo.mapToItem(null, 0, 0)
        var left = -origin.x, top = -origin.y
        var right = combo.Window.width > 0 ? left + combo.Window.width : Infinity
        var bottom = combo.Window.height > 0 ? top + combo.Window.height : Infinity
        for (var item = combo.parent; item; item = item.parent) {
            if (!item.clip) continue
            var corner = item.mapToItem(combo, 0, 0)
            left = Math.max(left, corner.x)
            top = Math.max(top, corner.y)
            right = Math.min(right, corner.x + item.width)
            bottom = Math.min(bottom, corner.y + item.height)
        }
        return Qt.rect(left, top, Math.max(0, right - left), Math.max(0, bottom - top))
    }
    // Makes a list (the popup or its sub-list) no higher than the room and answers where within
    // it the list lies whole, as near to the wanted place as it can.
    function fitList(list, wanted, room) {
        if (room === undefined) room = listRoom()
        var margin = Math.max(0, Math.min(props.u10, (room.height - list.itemHeight - 2) / 2))
        list.roomHeight = Math.max(list.itemHeight + 2, room.height - 2 * margin)
        var lowest = room.y + room.height - margin - list.height
        return Math.max(room.y + margin, Math.min(wanted, lowest))
    }
    // Places the sub-list beside the popup's entry: right of the popup, or left of it where the
    // room ends first, within the room's height.
    function placeSubList(wantedX, wantedY) {
        var room = listRoom()
        var x = wantedX
        if (x + subPopup.width > room.x + room.width - props.u10)
            x = Math.max(room.x + props.u10, popup.x - subPopup.width)
        subPopup.x = x
        subPopup.y = fitList(subPopup, wantedY, room)
    }
    // An open list was placed for the window's size: a new size lays the grid out anew, and the
    // list closes rather than lie where its box no longer is.
    readonly property size windowSize: Qt.size(combo.Window.width, combo.Window.height)
    onWindowSizeChanged: if (popup.visible) popup.close()

    onDataProviderChanged: fillFromProvider()
    onDynamicDataProviderChanged: fillFromDynamicProvider()
    onIsLockedChanged: lockToggle.state = isLocked ? "LOCKED" : "UNLOCKED"
    Component.onCompleted: {
        lockToggle.state = isLocked ? "LOCKED" : "UNLOCKED"
        if (dataProvider !== "") fillFromProvider()
        else if (dynamicDataProvider !== "") fillFromDynamicProvider()
    }

    width: box.x + box.width + (lockToggle.visible ? props.u10 + lockToggle.width : 0)
    height: box.y + box.height

    // The combo's own parts. A row of a scrolled view that lies partly above the view's top, under
    // what covers that top (the expert settings' tab bar), shows only its part below hiddenAbove:
    // the rest is not drawn over the cover when the view is raised for an open list. The lists
    // themselves are never cut.
    Item {
        objectName: "shownPart"
        x: -props.u500
        y: combo.hiddenAbove
        width: combo.width + 2 * props.u500
        height: combo.height + props.u500 - combo.hiddenAbove
        clip: combo.hiddenAbove > 0
        Item {
            x: props.u500
            y: -combo.hiddenAbove
            width: combo.width
            height: combo.height
            Row {
                id: labelRow
                objectName: "labelRow"
                visible: combo.labelShown
                y: combo.horizontal ? (combo.comboHeight - height) / 2 : 0
                height: props.u30
                spacing: props.u10
                LabelDesc {
                    id: label
                    objectName: "comboTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: combo.title
                }
                Image {
                    id: infoPicture
                    objectName: "infoPicture"
                    visible: combo.infoEnabled
                    anchors.verticalCenter: parent.verticalCenter
                    source: "qrc:/assets/icon-info.png"
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: infoTooltip.state = infoTooltip.state === "ACTIVATED" ? "HIDDEN" : "ACTIVATED"
                    }
                }
            }

            Item {
                id: box
                objectName: "comboBox"
                readonly property bool hovered: boxArea.containsMouse
                x: combo.horizontal && combo.labelShown ? labelRow.width + props.u20 : 0
                y: !combo.horizontal && combo.labelShown ? labelRow.height + props.u10 : 0
                width: combo.comboSelectionWidth + combo.comboSelectorWidth
                height: combo.comboHeight

                MouseArea {
                    id: boxArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: combo.openPopup()
                }

                // the selection area, rounded on the left
                Item {
                    id: selection
                    objectName: "selectionArea"
                    width: combo.comboSelectionWidth
                    height: parent.height
                    readonly property color fill: box.hovered ? combo.comboOverColor : combo.comboSelectionColor
                    Rectangle { anchors.fill: parent; radius: combo.comboEdgeWidth; color: selection.fill }
                    Rectangle { x: parent.width / 2; width: parent.width / 2; height: parent.height; color: selection.fill }
                    Text {
                        objectName: "selectionText"
                        x: props.u20
                        width: parent.width - props.u30
                        anchors.verticalCenter: parent.verticalCenter
                        text: combo.currentSelection
                        color: box.hovered ? "white" : "#A8A8A8"
                        elide: Text.ElideRight
                        font.family: robotoBold.name
                        font.bold: true
                        font.pixelSize: props.FT_18
                    }
                }
                // the selector with the arrows, rounded on the right
                Item {
                    id: selector
                    objectName: "selectorArea"
                    x: selection.width
                    width: combo.comboSelectorWidth
                    height: parent.height
                    readonly property color fill: box.hovered ? combo.comboSelectorOverColor : combo.comboSelectorColor
                    Rectangle { anchors.fill: parent; radius: combo.comboEdgeWidth; color: selector.fill }
                    Rectangle { width: parent.width / 2; height: parent.height; color: selector.fill }
                    Column {
                        anchors.centerIn: parent
                        spacing: props.u5
                        Image { source: "qrc:/assets/icon-arrow-up.png" }
                        Image { source: "qrc:/assets/icon-arrow-down.png" }
                    }
                }
            }

            LockToggle {
                id: lockToggle
                objectName: "lockToggle"
                visible: combo.lockEnabled && !combo.isLockFixed
                superItem: combo
                x: box.x + box.width + props.u10
                y: box.y + (box.height - height) / 2
                tooltipTitle: combo.lockTooltipTitle
                tooltipMessage: combo.lockTooltipMessage
            }
        }
    }

    PopupListView {
        id: popup
        objectName: "popup"
        z: 50
        x: box.x - combo.popupShift
        // as wide as its longest entry, at least as the box, at most as the window less margins
        // and as maximumPopupWidth (never narrower than the box);
        // the current area of the list (or its top or bottom) lines up with the box
        width: Math.min(Math.max(longest * props.FT_18 + props.u50,
                                 combo.comboSelectionWidth + combo.comboSelectorWidth + props.u60),
                        combo.Window.width > 0 ? combo.Window.width - props.u20 : Infinity,
                        Math.max(combo.maximumPopupWidth, box.width))
        y: combo.popupPlace - combo.popupRise
        parentCombo: combo
        childPopup: subPopup
        itemHeight: combo.comboHeight
        // the long list of exposure offsets scrolls in a shorter popup
        maximumHeight: combo.dataProvider === "cbexposureOffset" ? props.u180 : combo.maximumHeight
    }
    PopupListView {
        id: subPopup
        objectName: "subPopup"
        z: 51
        parentCombo: combo
        parentPopup: popup
        itemHeight: combo.comboHeight
        maximumHeight: combo.maximumHeight
    }

    // As in any desktop program, Escape and a press outside close an open list; the press does
    // nothing else then. The catcher lies over the whole window while the list is open and lets
    // presses on the list and its sub-list through. The wheel scrolls nothing beneath an open
    // list: the view would carry the list's box, and the list with it, out of sight.
    Shortcut {
        sequence: "Esc"
        enabled: popup.visible
        onActivated: popup.close()
    }
    MouseArea {
        objectName: "outsideOfList"
        parent: popup.visible && combo.Window.contentItem ? combo.Window.contentItem : combo
        visible: popup.visible
        anchors.fill: parent
        z: 1000
        function overAList(x, y) {
            var lists = [popup, subPopup]
            for (var i = 0; i < lists.length; ++i)
                if (lists[i].visible && lists[i].contains(mapToItem(lists[i], x, y))) return true
            return false
        }
        onPressed: {
            if (overAList(mouse.x, mouse.y)) {
                mouse.accepted = false
                return
            }
            popup.close()
        }
        onWheel: wheel.accepted = !overAList(wheel.x, wheel.y)
    }

    ToolTip {
        id: infoTooltip
        objectName: "infoTooltip"
        z: 60
        isAbove: false
        timeout: 4000
        maxWidth: props.u300
        xcenter: labelRow.x + infoPicture.x + infoPicture.width / 2
        ytip: labelRow.y + infoPicture.y + infoPicture.height
        title: combo.infoTitle
        message: combo.infoMessage
    }
}
