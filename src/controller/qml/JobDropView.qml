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

    // The call to drop stands above the target's waving picture, the two together in the middle
    // of the view's height (below a margin for the badge); on a short window the picture shrinks
    // (down to a third) so that it keeps clear of the texts and of the strip below. In the
    // picture's frame (u500 x u300 at full size) the chart's visible top lies at u185 and its
    // shadow has faded out at u535; its middle stays at u300 from the view's left, where the
    // job's particulars begin u400 further right.
    readonly property real textHeight: overlay.textHeight
    readonly property real gap: props.u10
    readonly property real room: height - props.u20 - textHeight - gap
    readonly property real pictureScale: Math.max(0.33, Math.min(1, room / props.u350))
    readonly property real groupTop: props.u20 + Math.max(0, (room - pictureScale * props.u350) / 2)

    TargetPerspectiveRender {
        id: render
        objectName: "render"
        sizew: props.u500 * root.pictureScale
        sizeh: props.u300 * root.pictureScale
        shadowOffset: props.u270 * root.pictureScale
        x: props.u300 - width / 2
        y: root.groupTop + root.textHeight + root.gap - props.u185 * root.pictureScale
        JobDropViewOverlay {
            id: overlay
            textAbove: true
            // wide enough for the longer texts of other languages on one line; down over the chart
            // so that a drop on the picture counts too
            width: props.u600
            height: root.textHeight + root.gap + props.u300 * root.pictureScale
            x: (parent.width - width) / 2
            y: props.u185 * root.pictureScale - root.gap - root.textHeight
            jobName: root.jobName
            badgeCount: root.badgeCount
            badgeColor: root.badgeColor
        }
    }
    TargetPerspectiveRender {
        id: renderNext
        objectName: "renderNext"
        sizew: render.sizew
        sizeh: render.sizeh
        shadowOffset: render.shadowOffset
        visible: false
        x: render.x
        y: render.y
        // once in place, the new picture takes the front place
        onStateChanged: {
            if (state !== "IDLE" || !visible) return
            root.showTarget(ticon, ttint)
            visible = false
        }
        JobDropViewOverlay {
            textAbove: true
            width: overlay.width
            height: overlay.height
            x: overlay.x
            y: overlay.y
            jobName: root.jobName
            badgeCount: root.badgeCount
            badgeColor: root.badgeColor
        }
    }
}
