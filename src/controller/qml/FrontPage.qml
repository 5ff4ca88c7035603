import QtQuick 2.5

// The job overview: a carousel with one card per enabled job and the strip of job names below.
PageBase {
    id: root
    objectName: "frontPage"

    // whether the page makes its selected job current when it is shown
    property bool setsCurrentJob: false
    property alias carousel: carousel

    function show(setCurrentJob) {
        setsCurrentJob = setCurrentJob === true
        visible = true
        if (allEnabledJobs.currentIndex === undefined) {
            console.log("undefined job index, setting to zero")
            // No job is current yet (the introduction came first): the first card's job becomes
            // current, as it does when the cards arrive while the page is shown.
            if (jobsModel && jobsModel.count > 0) vexaQt.setCurrentEnabledJobByIndex(0, "FrontPage", false)
            return
        }
        carousel.currentIndex = allEnabledJobs.currentIndex
        navigation.setCurrentIndex(carousel.currentIndex)
        if (setsCurrentJob) vexaQt.setCurrentEnabledJobByIndex(carousel.currentIndex, "FrontPage", false)
    }
    // a click in the strip
    function selectJob(index) { carousel.currentIndex = index }

    // the enabled jobs (null until the controller publishes them)
    readonly property var jobsModel: allEnabledJobs.model === undefined ? null : allEnabledJobs.model

    // The carousel fills the page, up to the tool bar and down under the strip (which lies over
    // it), so that the cards' pictures have room above them and their shadows fade out below them
    // (the cards keep their particulars u150 down and their pictures above the strip). The strip
    // gives up some of its height on a short window.
    ListView {
        id: carousel
        objectName: "jobCarousel"
        width: parent.width
        height: parent.height
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 500
        cacheBuffer: 5000
        clip: true
        model: jobsModel
        delegate: JobInfoView {
            pictureHeight: carousel.height - navigation.height
            jobname: model.jobname
            isC1: model._isC1InsteadOfDCP === "true"
            isEnabled: model._isEnabled
            cameraModel: model.cameraModel
            reference: model.reference
            calculationSet: model.calculationSet
            targetIcon: model.targetIcon
            targetTint: model.targetTint
            targetsCount: parseInt(model._targetsCount) || 0
        }
        onCurrentIndexChanged: {
            if (!root.visible || currentIndex === allEnabledJobs.currentIndex) return
            navigation.setCurrentIndex(currentIndex)
            vexaQt.setCurrentEnabledJobByIndex(currentIndex, "FrontPage", false)
        }
        onWidthChanged: {
            if (!root.visible) return
            navigation.setCurrentIndex(currentIndex)
            vexaQt.setCurrentEnabledJobByIndex(currentIndex, "FrontPage", false)
        }
    }

    JobsNavigation {
        id: navigation
        superItem: root
        jobsModel: root.jobsModel
        anchors.bottom: parent.bottom
        width: parent.width
        height: props.u150 - Math.min(props.u40, mainRect.heightShortfall)
    }

    Connections {
        target: vexaQt
        function onCurrentJobIndexChanged() {
            if (allEnabledJobs.currentIndex === undefined) return
            carousel.currentIndex = allEnabledJobs.currentIndex
            navigation.setCurrentIndex(allEnabledJobs.currentIndex)
        }
    }
}
