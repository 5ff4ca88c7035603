import QtQuick 2.5

// Under a job tile: the count of targets, the job's name and model; a click on the picture makes
// the job current and opens its targets overview.
Item {
    id: root
    property string jobName: ""
    property string cameraModel: ""
    property int targetsCount: 0
    property string badgeColor: "#7CBF6F"
    signal pictureClicked()

    width: props.u280
    height: props.u50

    Row {
        spacing: props.u10
        Rectangle {
            objectName: "summaryPicture"
            width: props.u35
            height: props.u35
            radius: width / 2
            color: root.badgeColor
            Text {
                anchors.centerIn: parent
                text: root.targetsCount
                color: "white"
                font.family: "Roboto"
                font.bold: true
                font.pixelSize: props.FT_14
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.pictureClicked()
            }
        }
        Column {
            width: root.width - props.u50
            Text {
                width: parent.width
                text: root.jobName
                elide: Text.ElideRight
                font.family: "Roboto"
                font.bold: true
                font.pixelSize: props.FT_14
                color: "#1C1F27"
            }
            Text {
                width: parent.width
                text: root.cameraModel
                elide: Text.ElideRight
                font.family: "Roboto"
                font.pixelSize: props.FT_12
                color: "#A8A8A8"
            }
        }
    }
}
