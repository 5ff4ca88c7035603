import QtQuick 2.5
import CppImage 1.0
import "script.js" as Script

// The chart page: the chart item with the shot and its patch grid, in two stages. The grid stage
// (qamode false) places the grid target by target, names the profile, offers the run's expert
// settings and starts profiling; the quality stage (qamode true) shows the statistics, the patch
// read-out, the comparison and the report. It is also the chart item the save flow and the
// progress page talk to: startProfiling() and cancelProfiling() send their commands.
Item {
    id: page

    property var wrapper: null
    property bool qamode: false
    // the run's expert settings are offered once after the last target's grid
    property bool expertStepEnabled: false
    readonly property bool expertViewShown: expertView.visible
    property alias chartItem: chartItem
    // the last command, for those that hold this page as the chart item
    property alias action: chartItem.action
    property alias selector: gridSelector

    function show(qa) {
        visible = true
        chartArea.visible = true
        expertView.hide()
        qamode = qa === true
        if (qamode) {
            qaTopBar.selector.currentSelectedTarget = gridSelector.currentSelectedTarget
            qaTopBar.slider.setZoom(chartItem.qaSliderValue)
        } else {
            expertStepEnabled = !vexaQt.isExpertModeLocked()
            gridBottomBar.init()
        }
    }

    function showExpertView() {
        chartArea.visible = false
        expertView.show()
        Script.setMainTitle("  " + qsTr("Save Profile"), false)
    }

    function toggleExpertView() {
        if (chartArea.visible) {
            showExpertView()
        } else {
            // back on the grid (the quality stage's BACK left the expert view shown)
            chartArea.visible = true
            expertView.hide()
            Script.showGridStage()
        }
    }

    // The expert view's own BACK lies under the bottom bar; should it be reached, it acts as ours.
    function backClicked() { gridBottomBar.backClicked() }

    // A new run starts on the job's first target, as the chart item does.
    function newRun() {
        gridSelector.reset()
        qaTopBar.selector.reset()
    }

    // ---- commands of the chart item
    function send(command) { chartItem.action = command }
    function zoomIn() { send("zoomIn") }
    function zoomOut() { send("zoomOut") }
    function rotateCCW() { send("rotateCCW") }
    function rotateCW() { send("rotateCW") }
    function toggleMaskExtended() { send("toggleMaskExtended") }
    function togglePicker() { send("togglePicker") }
    function startProfiling() { send("startProfiling") }
    function cancelProfiling() { send("cancelProfiling") }
    function writeReport() { send("writeReport") }
    function enablePickerW() { send("enablePickerW") }
    function enablePickerRGB() { send("enablePickerRGB") }
    function toggleGrid() { send("toggleGrid") }

    width: mainRect.width
    height: mainRect.usableHeight - props.u50

    // Ctrl with "+" or "-" zooms the chart wherever the keyboard is on the page (the profile
    // name field types neither with Ctrl held)
    Keys.onPressed: {
        if (!(event.modifiers & Qt.ControlModifier) || !chartArea.visible) return
        if (event.key === Qt.Key_Plus) {
            zoomIn()
            event.accepted = true
        } else if (event.key === Qt.Key_Minus) {
            zoomOut()
            event.accepted = true
        }
    }

    // ---- what the chart item reports after each loaded shot, also when unchanged
    Connections {
        target: chartItem
        function onSignalIsLastShotChanged() {
            if (!chartItem.isLastShot) return
            console.log("NO more target....")
            page.newRun()
            Script.goProfiling(false)
        }
        function onSignalIsWhiteImageRequestedChanged() {
            if (chartItem.isWhiteImageRequested) Script.goWhiteShading()
            else Script.goFrontPage(false)
        }
        function onSignalIsFilmCurveMissingChanged() {
            if (chartItem.isFilmCurveMissing) Script.goFilmCurveMissing()
        }
        function onSignalErrorExtractFilmCurveChanged() {
            Script.alertInFilmCurveExtraction(chartItem.errorExtractFilmCurve)
        }
    }
    // a target chosen in the quality stage is the one the grid stage goes on from
    Connections {
        target: qaTopBar.selector
        function onCurrentSelectedTargetChanged() {
            gridSelector.currentSelectedTarget = qaTopBar.selector.currentSelectedTarget
        }
    }

    // ---- top bars
    Item {
        id: gridTopBar
        objectName: "gridTopBar"
        z: 50
        width: parent.width
        height: props.u75
        visible: !page.qamode && !expertView.visible

        Rectangle {
            id: tile
            width: props.u100
            height: parent.height
            color: "#C9D1DB"
            Image {
                anchors.centerIn: parent
                source: "qrc:/assets/icon-owl-main.png"
            }
        }
        TargetsAndShotsSelector {
            id: gridSelector
            objectName: "targetSelector"
            x: tile.width
            width: parent.width - tile.width
            height: parent.height
        }
    }
    QaTopBar {
        id: qaTopBar
        objectName: "qaTopBar"
        z: 50
        visible: page.qamode
        superItem: page
        chartItem: chartItem
    }

    // ---- the chart area: tools, the chart item, the read-out and the picker over it
    Item {
        id: chartArea
        objectName: "chartArea"
        y: props.u75
        width: parent.width
        height: mainRect.usableHeight - props.u200

        GridToolBar {
            id: toolBar
            objectName: "gridToolBar"
            width: props.u100
            height: parent.height
            superItem: page
            isMaskExtended: chartItem.isMaskExtended
            state: page.qamode ? "QA" : "GRID"
        }
        Rectangle {
            x: toolBar.width
            width: parent.width - toolBar.width
            height: parent.height
            color: "#808080"
            clip: true

            CppImageWidget {
                id: chartItem
                objectName: "chartItem"
                anchors.fill: parent
            }
            // the grid the recognition could not place, until the user moves a corner
            Rectangle {
                objectName: "gridNotPlacedHint"
                anchors.horizontalCenter: parent.horizontalCenter
                y: props.u15
                width: notPlacedText.contentWidth + props.u30
                height: notPlacedText.contentHeight + props.u15
                radius: height / 2
                color: "#FF8C00"
                visible: !page.qamode && !chartItem.isGridPlaced
                Text {
                    id: notPlacedText
                    anchors.centerIn: parent
                    text: qsTr("Grid not placed: drag its corners onto the chart's corner patches")
                    color: "white"
                    font.family: robotoBold.name
                    font.bold: true
                    font.pixelSize: props.FT_14
                }
            }
            QAPatchInfo { active: page.qamode && page.visible }
            ColorPicker { }
        }
    }

    // ---- the run's expert settings
    JobSettings {
        id: expertView
        objectName: "profilingExpertView"
        processMode: true
        parentItem: page
        y: gridTopBar.visible ? props.u75 : 0
    }

    // ---- bottom bars, over the expert view's own
    GridBottomBar {
        id: gridBottomBar
        objectName: "gridBottomBar"
        z: 60
        y: mainRect.usableHeight - props.u125
        visible: !page.qamode
        superItem: page
    }
    QaBottomBar {
        id: qaBottomBar
        objectName: "qaBottomBar"
        z: 60
        y: mainRect.usableHeight - props.u125
        visible: page.qamode
        superItem: page
        chartItem: chartItem
    }
}
