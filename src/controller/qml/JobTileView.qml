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
    readonly property string badgeColor: isC1 ? "#60A4D8" : "#7CBF6F"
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
        x: props.u20
        y: props.u20
        width: parent.width - 2 * props.u20
        height: props.u180
        source: root.targetIcon
        badgeCount: root.targetsCount
        badgeColor: root.badgeColor
    }
    OnOffToggle {
        id: toggle
        objectName: "enableToggle"
        superItem: root
        x: icon.x + props.u5
        y: icon.y + props.u5
        state: root.isEnabled ? "ENABLED" : "DISABLED"
    }
    JobToolbar {
        id: toolbar
        objectName: "jobToolbar"
        superItem: root
        showMove: !root.sortingAuto
        anchors.horizontalCenter: icon.horizontalCenter
        y: icon.y + icon.height - height - props.u5
        visible: tileHover.hovered && !root.anyMoving || root.moving
    }
    TargetSummary {
        anchors.top: icon.bottom
        anchors.topMargin: props.u10
        x: icon.x
        width: icon.width
        jobName: root.jobname
        cameraModel: root.cameraModel
        targetsCount: root.targetsCount
        badgeColor: root.badgeColor
        onPictureClicked: {
            if (vexaQt.setCurrentJob(root.jobname, "summary", true)) vexaQt.refreshCurrentJob4UI()
            root.superItem.openTargetsOverview(root.targetsCount)
        }
    }
}
