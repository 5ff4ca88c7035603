import QtQuick 2.12
import QtQuick.Dialogs 1.2
import "script.js" as Script

// One target template of the target selection: its picture and particulars, and over them the
// choice. Not selected, the mouse over the particulars brings up SELECT; selected, the left half
// deselects (removes one instance) and the right half adds another. The reference button lets
// the user give the template another reference file. The page defines beingSelected(),
// beingUnselected() and update() on superItem.
Item {
    id: root
    objectName: "targetRow_" + name

    property var superItem: null
    property string name: ""
    property string model: ""
    property string icon: ""
    property string manufacturer: ""
    property string reference: ""
    property string referenceFolder: ""
    property string patches: ""
    property string columns: ""
    property string rows: ""
    property bool isSelected: false

    // which part of the selected panel the mouse is over: "left", "right" or ""
    readonly property string side: !isSelected || !areaHover.hovered ? ""
                                   : areaHover.point.position.x < area.width / 2 ? "left" : "right"
    readonly property real columnWidth: (width - 2 * props.u30) / 4

    // The reference file the user chose: the template and the job's targets of its name take it.
    // A file refused is told here, where it was chosen: left waiting, it would come up only on
    // the next page that shows alerts, long after the choice (or never, after BACK).
    function referenceChosen(url) {
        vexaQt.changeTargetReferenceFile(root.name, String(url))
        Script.showCriticalAlert()
        if (root.superItem) root.superItem.update()
    }
    function chooseReference() {
        console.log("folder:" + root.referenceFolder)
        // a template without a reference folder: the last one chosen, else Documents (set once
        // the dialog is open: a folder set before its first opening is not taken)
        referenceDialog.open()
        referenceDialog.folder = root.referenceFolder !== "" ? root.referenceFolder
                                                             : vexaQt.dialogFolder("references")
    }

    width: ListView.view ? ListView.view.width : mainRect.width
    height: props.u270

    TargetIcon {
        objectName: "rowIcon"
        x: props.u30
        y: (root.height - height) / 2
        ticon: root.icon
    }

    Column {
        x: root.columnWidth
        y: props.u50
        width: root.columnWidth * 4 / 3 - props.u20
        spacing: props.u5
        LabelDesc { text: qsTr("MANUFACTURER") }
        LabelContent { objectName: "manufacturerValue"; width: parent.width; text: root.manufacturer }
        LabelDesc { text: qsTr("MODEL") }
        LabelContent { objectName: "modelValue"; width: parent.width; text: root.model }
        LabelDesc { text: qsTr("DEFAULT REFERENCE") }
        LabelContent { objectName: "referenceValue"; width: parent.width; text: root.reference }
    }
    Column {
        x: root.columnWidth + (root.width - 2 * props.u30) / 3
        y: props.u50
        width: root.columnWidth
        spacing: props.u5
        LabelDesc { text: qsTr("PATCHES") }
        LabelContent { objectName: "patchesValue"; width: parent.width; text: root.patches }
        LabelDesc { text: qsTr("COLUMNS") }
        LabelContent { objectName: "columnsValue"; width: parent.width; text: root.columns }
        LabelDesc { text: qsTr("ROWS") }
        LabelContent { objectName: "rowsValue"; width: parent.width; text: root.rows }
    }

    // the choice over the two columns
    Item {
        id: area
        objectName: "choiceArea"
        x: root.columnWidth - props.u40
        y: (root.height - height) / 2
        width: root.width - props.u200 - x
        height: props.u210

        // the mouse anywhere over the area, also over the reference button
        HoverHandler { id: areaHover }
        MouseArea {
            objectName: "selectArea"
            anchors.fill: parent
            enabled: !root.isSelected
            cursorShape: Qt.PointingHandCursor
            onClicked: root.superItem.beingSelected()
        }
        MouseArea {
            objectName: "deselectHalf"
            width: parent.width / 2
            height: parent.height
            enabled: root.isSelected
            cursorShape: Qt.PointingHandCursor
            onClicked: root.superItem.beingUnselected()
        }
        MouseArea {
            objectName: "selectMoreHalf"
            x: parent.width / 2
            width: parent.width / 2
            height: parent.height
            enabled: root.isSelected
            cursorShape: Qt.PointingHandCursor
            onClicked: root.superItem.beingSelected()
        }

        Item {
            id: panel
            objectName: "choicePanel"
            x: props.u40
            y: props.u20
            width: parent.width - 2 * props.u40
            height: props.u170
            visible: root.isSelected || areaHover.hovered

            Rectangle {
                objectName: "panelBackground"
                anchors.fill: parent
                radius: 8
                color: !root.isSelected ? "#111111" : root.side === "left" ? "#9A615B" : "#7C9766"
                opacity: root.isSelected ? 0.95 : 0.9
            }
            Image {
                objectName: "selectionMark"
                visible: root.isSelected
                anchors.right: parent.right
                anchors.rightMargin: props.u15
                y: props.u15
                source: root.side === "left" ? "qrc:/assets/icon-deselect.png"
                        : root.side === "right" ? "qrc:/assets/icon-select-more.png" : "qrc:/assets/icon-selected.png"
            }
            Text {
                objectName: "choiceText"
                anchors.horizontalCenter: parent.horizontalCenter
                y: props.u40
                text: !root.isSelected ? qsTr("SELECT")
                      : root.side === "left" ? qsTr("CLICK TO DESELECT / REMOVE INSTANCES")
                      : root.side === "right" ? qsTr("CLICK TO ADD MORE INSTANCES") : qsTr("ALREADY SELECTED")
                color: !root.isSelected ? "white" : root.side === "left" ? "#5A211B" : "#3C5726"
                font.family: robotoBold.name
                font.bold: true
                font.pixelSize: props.FT_14
                font.letterSpacing: 1
            }
            BasicButton {
                id: referenceButton
                objectName: "referenceButton"
                parentItem: referenceButton
                anchors.horizontalCenter: parent.horizontalCenter
                y: props.u90
                label: root.reference
                icon: "qrc:/assets/icon-search.png"
                iconLeft: true
                buttonColor: !root.isSelected ? "#444444" : root.side === "left" ? "#664444" : "#446644"

                function onClicked() { root.chooseReference() }
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: "white"
    }

    FileDialog {
        id: referenceDialog
        objectName: "referenceDialog"
        title: qsTr("Please choose a reference file")
        nameFilters: [qsTr("All files (*)")]
        selectMultiple: false
        folder: root.referenceFolder
        onAccepted: {
            vexaQt.rememberDialogFolder("references", String(referenceDialog.fileUrl))
            root.referenceChosen(referenceDialog.fileUrl)
        }
    }
}
