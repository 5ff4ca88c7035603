import QtQuick 2.5
import "script.js" as Script

// The welcome page of the introduction.
PageBase {
    id: root
    objectName: "intro"
    height: mainRect.usableHeight - props.u50

    // u150 down; on a short window higher up, and smaller when it must, so that it stays clear
    // of the bottom bar
    Column {
        id: welcome
        readonly property real room: root.height - props.u100 - props.u20
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.min(props.u150, Math.max(0, room - height * scale))
        scale: Math.min(1, room / height)
        transformOrigin: Item.Top
        spacing: 0
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            height: props.u100
            fillMode: Image.PreserveAspectFit
            source: "qrc:/assets/owl-head.png"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Welcome")
            font.family: "Roboto"
            font.bold: true
            font.pixelSize: props.FT_40
            color: "#1C1F27"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("to the new vexa")
            font.family: "Roboto"
            font.bold: true
            font.pixelSize: props.FT_40
            color: "#1C1F27"
        }
        Item { width: 1; height: props.u40 }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "5"
            font.family: "Roboto"
            font.weight: Font.Light
            font.pixelSize: props.FT_60
            color: "#1C1F27"
        }
        Item { width: 1; height: props.u40 }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("the most accurate profiling software")
            font.family: "Roboto"
            font.weight: Font.Light
            font.pixelSize: props.FT_20
            color: "#1C1F27"
        }
        Item { width: 1; height: props.u20 }
        Text {
            objectName: "introVersion"
            anchors.horizontalCenter: parent.horizontalCenter
            // the whole version, as the manuals and the About window give it
            text: qsTr("Version") + " " + Qt.application.version
            font.family: "Roboto"
            font.bold: true
            font.pixelSize: props.FT_14
            color: "#CBD1D7"
        }
    }

    IntroArrow {
        id: startTour
        objectName: "startTour"
        parentItem: startTour
        anchors.right: parent.right
        anchors.rightMargin: props.u60
        anchors.verticalCenter: parent.verticalCenter
        label: qsTr("Start tour")
        function onClicked() { Script.goIntroPage(1) }
    }

    BottomIntro1 {
        anchors.bottom: parent.bottom
    }
}
