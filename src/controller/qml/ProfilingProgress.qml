import QtQuick 2.5
import "script.js" as Script

// Follows the profile computation of the chart item in clientTarget: three bars in the file
// picture fill one after the other, the percentage below them, and CANCEL until the end is near.
PageBase {
    id: page
    objectName: "profilingProgress"

    property var clientTarget: null
    // "progressValue" comes as a number or as its decimal text; anything else counts as 0
    readonly property real progress: {
        var p = Number(currentJob.progressValue)
        return isNaN(p) ? 0 : p
    }
    readonly property real bar1: progress < 33 ? 3 * progress : 100
    readonly property real bar2: progress < 33 ? 0 : progress < 66 ? 3 * (progress - 33) : 100
    readonly property real bar3: progress < 66 ? 0 : Math.min(100, 3 * (progress - 66))

    // The run's result as its dialog names it (the profile, or why there is none), once shown:
    // the title line then says it, no longer that the profile is being created.
    readonly property string resultTitle: {
        if (!visible) return ""
        var kinds = ["Information", "Critical", "Warning"]
        for (var i = 0; i < kinds.length; ++i) {
            var title = currentJob["alert" + kinds[i] + "Title"]
            if (title !== undefined && title !== null && title !== "") return String(title)
        }
        return ""
    }
    onResultTitleChanged: if (resultTitle !== "") Script.setMainTitle("  " + resultTitle, false)

    function cancelProfiling() {
        if (!clientTarget) return
        // a chart page offers the command as a function; the chart item itself takes it as action
        if (typeof clientTarget.cancelProfiling === "function") clientTarget.cancelProfiling()
        else clientTarget.action = "cancelProfiling"
    }

    Rectangle {
        anchors.fill: parent
        color: "#E6ECEE"
    }

    Image {
        id: filePicture
        objectName: "progressPicture"
        source: "qrc:/assets/icon-file-progress.png"
        width: props.u220
        height: sourceSize.width > 0 ? width * sourceSize.height / sourceSize.width : props.u280
        x: (page.width - width) / 2
        y: page.height / 2 - height
        // on a short window smaller, standing on the middle of the page as ever
        scale: Math.min(1, (page.height / 2 - props.u10) / height)
        transformOrigin: Item.Bottom

        Repeater {
            model: [props.u90, props.u150, props.u205]
            ProgressBar {
                readonly property real value: index === 0 ? page.bar1 : index === 1 ? page.bar2 : page.bar3
                objectName: "progressBar" + (index + 1)
                x: props.u15
                y: modelData
                width: filePicture.width - props.u35
                height: props.u20
                progressValue: value
                progressColor: value >= 100 ? "#497B3F" : "white"
            }
        }
    }

    Text {
        objectName: "progressText"
        y: page.height / 2
        width: page.width
        height: props.u100
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: page.progress + "% " + qsTr("complete")
        color: "#1C1F27"
        font.family: robotoBold.name
        font.bold: true
        font.pixelSize: props.FT_60
    }

    Item {
        id: cancelPlace
        // CANCEL stands u150 above the bottom, on a short window at least u40 below the text
        y: Math.max(page.height - props.u300, page.height / 2 + props.u100 + props.u40 - props.u150)
        width: page.width
        height: props.u300

        BasicButton {
            id: cancelButton
            objectName: "cancelProfilingButton"
            parentItem: cancelButton
            anchors.centerIn: parent
            visible: page.progress < 99
            label: qsTr("CANCEL")
            icon: "qrc:/assets/icon-close.png"

            function onClicked() { page.cancelProfiling() }
        }
    }

    // success leads to quality control, an abort or an error back to grid placement
    AlertKeys {
        id: alertKeys
        objectName: "alertKeys"
        superItem: alertKeys

        function warningClosed() { Script.goProfiling(false) }
        function criticalClosed() { Script.goProfiling(false) }
        function informationClosed() { Script.goProfiling(true) }
    }
}
