import QtQuick 2.5

// The end marker of a list: the small owl and a grey text.
Item {
    id: root
    property string text: qsTr("NO MORE JOBS")

    width: parent ? parent.width : props.u200
    height: props.u100

    Row {
        anchors.centerIn: parent
        spacing: props.u10
        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 23
            height: 22
            source: "qrc:/assets/icon-owl.png"
        }
        Text {
            objectName: "noMoreJobsText"
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font.family: "Roboto"
            font.bold: true
            font.pixelSize: props.FT_14
            color: "#A8A8A8"
        }
    }
}
