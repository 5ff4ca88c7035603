import QtQuick 2.5
import VxLists 1.0
import "script.js" as Script

// The job's targets in a row, the current one highlighted; a click selects a target for the chart
// item. The target being worked on is kept in currentSelectedTarget, which NEXT and BACK move.
// A target with two or more shots shows their count in its badge; a click on the badge of the
// current target lists its shots, and a click on a shot loads it.
Rectangle {
    id: selector

    property int currentSelectedTarget: 0
    property bool showingShots: false
    readonly property int targetCount: targetsModel.count
    readonly property bool atFirstTarget: currentSelectedTarget === 0
    readonly property bool atLastTarget: currentSelectedTarget + 1 >= targetsModel.count
    readonly property bool isC1InsteadOfDCP: currentJob.isC1InsteadOfDCP === true
    // the width that shows every tile of the list shown whole
    readonly property real tilesWidth: showingShots ? shotsList.contentWidth : targetsList.contentWidth

    function isFirstTargetSelected() { return atFirstTarget }
    function isLastTargetSelected() { return atLastTarget }

    function selectNextTarget() {
        if (atLastTarget) return
        currentSelectedTarget++
        vexaQt.selectTarget4Profiling(currentSelectedTarget)
    }

    function selectPreviousTarget() {
        if (atFirstTarget) return
        currentSelectedTarget--
        vexaQt.selectTarget4Profiling(currentSelectedTarget)
    }

    function targetClicked(index) {
        showingShots = false
        vexaQt.selectTarget4Profiling(index)
        currentSelectedTarget = index
    }

    // The badge of a target: the current target's opens its shots, any other is selected.
    function badgeClicked(index, isCurrent) {
        if (isCurrent) showingShots = true
        else targetClicked(index)
    }

    function shotClicked(index) {
        vexaQt.loadShot4Profiling(index)
        showingShots = false
    }

    // The first target again, for a new run of the grid stage.
    function reset() {
        currentSelectedTarget = 0
        showingShots = false
    }


    color: "#F0F0F0"
    clip: true

    XmlRows {
        id: targetsModel
        xml: Script.currentJobText("targets")
        query: "/targets/target"
        XmlField { name: "targetName"; query: "name/string()" }
        XmlField { name: "_index"; query: "index/string()" }
        XmlField { name: "targetIcon"; query: "targetIcon/string()" }
        XmlField { name: "_shotsCount"; query: "shotsCount/string()" }
        XmlField { name: "_isCurrent"; query: "boolean(@current)" }
    }

    XmlRows {
        id: shotsModel
        xml: Script.currentJobText("currentTargetShots")
        query: "/shots/shot"
        XmlField { name: "_index"; query: "index/string()" }
        XmlField { name: "path"; query: "path/string()" }
        XmlField { name: "targetIcon"; query: "targetIcon/string()" }
        XmlField { name: "_isCurrent"; query: "boolean(@current)" }
    }

    ListView {
        id: targetsList
        objectName: "targetsList"
        anchors.fill: parent
        orientation: ListView.Horizontal
        interactive: contentWidth > width
        visible: !selector.showingShots
        model: targetsModel
        delegate: Item {
            id: targetItem
            objectName: "targetItem" + index
            width: props.u115 + 1
            height: props.u75

            function numberClicked() { selector.badgeClicked(index, _isCurrent) }

            Rectangle {
                anchors.fill: parent
                color: _isCurrent ? "#E0E0E0" : "transparent"
            }
            // below the picture, so that the picture's badge takes its own clicks
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: selector.targetClicked(index)
            }
            TargetIcon {
                anchors.centerIn: parent
                parentItem: targetItem
                ticon: targetIcon
                icon_w: props.u60
                icon_h: props.u40
                iconOpacity: 0.5
                shotsCount: Number(_shotsCount)
                showShots: Number(_shotsCount) > 1
                isC1InsteadOfDCP: selector.isC1InsteadOfDCP
            }
            Rectangle {
                anchors.right: parent.right
                width: 1
                height: parent.height
                color: "#C0C0C0"
            }
        }
    }

    ListView {
        id: shotsList
        objectName: "shotsList"
        anchors.fill: parent
        orientation: ListView.Horizontal
        interactive: contentWidth > width
        visible: selector.showingShots
        model: shotsModel
        delegate: Item {
            objectName: "shotItem" + index
            width: props.u115 + 1
            height: props.u75

            Rectangle {
                anchors.fill: parent
                color: _isCurrent ? "#E0E0E0" : "transparent"
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: selector.shotClicked(index)
            }
            TargetIcon {
                anchors.centerIn: parent
                ticon: targetIcon
                icon_w: props.u60
                icon_h: props.u40
                iconOpacity: 0.5
                shotsCount: Number(_index)
                showShots: true
                isC1InsteadOfDCP: selector.isC1InsteadOfDCP
            }
            Rectangle {
                anchors.right: parent.right
                width: 1
                height: parent.height
                color: "#C0C0C0"
            }
        }
    }
}
