import QtQuick 2.5

// The enabled jobs as a list of rows, each with its own drop zone.
PageBase {
    id: root
    objectName: "jobsSlide"

    // the enabled jobs (null until the controller publishes them)
    readonly property var jobsModel: allEnabledJobs.model === undefined ? null : allEnabledJobs.model

    ListView {
        id: list
        objectName: "jobList"
        anchors.fill: parent
        anchors.topMargin: props.u20
        clip: true
        cacheBuffer: 2000
        model: jobsModel
        delegate: JobInfoSlide {
            jobname: model.jobname
            isC1: model._isC1InsteadOfDCP === "true"
            isEnabled: model._isEnabled
            cameraModel: model.cameraModel
            reference: model.reference
            calculationSet: model.calculationSet
            targetsCount: parseInt(model._targetsCount) || 0
        }
        footer: NoMoreJobs { width: list.width }
    }
    ScrollBar {
        flickable: list
        anchors.right: parent.right
        y: list.y
        width: props.u10
        height: list.height
    }
}
