import QtQuick 2.5

// One row of the job list: the first target's picture with a drop zone, the job's particulars.
Item {
    id: root
    objectName: "jobRow_" + jobname
    property string jobname: ""
    property bool isC1: false
    property bool isEnabled: true
    property string cameraModel: ""
    property string reference: ""
    property string calculationSet: ""
    property int targetsCount: 0
    readonly property bool isCurrent: currentJob.name === jobname
    readonly property string badgeColor: isC1 ? "#60A4D8" : "#7CBF6F"
    property int badgeCount: targetsCount

    visible: isEnabled
    width: ListView.view ? ListView.view.width : 0
    height: isEnabled ? props.u215 : 0

    onTargetsCountChanged: badgeCount = targetsCount

    Connections {
        target: root.isCurrent ? vexaQt : null
        ignoreUnknownSignals: true
        function onImagePreLoaded() { root.badgeCount = currentJob.targetCount - currentJob.currentTarget }
        function onCurrentJobReset() { root.badgeCount = root.targetsCount }
        function onCurrentJobNameChanged() { root.badgeCount = root.targetsCount }
    }

    Rectangle {
        x: props.u50
        y: (parent.height - height) / 2
        width: props.u200
        height: props.u150
        color: root.badgeColor
        TargetIcon {
            icon_w: parent.width
            icon_h: parent.height
            m: 0
            iconOpacity: 0.5
            ticon: root.jobname === "" ? "" : "image://targets/" + encodeURIComponent(root.jobname) + ".0"
        }
        JobDropViewOverlay {
            objectName: "rowDrop"
            anchors.fill: parent
            listStyle: true
            jobName: root.jobname
            badgeCount: root.badgeCount
            badgeColor: root.badgeColor
        }
    }

    Column {
        x: root.width / 3 - props.u50
        y: props.u30
        width: root.width / 3
        spacing: props.u5
        LabelDesc { text: qsTr("JOBNAME") }
        LabelContent { width: parent.width; text: root.jobname }
        LabelDesc { text: qsTr("MODEL") }
        LabelContent { width: parent.width; text: root.cameraModel }
        LabelDesc { text: qsTr("REFERENCE") }
        LabelContent { width: parent.width; text: root.reference }
    }
    Column {
        x: 2 * root.width / 3 - props.u50
        y: props.u30
        width: root.width / 3
        spacing: props.u5
        LabelDesc { text: qsTr("CALCULATION PARAMETER SET") }
        LabelContent { width: parent.width; text: root.calculationSet }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: "white"
    }
}
