import QtQuick 2.12

// One job of the job management: its picture with the enable switch and the tool strip, and the
// target summary below.
Rectangle {
    id: root
    objectName: "jobTile_" + jobname
    property var superItem: null
    property string jobname: ""
    property bool isC1: false
    property bool isEnabled: true
    property string cameraModel: ""
    property string targetIcon: ""
    property int targetsCount: 0
    property bool moving: false
    property bool anyMoving: false
    property bool sortingAuto: true
    property alias moveArea: toolbar.moveArea

    width: props.u280
    height: props.u280
    radius: 6
    color: moving ? "#3B404C" : currentJob.name === jobname ? "#D0D0D0" : "transparent"

    // the tool strip's calls
    function toolClicked(name) { superItem.toolClicked(name, jobname) }
    // the switch's call
    function stateChanged(state) {
        if (state === "ENABLED") vexaQt.jobEnabled(jobname)
        else vexaQt.jobDisabled(jobname)
    }

    // the mouse anywhere over the tile, also over its tools
    HoverHandler { id: tileHover }
    MouseArea {
        id: tileArea
        anchors.fill: parent
        onPressed: vexaQt.movedJobReset()
        onClicked: {
            if (vexaQt.setCurrentJob(root.jobname, "tileView", false)) vexaQt.refreshCurrentJob4UI()
        }
    }
    TargetIcon {
        id: icon
        x: (parent.width - width) / 2
        ticon: root.targetIcon
        isC1InsteadOfDCP: root.isC1
    }
    OnOffToggle {
        id: toggle
        objectName: "enableToggle"
        superItem: root
        x: icon.x + icon.m + props.u5
        y: icon.y + icon.m + props.u5
        state: root.isEnabled ? "ENABLED" : "DISABLED"
    }
    JobToolbar {
        id: toolbar
        objectName: "jobToolbar"
        superItem: root
        showMove: !root.sortingAuto
        anchors.horizontalCenter: icon.horizontalCenter
        y: icon.y + icon.m + icon.icon_h - height - props.u5
        visible: tileHover.hovered && !root.anyMoving || root.moving
    }
    TargetSummary {
        anchors.top: icon.bottom
        x: icon.x + icon.m
        count: root.targetsCount
        jobName: root.jobname
        model: root.cameraModel
        isC1InsteadOfDCP: root.isC1
    }
}
