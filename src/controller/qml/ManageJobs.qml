import QtQuick 2.5
import QtQml.Models 2.2
import "script.js" as Script

// The job editor: all jobs as tiles, to enable, disable, edit, duplicate, delete and reorder.
PageBase {
    id: root
    objectName: "manageJobs"

    property bool sortingAuto: vexaQt.isSortingJobsAuto()
    property bool anyMoving: false
    // the job the open dialog is about
    property string dialogJob: ""
    property alias grid: grid

    function show() {
        visible = true
        console.log("CURRENT INDEX:" + allJobs.currentIndex)
        if (allJobs.currentIndex !== undefined) grid.positionViewAtIndex(allJobs.currentIndex, GridView.Contain)
    }
    function toolClicked(name, jobName) {
        if (name === "edit") {
            if (vexaQt.setCurrentJob(jobName, "edit", false)) vexaQt.refreshCurrentJob4UI()
            Script.goSelectTargets()
        } else if (name === "duplicate") {
            dialogJob = jobName
            openDuplicateDialog(jobName + " " + qsTr("Copy"))
        } else if (name === "trash") {
            dialogJob = jobName
            deleteDialog.titleText = qsTr("DELETE JOB") + " \"" + jobName + "\""
            deleteDialog.visible = true
        }
    }
    // The name dialog shows the name given, also when the user typed another one the last time,
    // selected, so that typing replaces it.
    function openDuplicateDialog(name) {
        duplicateDialog.nameText = ""
        duplicateDialog.nameText = name
        duplicateDialog.visible = true
        duplicateDialog.selectName()
    }
    // the dialogs' calls; a job of the name that is there is replaced only after OVERWRITE
    function duplicateJob(newName) {
        if (vexaQt.doesJobExist(newName)) {
            askJobExists(newName)
            return
        }
        writeDuplicate(newName)
    }
    function writeDuplicate(newName) {
        if (vexaQt.duplicateJob(dialogJob, newName)) {
            Script.showWarningAlert()
            return
        }
        if (Script.showCriticalAlert()) return
        // another window made a job of the name since the question before
        if (vexaQt.doesJobExist(newName)) askJobExists(newName)
    }
    function askJobExists(newName) {
        jobExistsDialog.pendingName = newName
        jobExistsDialog.visible = true
    }
    function deleteJob() { vexaQt.deleteJob(dialogJob) }

    Connections {
        target: vexaQt
        function onSortingJobsChanged() { root.sortingAuto = vexaQt.isSortingJobsAuto() }
    }

    // every job (null until the controller publishes them)
    readonly property var jobsModel: allJobs.model === undefined ? null : allJobs.model

    DelegateModel {
        id: visualModel
        model: jobsModel
        delegate: Item {
            id: cell
            property int visualIndex: DelegateModel.itemsIndex
            width: grid.cellWidth
            height: grid.cellHeight

            // the drop zone of this position, 15 pixels inside the cell's border
            DropArea {
                anchors.fill: parent
                anchors.margins: 15
                keys: ["jobTile"]
                onEntered: {
                    const from = drag.source.visualIndex
                    if (from === cell.visualIndex) return
                    vexaQt.movedJobPrepare(drag.source.jobname, from, cell.visualIndex)
                    visualModel.items.move(from, cell.visualIndex)
                }
            }

            JobTileView {
                id: tile
                property int visualIndex: cell.visualIndex
                superItem: root
                jobname: model.jobname
                isC1: model._isC1InsteadOfDCP === "true"
                isEnabled: model._isEnabled
                cameraModel: model.cameraModel
                targetIcon: model.targetIcon
                targetsCount: parseInt(model._targetsCount) || 0
                sortingAuto: root.sortingAuto
                anyMoving: root.anyMoving
                x: 0
                y: 0
                Drag.active: moving
                Drag.source: tile
                Drag.keys: ["jobTile"]
                Drag.hotSpot.x: width / 2
                Drag.hotSpot.y: height / 2
                states: State {
                    when: tile.moving
                    ParentChange { target: tile; parent: grid.contentItem }
                }
                Behavior on x { enabled: !tile.moving; NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
                Behavior on y { enabled: !tile.moving; NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }

                Connections {
                    target: tile.moveArea
                    function onPressed() {
                        vexaQt.movedJobReset()
                        tile.moving = true
                        root.anyMoving = true
                    }
                    function onPositionChanged() {
                        // scroll while the tile nears the grid's bottom or top
                        const y = tile.y - grid.contentY
                        if (y > grid.height - props.u200)
                            grid.contentY = Math.min(grid.contentY + props.u25, Math.max(0, grid.contentHeight - grid.height))
                        else if (y < 0)
                            grid.contentY = Math.max(0, grid.contentY - props.u25)
                    }
                    function onReleased() {
                        vexaQt.movedJobNow()
                        tile.Drag.drop()
                        tile.moving = false
                        root.anyMoving = false
                        tile.x = 0
                        tile.y = 0
                    }
                }
                Component.onCompleted: {
                    tile.moveArea.drag.target = tile
                    // the grid must not take the drag over as a flick
                    tile.moveArea.preventStealing = true
                }
            }
        }
    }

    GridView {
        id: grid
        objectName: "jobGrid"
        x: props.u40
        width: parent.width - props.u40
        height: parent.height - props.u100
        cellWidth: props.u280
        cellHeight: props.u330
        highlightMoveDuration: 500
        interactive: !root.anyMoving
        clip: true
        model: visualModel
        displaced: Transition { NumberAnimation { properties: "x,y"; easing.type: Easing.OutQuad } }
    }
    ScrollBar {
        flickable: grid
        anchors.right: parent.right
        width: props.u10
        height: grid.height
    }

    BottomBar {
        id: bottomBar
        superItem: root
        // at the window's bottom, as the other pages' bars (u125 above the bottom of the window
        // with its tool bar)
        y: parent.height - height
        SortToggle {
            parent: bottomBar.sortTogglePlace
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    AlertDuplicateJob {
        id: duplicateDialog
        objectName: "duplicateJobDialog"
        superItem: root
        z: 100
    }
    AlertOKCancel {
        id: jobExistsDialog
        objectName: "duplicateJobExistsDialog"
        superItem: jobExistsDialog
        z: 200
        property string pendingName: ""
        titleText: qsTr("DUPLICATE JOB")
        messageText: qsTr("A job with the same name already exists!")
        cancelText: qsTr("RENAME")
        okText: qsTr("OVERWRITE")
        okKind: "replace"
        function onOK() {
            vexaQt.consentToSaveJobOver(pendingName)
            root.writeDuplicate(pendingName)
        }
        function onCancel() { root.openDuplicateDialog(pendingName) }
    }
    AlertDeleteJob {
        id: deleteDialog
        objectName: "deleteJobDialog"
        superItem: root
        z: 100
    }
}
