import QtQuick 2.5
import "script.js" as Script

// The targets of a job in short: the targets picture with the count badge, the job's name and
// model. A click on the picture makes the job current and opens its targets overview.
Item {
    id: root

    property int count: 0
    property string jobName: ""
    property string model: ""
    property bool isC1InsteadOfDCP: false
    property bool isactive: true
    property bool showName: true

    width: props.u220
    height: picture.y + picture.height + (showName ? props.u50 : 0)

    Image {
        id: picture
        objectName: "summaryPicture"
        x: props.u10
        y: props.u10
        width: 19
        height: 23
        source: "qrc:/assets/icon-targets.png"
        MouseArea {
            objectName: "summaryArea"
            anchors.fill: parent
            anchors.margins: -props.u10
            cursorShape: root.isactive ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: {
                if (!root.isactive) return
                if (vexaQt.setCurrentJob(root.jobName, "summary", true)) vexaQt.refreshCurrentJob4UI()
                Script.goTargetOverview(root.count)
            }
        }
    }
    Rectangle {
        objectName: "summaryBadge"
        x: picture.x - width / 2
        y: picture.y - height / 2
        width: 27
        height: 27
        radius: width / 2
        color: root.isC1InsteadOfDCP ? "#60A4D8" : "#7CBF6F"
        Text {
            objectName: "summaryCount"
            anchors.centerIn: parent
            text: root.count
            color: "white"
            font.family: robotoRegular.name
            font.pixelSize: props.FT_14
        }
    }
    Column {
        visible: root.showName
        y: picture.y + picture.height + props.u10
        Text {
            objectName: "summaryJobName"
            width: props.u220
            text: root.jobName
            elide: Text.ElideRight
            color: "#1C1F27"
            font.family: robotoMedium.name
            font.weight: Font.Medium
            font.pixelSize: props.FT_18
        }
        Text {
            objectName: "summaryModel"
            width: props.u220
            text: root.model
            elide: Text.ElideRight
            color: "#A0A1A1"
            font.family: robotoMedium.name
            font.weight: Font.Medium
            font.pixelSize: props.FT_14
        }
    }
}
