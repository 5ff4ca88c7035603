import QtQuick 2.5
import VxLists 1.0

// The targets of the current job as tiles, each tinted as the job's drop view shows it. CLOSE
// leads to the target selection.
PageBase {
    id: page
    objectName: "targetsOverview"

    property string jobName: ""
    property bool isC1InsteadOfDCP: false
    property int tCount: 0

    Rectangle {
        id: header
        objectName: "overviewHeader"
        width: parent.width
        height: props.u150
        color: "#EDF1F2"
        TargetSummary {
            objectName: "overviewSummary"
            x: props.u20
            y: props.u30
            count: page.tCount
            jobName: page.jobName
            isC1InsteadOfDCP: page.isC1InsteadOfDCP
            showName: false
        }
    }

    XmlRows {
        id: jobTargets
        query: "/targets/target"
        xml: page.visible && currentJob.targets !== undefined ? currentJob.targets : ""
        XmlField { name: "targetIndex"; query: "index/string()" }
        XmlField { name: "name"; query: "name/string()" }
        // "model" would hide the delegates' own model object
        XmlField { name: "targetModel"; query: "model/string()" }
        XmlField { name: "targetIcon"; query: "targetIcon/string()" }
    }

    Rectangle {
        id: gridArea
        y: header.height
        width: parent.width
        height: parent.height - header.height - closeBar.height
        color: "#E3E7EC"

        GridView {
            id: grid
            objectName: "targetGrid"
            readonly property int columns: Math.max(1, Math.floor(width / cellWidth))
            readonly property int rowsNeeded: Math.ceil(count / columns)
            width: parent.width
            // the tiles stand in the middle while they fill less than the view
            height: Math.min(parent.height, rowsNeeded * cellHeight)
            y: (parent.height - height) / 2
            clip: true
            cellWidth: props.u280
            cellHeight: props.u330
            model: jobTargets
            delegate: TargetTileView {
                objectName: "targetTile" + index
                targetName: name
                jobModel: targetModel
                jobIcon: targetIcon
                iconTint: vexaQt.getTargetTint(page.jobName, Number(targetIndex))
                isC1InsteadOfDCP: page.isC1InsteadOfDCP
            }
        }
    }

    BottomBarClose {
        id: closeBar
        objectName: "overviewCloseBar"
        anchors.bottom: parent.bottom
    }
}
