import QtQuick 2.5
import QtQuick.Dialogs 1.2

// The drop area over a job's picture: the drop icon with the loading box, the badge of targets
// still waiting and the call to drop; a drop or a chosen file begins the job's profiling run.
Item {
    id: root
    property string jobName: ""
    property int badgeCount: 0
    property string badgeColor: "#7CBF6F"
    property bool listStyle: false
    // the drop icon and the texts at the top of the area (over a picture below them), else in
    // its middle
    property bool textAbove: false
    readonly property real textHeight: texts.height

    width: props.u300
    height: props.u300

    // Makes the job current and hands the controller the first file only.
    function dropUrl(url) {
        if (vexaQt.setCurrentJob(root.jobName, "dropped", false)) vexaQt.refreshCurrentJob4UI()
        vexaQt.dropShot(String(url))
    }

    readonly property int progress: currentJob.imageProgress === undefined ? 0 : Math.round(currentJob.imageProgress)
    readonly property bool loading: currentJob.name === root.jobName && progress !== 0 && progress !== 100

    Column {
        id: texts
        x: (parent.width - width) / 2
        y: root.textAbove ? 0 : (parent.height - height) / 2
        spacing: props.u10
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: root.listStyle ? props.u55 : 84
            height: root.listStyle ? props.u65 : 105
            Image {
                objectName: "dropIcon"
                anchors.fill: parent
                source: root.listStyle ? "qrc:/assets/icon-drop-here-listview.png" : "qrc:/assets/icon-drop-here.png"
            }
            DropLoadingBox {
                visible: root.loading
                anchors.centerIn: parent
                progress: root.progress
                fontSize: root.listStyle ? props.FT_14 : props.FT_20
            }
            Rectangle {
                objectName: "dropBadge"
                x: parent.width - width / 2
                y: -height / 2
                width: props.u25
                height: props.u25
                radius: width / 2
                color: root.badgeColor
                Text {
                    objectName: "dropBadgeText"
                    anchors.centerIn: parent
                    text: root.badgeCount
                    color: "white"
                    font.family: "Roboto"
                    font.bold: true
                    font.pixelSize: props.FT_13
                }
            }
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: dragText.contentWidth + props.u20
            height: dragText.contentHeight + props.u10
            radius: props.u5
            color: root.listStyle ? "#1C1F27" : "transparent"
            Text {
                id: dragText
                anchors.centerIn: parent
                text: qsTr("DRAG & DROP")
                color: root.listStyle ? "white" : "#1C1F27"
                font.family: "Roboto"
                font.bold: true
                font.pixelSize: root.listStyle ? props.FT_20 : props.FT_30
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: root.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            text: qsTr("or click to browse Targetshot")
            color: root.listStyle ? "white" : "#1C1F27"
            font.family: "Roboto"
            font.weight: Font.Medium
            font.pixelSize: root.listStyle ? props.FT_14 : props.FT_20
        }
    }

    DropArea {
        objectName: "dropArea"
        anchors.fill: parent
        onEntered: drag.accept(Qt.CopyAction)
        onDropped: {
            drop.accept(Qt.CopyAction)
            if (drop.urls.length > 0) root.dropUrl(drop.urls[0])
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            // the folder of the last shot chosen, else Pictures; never the program's own. Set
            // once the dialog is open: a folder set before its first opening is not taken.
            fileDialog.open()
            fileDialog.folder = vexaQt.dialogFolder("shots")
        }
    }
    FileDialog {
        id: fileDialog
        objectName: "fileDialog"
        title: qsTr("Please choose a file")
        nameFilters: [qsTr("All files (*)")]
        selectMultiple: false
        onAccepted: {
            vexaQt.rememberDialogFolder("shots", String(fileDialog.fileUrl))
            root.dropUrl(fileDialog.fileUrl)
        }
    }
}
