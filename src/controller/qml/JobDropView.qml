import QtQuick 2.5

// The picture side of a job card: the waving target picture with its drop overlay, and a second
// one that flies in with the next target's picture after a shot has loaded.
Item {
    id: root
    property string jobName: ""
    property string jobIcon: ""
    property string jobTint: ""
    property int badgeCount: 0
    property string badgeColor: "#7CBF6F"
    property alias render: render
    property alias renderNext: renderNext

    // Shows the job itself: its picture and tint, no animation.
    function resetToJob() {
        flyIn.stop()
        render.source = root.jobIcon
        render.tint = root.jobTint
        render.opacity = 1
        renderNext.visible = false
        renderNext.x = frame.frameX
    }
    // Shows a target: its picture with the tint (the job's when the tint is empty).
    function showTarget(icon, tint) {
        render.source = icon
        render.tint = tint === "" ? root.jobTint : tint
        render.opacity = 1
    }
    // Brings the next target's picture in over the previous one.
    function animateNext(icon, tint) {
        renderNext.source = icon
        renderNext.tint = tint
        renderNext.x = frame.width
        renderNext.visible = true
        flyIn.restart()
    }

    onJobIconChanged: resetToJob()

    Item {
        id: frame
        // a 1200 x 800 unit frame centred in the page, a little higher
        width: props.u1200 / 2
        height: parent.height
        readonly property real frameX: (width - props.u500) / 2
        clip: true

        TargetPerspectiveRender {
            id: render
            objectName: "render"
            x: frame.frameX
            y: (frame.height - height) / 2 - props.u50
            JobDropViewOverlay {
                anchors.centerIn: parent
                jobName: root.jobName
                badgeCount: root.badgeCount
                badgeColor: root.badgeColor
            }
        }
        TargetPerspectiveRender {
            id: renderNext
            objectName: "renderNext"
            visible: false
            x: frame.frameX
            y: render.y
            JobDropViewOverlay {
                anchors.centerIn: parent
                jobName: root.jobName
                badgeCount: root.badgeCount
                badgeColor: root.badgeColor
            }
        }
    }

    ParallelAnimation {
        id: flyIn
        NumberAnimation { target: renderNext; property: "x"; to: frame.frameX; duration: 500; easing.type: Easing.OutCubic }
        NumberAnimation { target: render; property: "opacity"; to: 0; duration: 500 }
        onStopped: {
            if (!renderNext.visible) return
            // the new picture takes the front place
            root.showTarget(renderNext.source, renderNext.tint)
            renderNext.visible = false
            renderNext.x = frame.frameX
        }
    }
}
