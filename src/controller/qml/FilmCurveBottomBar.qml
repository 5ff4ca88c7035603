import QtQuick 2.5
import "script.js" as Script

// The bottom bar of the film curve extraction page: BACK to the job overview, and the help on
// exporting the TIFF.
Rectangle {
    id: bar

    // whether the help button is offered (the white image page's bar has BACK only)
    property bool showHelp: true

    width: mainRect.width
    height: props.u75
    color: "#F0F0F0"

    BasicButton {
        id: backButton
        objectName: "backButton"
        parentItem: backButton
        x: props.u25
        anchors.verticalCenter: parent.verticalCenter
        label: qsTr("BACK")
        icon: "qrc:/assets/back-arrow.png"
        iconLeft: true

        // the chosen shots are dropped with the way back
        function onClicked() {
            vexaQt.resetRuntime(false, true)
            Script.goFrontPage(false)
        }
    }

    BasicButton {
        id: helpButton
        objectName: "helpButton"
        parentItem: helpButton
        visible: bar.showHelp
        isCircle: true
        x: bar.width - props.u100 - width
        anchors.verticalCenter: parent.verticalCenter
        label: "?"

        function onClicked() { vexaQt.helpFilmCurveExtraction() }
    }
}
