import QtQuick 2.5

// One card of the job overview: the drop view on the left, the job's particulars on the right.
// Only the card of the current job follows the controller's drop cycle.
Item {
    id: root
    objectName: "jobCard_" + jobname
    property string jobname: ""
    property bool isC1: false
    property bool isEnabled: true
    property string cameraModel: ""
    property string reference: ""
    property string calculationSet: ""
    property string targetIcon: ""
    property string targetTint: ""
    property int targetsCount: 0
    readonly property bool isCurrent: currentJob.name === jobname
    readonly property string badgeColor: isC1 ? "#60A4D8" : "#7CBF6F"
    property alias dropView: dropView
    property int badgeCount: targetsCount
    // the height the picture and the call to drop stand in (the shadow may reach below it)
    property real pictureHeight: height

    visible: isEnabled
    width: isEnabled ? ListView.view.width : 0
    height: ListView.view ? ListView.view.height : 0

    function resetBadge() { badgeCount = targetsCount }
    onTargetsCountChanged: resetBadge()

    // the animation keys of "currentJob", as read on imagePreLoaded
    property string previousTint: ""
    property string currentTint: ""
    property string previousTargetIcon: ""
    property string currentTargetIcon: ""
    onCurrentTargetIconChanged: {
        if (currentTargetIcon === "") dropView.resetToJob()
        else if (previousTargetIcon === "") dropView.showTarget(currentTargetIcon, currentTint)
        else dropView.showTarget(previousTargetIcon, previousTint)
    }

    Connections {
        target: root.isCurrent ? vexaQt : null
        ignoreUnknownSignals: true
        function onImagePreLoaded() {
            root.previousTint = currentJob.previousTint
            root.currentTint = currentJob.currentTint
            root.previousTargetIcon = currentJob.previousTargetIcon
            root.currentTargetIcon = currentJob.currentTargetIcon
            root.badgeCount = currentJob.targetCount - currentJob.currentTarget
        }
        function onImageLoaded() {
            console.log("IMAGELOADED")
            console.log("nextTint=" + root.currentTint)
            dropView.animateNext(root.currentTargetIcon, root.currentTint)
        }
        function onCurrentJobReset() { dropView.resetToJob(); root.resetBadge() }
        function onCurrentJobNameChanged() { dropView.resetToJob(); root.resetBadge() }
    }

    JobDropView {
        id: dropView
        objectName: "jobDropView"
        width: parent.width - props.u500
        height: root.pictureHeight
        jobName: root.jobname
        jobIcon: root.targetIcon
        jobTint: root.targetTint
        badgeCount: root.badgeCount
        badgeColor: root.badgeColor
    }

    Column {
        x: parent.width - props.u500
        y: props.u150 - Math.min(props.u100, mainRect.heightShortfall)
        width: props.u500 - props.u50
        spacing: props.u10
        LabelDesc { text: qsTr("JOBNAME") }
        Text {
            objectName: "cardJobName"
            width: parent.width
            height: props.u80
            text: root.jobname
            wrapMode: Text.WordWrap
            fontSizeMode: Text.Fit
            minimumPixelSize: props.FT_14
            font.family: "Roboto"
            font.bold: true
            font.pixelSize: props.FT_40
            color: "#1C1F27"
        }
        LabelDesc { text: qsTr("MODEL") }
        LabelContent { width: parent.width; text: root.cameraModel }
        LabelDesc { text: qsTr("REFERENCE") }
        LabelContent { width: parent.width; text: root.reference }
        LabelDesc { text: qsTr("CALCULATION PARAMETER SET") }
        LabelContent { width: parent.width; text: root.calculationSet }
    }
}
