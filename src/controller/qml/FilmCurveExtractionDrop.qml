import QtQuick 2.5
import QtQuick.Dialogs 1.2

// The drop box of the film curve extraction page: the drop icon with the loading box of the
// Capture One TIFF, the call to drop, and a file dialog on a click. The first dropped or chosen
// file goes to dropFile(url); the white image page's box is built from this one.
Item {
    id: root

    // the "currentJob" key of the load's progress (0 to 100)
    property string progressKey: "C1TifProgress"
    property string browseText: qsTr("or click to browse TIFF from Capture One")
    property var nameFilters: [qsTr("Capture One TIFF files") + " (*.tif *.tiff *.TIF *.TIFF)"]

    function dropFile(url) { vexaQt.dropC1Tif(String(url)) }

    readonly property int progress: {
        var p = Number(currentJob[progressKey])
        return isNaN(p) ? 0 : Math.round(p)
    }

    width: props.u700
    height: props.u400

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.width: 2
        border.color: "#A8A8A8"
    }

    Column {
        anchors.centerIn: parent
        spacing: props.u10
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 84
            height: 105
            Image {
                objectName: "dropIcon"
                anchors.fill: parent
                source: "qrc:/assets/icon-drop-here.png"
            }
            DropLoadingBox {
                visible: root.progress !== 0 && root.progress !== 100
                anchors.centerIn: parent
                progress: root.progress
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("DRAG & DROP")
            color: "#1C1F27"
            font.family: "Roboto"
            font.bold: true
            font.pixelSize: props.FT_30
        }
        Text {
            objectName: "browseText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.browseText
            color: "#1C1F27"
            font.family: "Roboto"
            font.weight: Font.Medium
            font.pixelSize: props.FT_20
        }
    }

    DropArea {
        objectName: "dropArea"
        anchors.fill: parent
        onEntered: drag.accept(Qt.CopyAction)
        onDropped: {
            drop.accept(Qt.CopyAction)
            if (drop.urls.length > 0) root.dropFile(drop.urls[0])
        }
    }
    MouseArea {
        objectName: "browseArea"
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
        nameFilters: root.nameFilters
        selectMultiple: false
        onAccepted: {
            vexaQt.rememberDialogFolder("shots", String(fileDialog.fileUrl))
            root.dropFile(fileDialog.fileUrl)
        }
    }
}
