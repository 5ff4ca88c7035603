import QtQuick 2.9
import "script.js" as Script

// The set bar of the expert settings: a field to type a set name or choose a set, and the tools to
// save, duplicate and delete sets. The page (parentItem) keeps the name shown in its
// selectedSetName; while the parameters differ from the set last chosen the name bears " (*)".
Rectangle {
    id: bar

    property var parentItem: null
    property bool processMode: false
    // the set last chosen, saved or given by init; empty once the field is typed in
    property string rememberedSet: ""
    property bool promptShown: true
    readonly property string marker: " (*)"
    readonly property string prompt: qsTr("Type for new or load other set")
    readonly property string selectedSetName: parentItem ? parentItem.selectedSetName : ""
    readonly property string dialogPrefix: parentItem ? parentItem.objectName + "." : ""

    function withoutMarker(name) {
        return name.length >= marker.length && name.slice(-marker.length) === marker
            ? name.slice(0, name.length - marker.length) : name
    }
    function setSelectedName(name) { if (parentItem) parentItem.selectedSetName = name }

    function init(selectedSet) {
        promptShown = selectedSet === ""
        setField.text = promptShown ? prompt : selectedSet
        rememberedSet = selectedSet
    }
    function settingsChanged() {
        if (rememberedSet === "") return
        setField.text = rememberedSet + marker
        promptShown = false
        setSelectedName(setField.text)
    }

    // a set chosen in the combo
    function valueChanged(name) {
        setField.text = name
        promptShown = false
        rememberedSet = name
        setSelectedName(name)
        vexaQt.applySet(name)
        Script.showCriticalAlert()
    }

    // A name dialog shows the name given, also when the user typed another one the last time,
    // selected (the dialog selects it as it shows), so that typing replaces it.
    function openNameDialog(dialog, name) {
        dialog.nameText = ""
        dialog.nameText = name
        dialog.visible = true
    }
    function saveClicked() {
        var name = withoutMarker(selectedSetName)
        openNameDialog(saveDialog, name === "" ? qsTr("MY SET") : name)
    }
    function duplicateClicked() {
        if (selectedSetName === "") return
        openNameDialog(duplicateDialog, withoutMarker(selectedSetName) + " " + qsTr("Copy"))
    }
    function deleteClicked() {
        if (selectedSetName === "") return
        deleteDialog.visible = true
    }

    // the dialogs' calls
    function saveSet(name) {
        if (vexaQt.isSetChangedOnDisk(name)) {
            askSetChanged(name)
            return
        }
        if (vexaQt.doesSetExist(name)) {
            askSetExists(name, false)
            return
        }
        writeSet(name)
    }
    function writeSet(name) {
        var saved = vexaQt.saveSet(name)
        if (Script.showCriticalAlert()) return
        // a set saved with a disk error is saved: told here, and chosen as after any save
        Script.showWarningAlert()
        if (!saved) {
            // another window changed the set's file, or made one of the name, since the question
            // before
            if (vexaQt.isSetChangedOnDisk(name)) askSetChanged(name)
            else if (vexaQt.doesSetExist(name)) askSetExists(name, false)
            return
        }
        name = withoutMarker(name)
        setSelectedName(name)
        init(name)
    }
    function askSetChanged(name) {
        setChangedDialog.pendingName = name
        setChangedDialog.messageText =
            qsTr("Another window changed or removed the set \"%1\" since it was opened here.").arg(withoutMarker(name))
        setChangedDialog.visible = true
    }
    // The question of an existing name, for a save or a duplicate: OVERWRITE writes, RENAME
    // returns to the name dialog.
    function askSetExists(name, duplicating) {
        setExistsDialog.pendingName = name
        setExistsDialog.duplicating = duplicating
        setExistsDialog.visible = true
    }
    function duplicateSet(newName) {
        if (vexaQt.doesSetExist(newName)) {
            askSetExists(newName, true)
            return
        }
        writeDuplicate(newName)
    }
    function writeDuplicate(newName) {
        var written = vexaQt.duplicateSet(selectedSetName, newName)
        if (Script.showCriticalAlert()) return
        Script.showWarningAlert()
        if (!written) {
            // another window made a set of the name since the question before
            if (vexaQt.doesSetExist(newName)) askSetExists(newName, true)
            return
        }
        newName = withoutMarker(newName)
        setSelectedName(newName)
        init(newName)
    }
    function deleteSet() {
        vexaQt.deleteSet(withoutMarker(selectedSetName))
        if (Script.showCriticalAlert()) return
        setSelectedName("")
        init("")
    }

    height: props.u100
    width: parent ? parent.width : mainRect.width
    color: processMode ? "transparent" : "#E6ECEE"

    ComboBoxLock {
        id: setCombo
        objectName: "setCombo"
        visible: !bar.processMode
        superItem: bar
        x: props.u100
        anchors.verticalCenter: parent.verticalCenter
        infoEnabled: false
        lockEnabled: false
        belowLabel: true
        keepSelectionClear: true
        // the names of the sets as the controller lists them
        dynamicDataProvider: allSets.list === undefined || allSets.list === null ? "" : String(allSets.list)
        comboSelectorColor: "#C9D1DB"
        comboSelectorOverColor: "white"
        // as wide as the name, within the room the tools leave
        comboSelectionWidth: Math.max(props.u300, Math.min(fieldMetrics.advanceWidth + props.u30,
                                                           tools.x - x - comboSelectorWidth - props.u20))
    }

    TextMetrics { id: fieldMetrics; font: setField.font; text: setField.text }
    TextInput {
        id: setField
        objectName: "setField"
        parent: setCombo.box
        x: props.u20
        width: setCombo.comboSelectionWidth - props.u30
        anchors.verticalCenter: parent.verticalCenter
        color: "#A8A8A8"
        font.family: robotoBold.name
        font.bold: true
        font.pixelSize: props.FT_18
        selectByMouse: true
        clip: true
        // hidden (the page closed) it takes no keys
        enabled: visible
        onTextEdited: {
            bar.rememberedSet = ""
            bar.promptShown = false
            bar.setSelectedName(text)
        }
        onActiveFocusChanged: {
            if (!bar.promptShown) return
            bar.promptShown = false
            text = ""
        }
    }

    Row {
        id: tools
        objectName: "setTools"
        anchors.right: parent.right
        anchors.rightMargin: props.u100
        anchors.verticalCenter: parent.verticalCenter
        spacing: props.u20

        // the custom information view of the page, in the job editor only
        BasicButton {
            id: infoButton
            objectName: "addInfoButton"
            parentItem: infoButton
            visible: !bar.processMode
            anchors.verticalCenter: parent.verticalCenter
            label: bar.parentItem && bar.parentItem.infoShown ? qsTr("SETTINGS") : qsTr("ADD INFO")
            function onClicked() { if (bar.parentItem) bar.parentItem.clicked() }
        }

        Repeater {
            model: [{ tool: "save", always: true }, { tool: "duplicate", always: false },
                    { tool: "delete", always: false }]
            Image {
                objectName: modelData.tool + "SetButton"
                readonly property bool active: modelData.always || bar.selectedSetName !== ""
                anchors.verticalCenter: parent.verticalCenter
                // the pictures of the three states differ in size
                width: props.u30
                height: props.u30
                fillMode: Image.PreserveAspectFit
                source: "qrc:/assets/icon-" + modelData.tool + "-"
                        + (!active ? "inactive" : toolArea.containsMouse ? "hover" : "active") + ".png"
                MouseArea {
                    id: toolArea
                    anchors.fill: parent
                    anchors.margins: -props.u5
                    hoverEnabled: true
                    cursorShape: parent.active ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: {
                        if (modelData.tool === "save") bar.saveClicked()
                        else if (modelData.tool === "duplicate") bar.duplicateClicked()
                        else bar.deleteClicked()
                    }
                }
            }
        }
    }

    // The dialogs cover the whole window, wherever the bar stands; their names begin with the
    // page's, since the window holds a page in the job editor and one in the profiling stage.
    AlertSaveSet {
        id: saveDialog
        objectName: bar.dialogPrefix + "saveSetDialog"
        parent: mainRect.contentItem
        z: 150
        superItem: bar
    }
    AlertOKCancel {
        id: setExistsDialog
        objectName: bar.dialogPrefix + "setExistsDialog"
        parent: mainRect.contentItem
        z: 200
        superItem: setExistsDialog
        property string pendingName: ""
        // asked for a duplicate, not a save
        property bool duplicating: false
        titleText: qsTr("SAVE SET")
        messageText: qsTr("A set with the same name already exists!")
        cancelText: qsTr("RENAME")
        okText: qsTr("OVERWRITE")
        okKind: "replace"
        function onOK() {
            if (duplicating) {
                vexaQt.consentToSaveSetOver(pendingName)
                bar.writeDuplicate(pendingName)
                return
            }
            // the answer to this question only: a change another window made meanwhile is asked
            // about on its own
            if (!vexaQt.isSetChangedOnDisk(pendingName)) vexaQt.consentToSaveSetOver(pendingName)
            bar.writeSet(pendingName)
        }
        function onCancel() { bar.openNameDialog(duplicating ? duplicateDialog : saveDialog, pendingName) }
    }
    AlertChangedElsewhere {
        id: setChangedDialog
        objectName: bar.dialogPrefix + "setChangedDialog"
        parent: mainRect.contentItem
        z: 200
        superItem: setChangedDialog
        property string pendingName: ""
        titleText: qsTr("SAVE SET")
        function onKeepMine() {
            vexaQt.consentToSaveSetOver(pendingName)
            bar.writeSet(pendingName)
        }
        // the set as its file now holds it, chosen as in the combo
        function onReload() { bar.valueChanged(bar.withoutMarker(pendingName)) }
    }
    AlertDuplicateSet {
        id: duplicateDialog
        objectName: bar.dialogPrefix + "duplicateSetDialog"
        parent: mainRect.contentItem
        z: 150
        superItem: bar
    }
    AlertDeleteSet {
        id: deleteDialog
        objectName: bar.dialogPrefix + "deleteSetDialog"
        parent: mainRect.contentItem
        z: 150
        superItem: bar
        titleText: qsTr("DELETE CURRENT SET")
    }
}
