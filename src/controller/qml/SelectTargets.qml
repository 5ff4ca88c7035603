import QtQuick 2.5
import VxLists 1.0
import "script.js" as Script

// The choice of the targets of the job being edited: one row per target template. A target may
// be selected several times; more than one target makes a multi-target job, which the user
// confirms once. The bottom bar leads back (dropping the edits), to the expert settings and to
// saving the job.
PageBase {
    id: page
    objectName: "selectTargets"

    // true while the expert settings cover the page
    property bool hideMain: false
    // the row being selected or deselected
    property var currentItem: null
    // the row to show at the top once the list has been read
    property int scrollIndex: -1

    function show() {
        visible = true
        hideMain = false
        expertSettings.hide()
        update()
        var index = allTargets.firstSelectedIndex !== undefined ? Number(allTargets.firstSelectedIndex) : 0
        console.log("FIRST INDEX=" + index)
        scrollIndex = index
        scrollToFirstSelected()
    }
    function hide() {
        visible = false
        // An empty list rather than no document: a model given no document drops its rows but
        // keeps their keys, and would take the same rows for present at the next show (an
        // empty page after NEW, BACK, NEW). A document without rows drops both.
        templates.xml = "<targets/>"
    }
    function update() {
        templates.xml = allTargets.xml !== undefined ? allTargets.xml : ""
    }
    function scrollToFirstSelected() {
        if (scrollIndex < 0 || templates.status !== XmlRows.Ready || templates.count === 0) return
        targetList.positionViewAtIndex(Math.min(scrollIndex, templates.count - 1), ListView.Beginning)
        scrollIndex = -1
    }

    function beingSelected(row) {
        currentItem = row
        if (Number(currentJob.targetCount) === 1) multiTargetAlert.visible = true
        else selectCurrent()
    }
    // the multi-target question's CONTINUE
    function continueClicked() {
        multiTargetAlert.visible = false
        selectCurrent()
    }
    function selectCurrent() {
        currentItem.isSelected = true
        vexaQt.targetSelected(currentItem.name)
    }
    function beingUnselected(row) {
        currentItem = row
        row.isSelected = vexaQt.targetMultiplicity(row.name) > 1
        vexaQt.targetUnselected(row.name)
    }

    // the bottom bar's calls
    // BACK leaves the job editor: edits not saved (of a job's file, or a new job's targets) are
    // dropped only once the user said so
    function backClicked() {
        var name = Script.currentJobName()
        var unsaved = vexaQt.doesJobExist(name) ? vexaQt.isJobModified(name) : Number(currentJob.targetCount) > 0
        if (unsaved) unsavedAlert.visible = true
        else leave()
    }
    function leave() {
        vexaQt.reloadJob(Script.currentJobName())
        Script.goManageJobs()
    }
    // the unsaved-changes question's SAVE: a job saved over its own file, a new one named first
    function saveAndLeave() {
        if (vexaQt.doesJobExist(Script.currentJobName())) Script.saveCurrentJob(false, false, "manage", null)
        else saveJobClicked()
    }
    function expertClicked() {
        Script.setMainTitle("  " + Script.jobTitle(qsTr("Expert Mode - Define your Custom Information")), false)
        expertSettings.show()
        hideMain = true
    }
    function saveJobClicked() {
        saveJobDialog.show()
        saveJobDialog.selectName()
    }

    Connections {
        target: vexaQt
        function onTargetSelectionCompleted() { page.update() }
    }

    XmlRows {
        id: templates
        query: "/targets/target"
        // a row whose selection or reference changes is made anew; the others keep their place
        XmlField { name: "_name"; query: "name/string()"; isKey: true }
        XmlField { name: "_model"; query: "model/string()" }
        XmlField { name: "_reference"; query: "referenceName/string()"; isKey: true }
        XmlField { name: "_referenceFolder"; query: "referenceFolder/string()"; isKey: true }
        XmlField { name: "_profileType"; query: "profileType/string()" }
        XmlField { name: "_calculationSet"; query: "calculationSet/string()" }
        XmlField { name: "_qcSet"; query: "qcSet/string()" }
        XmlField { name: "_targetIcon"; query: "targetIcon/string()" }
        XmlField { name: "_isSelected"; query: "boolean(@selected)"; isKey: true }
        XmlField { name: "_patches"; query: "patches/string()" }
        XmlField { name: "_columns"; query: "columns/string()" }
        XmlField { name: "_rows"; query: "rows/string()" }
        XmlField { name: "_manufacturer"; query: "manufacturer/string()" }
        onStatusChanged: page.scrollToFirstSelected()
    }

    ListView {
        id: targetList
        objectName: "targetList"
        width: parent.width
        height: mainRect.usableHeight - props.u125
        visible: !page.hideMain
        clip: true
        cacheBuffer: 2000
        boundsBehavior: Flickable.StopAtBounds
        model: templates
        delegate: TargetElement {
            id: row
            superItem: row
            name: _name
            model: _model
            icon: _targetIcon
            manufacturer: _manufacturer
            reference: _reference
            referenceFolder: _referenceFolder
            patches: _patches
            columns: _columns
            rows: _rows
            isSelected: _isSelected

            function beingSelected() { page.beingSelected(row) }
            function beingUnselected() { page.beingUnselected(row) }
            function update() { page.update() }
        }
    }
    ScrollBar {
        objectName: "targetScrollBar"
        flickable: targetList
        visible: !page.hideMain && flickable.contentHeight > flickable.height
    }

    BottomBarTarget {
        id: bottomBar
        objectName: "targetBottomBar"
        y: targetList.height
        visible: !page.hideMain
        superItem: page
        selectedCount: currentJob.targetCount !== undefined ? Number(currentJob.targetCount) : 0
    }

    // the expert settings of the job editor; their BACK returns to this page
    QtObject {
        id: expertHost
        function backClicked() { Script.goSelectTargets() }
    }
    JobSettings {
        id: expertSettings
        objectName: "selectTargetsExpert"
        z: 100
        processMode: false
        parentItem: expertHost
        width: page.width
        height: page.height
    }

    AlertMultiTarget {
        id: multiTargetAlert
        objectName: "multiTargetAlert"
        z: 100
        superItem: page
    }

    AlertBase {
        id: unsavedAlert
        objectName: "unsavedJobAlert"
        z: 100
        titleText: qsTr("UNSAVED CHANGES")
        messageText: qsTr("The job \"%1\" has changes that are not saved. Save them before leaving the job editor?")
                         .arg(Script.currentJobName())
        buttons: [{ name: "cancel", label: qsTr("CANCEL"), kind: "cancel" },
                  { name: "discard", label: qsTr("DISCARD"), kind: "destructive" },
                  { name: "save", label: qsTr("SAVE"), kind: "confirm" }]
        onButtonClicked: {
            visible = false
            if (name === "discard") page.leave()
            else if (name === "save") page.saveAndLeave()
        }
    }

    AlertSaveJob {
        id: saveJobDialog
        objectName: "saveJobDialog"
        z: 100
        superItem: saveJobDialog
        saveOnly: false
        nameText: currentJob.name !== undefined ? currentJob.name : ""

        function saveAndStartClicked() {
            currentJob.name = enteredName
            Script.saveCurrentJob(true, true, "front", null)
        }
        function saveAndNewClicked() {
            currentJob.name = enteredName
            Script.saveCurrentJob(true, true, "new", null)
        }
    }
}
