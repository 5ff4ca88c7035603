import QtQuick 2.5

// The strip of job names below the carousel: four jobs at a time, with arrows when there are more.
Item {
    id: root
    objectName: "jobsNavigation"
    property var superItem: null
    property var jobsModel: null
    readonly property int count: jobsModel ? jobsModel.count : 0
    property int maxshow: 4
    property int startIndex: 0
    property int selectedIndex: 0
    readonly property real itemWidth: (width - 2 * props.u100) / 5

    function setCurrentIndex(index) {
        if (index < startIndex || index > startIndex + maxshow - 1) {
            startIndex = index
            if (count - startIndex < maxshow) startIndex = Math.max(0, count - maxshow)
        }
        selectedIndex = index
    }
    function selectJob(index) {
        setCurrentIndex(index)
        superItem.selectJob(index)
    }
    function previous() {
        startIndex = Math.max(0, startIndex - maxshow)
        selectJob(startIndex)
    }
    function next() {
        startIndex = startIndex + maxshow
        if (startIndex + 1 >= count || count - startIndex < maxshow) startIndex = Math.max(0, count - maxshow)
        selectJob(startIndex)
    }

    // Not clipped: the hover preview stands above the strip, over the job card's picture. The
    // items outside the four shown are hidden. Only the jobs near the shown ones have items (a
    // studio keeps thousands of jobs); the view slides to the first shown one.
    function place(animated) {
        slide.enabled = animated
        strip.contentX = root.startIndex * root.itemWidth
        slide.enabled = true
    }
    onStartIndexChanged: place(true)
    onItemWidthChanged: place(false)
    Connections {
        target: root.jobsModel
        // a list made anew puts the view back at its start, after this call
        function onModelReset() { Qt.callLater(root.place, false) }
    }

    ListView {
        id: strip
        x: props.u100 + root.itemWidth
        y: props.u30
        width: root.maxshow * root.itemWidth
        height: props.u100
        orientation: ListView.Horizontal
        interactive: false
        currentIndex: -1
        highlightFollowsCurrentItem: false
        // the four before and after the shown ones stay made, for the slide to them
        cacheBuffer: Math.max(0, root.maxshow * root.itemWidth)
        Behavior on contentX { id: slide; NumberAnimation { duration: 300 } }
        model: root.jobsModel
        delegate: JobsNavigationItem {
            superItem: root
            index: model.index
            width: root.itemWidth
            jobname: model.jobname
            targetsCount: Math.max(1, parseInt(model._targetsCount))
            selected: model.index === root.selectedIndex
            visible: model.index >= root.startIndex && model.index < root.startIndex + root.maxshow
            lastShown: model.index === root.startIndex + root.maxshow - 1 || model.index === root.count - 1
        }
    }

    NavArrow {
        objectName: "navPrevious"
        visible: root.count > root.maxshow
        enabledArrow: root.startIndex !== 0
        pointsBack: true
        x: props.u100 / 2
        y: props.u30 - (height - props.u25) / 2
        onActivated: root.previous()
    }
    NavArrow {
        objectName: "navNext"
        visible: root.count > root.maxshow
        enabledArrow: root.count - root.startIndex > root.maxshow
        x: root.width - props.u100 / 2 - width
        y: props.u30 - (height - props.u25) / 2
        onActivated: root.next()
    }
}
