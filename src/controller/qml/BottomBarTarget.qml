import QtQuick 2.5

// The bottom bar of the target selection: BACK, the summary of the selected targets, EXPERT MODE
// and SAVE JOB (both disabled while no target is selected), reported to superItem.
Rectangle {
    id: bar

    property var superItem: null
    property int selectedCount: 0

    width: mainRect.width
    height: props.u75
    color: "white"

    Rectangle { width: parent.width; height: 1; color: "#E0E0E0" }

    BasicButton {
        id: backButton
        objectName: "backButton"
        parentItem: backButton
        x: props.u25
        anchors.verticalCenter: parent.verticalCenter
        label: qsTr("BACK")
        icon: "qrc:/assets/back-arrow.png"
        iconLeft: true

        function onClicked() { if (bar.superItem) bar.superItem.backClicked() }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: props.u25
        anchors.verticalCenter: parent.verticalCenter
        spacing: props.u15

        TargetSummary {
            objectName: "targetBarSummary"
            anchors.verticalCenter: parent.verticalCenter
            width: props.u50
            count: bar.selectedCount
            jobName: currentJob.name !== undefined ? currentJob.name : ""
            isC1InsteadOfDCP: currentJob.isC1InsteadOfDCP === true
            showName: false
        }
        BasicButton {
            id: expertButton
            objectName: "expertButton"
            parentItem: expertButton
            label: qsTr("EXPERT MODE")
            disabled: bar.selectedCount === 0

            function onClicked() { if (bar.superItem) bar.superItem.expertClicked() }
        }
        BasicButton {
            id: saveButton
            objectName: "saveButton"
            parentItem: saveButton
            label: qsTr("SAVE JOB")
            disabled: bar.selectedCount === 0

            function onClicked() { if (bar.superItem) bar.superItem.saveJobClicked() }
        }
    }
}
