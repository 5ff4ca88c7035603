import QtQuick 2.5
import "script.js" as Script

// The expert settings page: the current job's profiling parameters by tab, and the named sets of
// them. In the job editor (processMode false) it edits the job's parameters and locks and ends
// with saving the job; in the profiling stage (processMode true) it offers the parameters left
// open for the kind of profile being made, as values for the run only. BACK hides the page and
// tells the host (parentItem.backClicked()).
Item {
    id: page
    objectName: "jobSettings"

    property bool processMode: false
    property string selectedSetName: ""
    property var parentItem: null
    readonly property bool infoShown: infoView.visible

    function show() {
        expertView.init()
        expertView.visible = true
        infoView.visible = false
        visible = true
        var setName = currentJob.expertSetName
        setName = setName === undefined || setName === null ? "" : String(setName)
        // the tools act on the name the bar shows, not on one left from an earlier job
        selectedSetName = setName
        setBar.init(setName)
    }
    function hide() { visible = false }

    // switches between the parameters and the custom information
    function clicked() {
        var info = !infoView.visible
        infoView.visible = info
        expertView.visible = !info
    }
    // a parameter was chosen
    function settingsChanged() { setBar.settingsChanged() }

    // the bottom bar's calls
    function backClicked() {
        hide()
        if (parentItem) parentItem.backClicked()
    }
    function saveJobClicked() {
        saveJobDialog.show()
        var field = findChild(saveJobDialog, "enterNameField")
        if (field) {
            field.forceActiveFocus()
            field.selectAll()
        }
    }
    function findChild(item, name) {
        for (var i = 0; i < item.children.length; ++i) {
            var c = item.children[i]
            if (c.objectName === name) return c
            var found = findChild(c, name)
            if (found) return found
        }
        return null
    }
    // the job-save dialog's calls
    function saveAndStartClicked() { saveJob("front") }
    function saveAndNewClicked() { saveJob("new") }
    function saveJob(nextUI) {
        currentJob.name = saveJobDialog.enteredName
        Script.saveCurrentJob(true, true, nextUI, null)
    }

    width: mainRect.width
    height: mainRect.usableHeight - props.u125
    visible: false

    Rectangle {
        anchors.fill: parent
        color: page.processMode ? "#E6ECEE" : "transparent"
    }

    JobExpertMode {
        id: expertView
        objectName: "expertView"
        superItem: page
        processMode: page.processMode
        // An open list of the grid may reach up over the tab bar, where in the profiling stage the
        // set bar's tools stand: it lies over them.
        z: openPopups > 0 ? 11 : 0
        y: page.processMode ? 0 : props.u100
        width: parent.width
        height: (page.processMode ? page.height : bottomBar.y) - y
    }
    JobExpertAddInfo {
        id: infoView
        objectName: "infoView"
        visible: false
        y: expertView.y
        width: parent.width
        height: expertView.height
    }

    ExpertModeBar {
        id: setBar
        objectName: "setBar"
        z: 10
        parentItem: page
        processMode: page.processMode
        width: parent.width
    }

    // in the profiling stage the chart page's own bottom bar stands for this one
    BottomBarExpertMode {
        id: bottomBar
        objectName: "expertModeBar"
        visible: !page.processMode
        superItem: page
        y: parent.height - height
        backLabel: qsTr("BACK")
        saveLabel: qsTr("SAVE JOB")
    }

    AlertSaveJob {
        id: saveJobDialog
        objectName: page.objectName + ".saveJobDialog"
        parent: mainRect.contentItem
        z: 150
        superItem: page
        saveOnly: false
        nameText: currentJob.name !== undefined ? currentJob.name : ""
    }
}
