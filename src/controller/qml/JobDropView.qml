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
        renderNext.visible = false
        render.ticon = root.jobIcon
        render.ttint = root.jobTint
        render.setOpacity(1)
    }
    // Shows a target: its picture with the tint (the job's when the tint is empty).
    function showTarget(icon, tint) {
        render.ticon = icon
        render.ttint = tint === "" ? root.jobTint : tint
        render.setOpacity(1)
    }
    // Brings the next target's picture in while the previous one fades away.
    function animateNext(icon, tint) {
        renderNext.ticon = icon
        renderNext.ttint = tint
        renderNext.visible = true
        renderNext.nextTargetAnimation()
        render.fadeAway()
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
            shadowOffset: props.u270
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
            shadowOffset: props.u270
            visible: false
            x: frame.frameX
            y: render.y
            // once in place, the new picture takes the front place
            onStateChanged: {
                if (state !== "IDLE" || !visible) return
                root.showTarget(ticon, ttint)
                visible = false
            }
            JobDropViewOverlay {
                anchors.centerIn: parent
                jobName: root.jobName
                badgeCount: root.badgeCount
                badgeColor: root.badgeColor
            }
        }
    }
}
