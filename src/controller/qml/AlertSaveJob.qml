import QtQuick 2.5
import "script.js" as Script

// Asks for the name to save the job under, with the DCP/C1 switch. Save-only mode offers SAVE,
// the full mode START PROFILING and ADD NEW JOB; the host's callbacks write the typed name to
// "currentJob" "name" before they save.
AlertBase {
    id: alert
    property bool saveOnly: true
    property bool simplestSave: false
    property bool startProfiling: false

    function show() {
        Script.setMainTitle("  " + qsTr("Save Job"), true)
        visible = true
    }

    function hide(resetTitle) {
        visible = false
        if (resetTitle) Script.resetMainTitle()
    }

    titleText: qsTr("TYPE JOBNAME TO SAVE")
    hasNameField: true
    wrapButtonLabels: true
    buttons: saveOnly
        ? [{ name: "cancel", label: qsTr("CANCEL"), kind: "cancel" },
           { name: "save", label: qsTr("SAVE"), kind: "confirm" }]
        : [{ name: "cancel", label: qsTr("CANCEL"), kind: "cancel" },
           { name: "startProfiling", label: qsTr("START PROFILING"), kind: "confirm" },
           { name: "addNewJob", label: qsTr("ADD NEW JOB"), kind: "confirm" }]

    onButtonClicked: {
        if (name === "cancel") {
            hide(true)
            return
        }
        hide(false)
        if (!superItem) return
        if (name === "startProfiling") superItem.saveAndStartClicked()
        else if (name === "addNewJob") superItem.saveAndNewClicked()
        else if (simplestSave) superItem.onOK()
        else if (startProfiling) superItem.saveAndStartClicked()
        else superItem.saveAndNewClicked()
    }

    DcpC1Toggle {
        objectName: "dcpC1Toggle"
        anchors.horizontalCenter: parent.horizontalCenter
        y: props.u295
    }
}
