import QtQuick 2.5
import "script.js" as Script

// Tells the user that the camera of the raw shot has no film curve yet and how to export the TIFF
// that supplies one; OK leads to the page that takes it.
AlertBase {
    id: page
    objectName: "filmCurveMissing"

    function show() { visible = true }
    function hide() { visible = false }
    // the info picture beside the title
    function helpClicked() { vexaQt.helpFilmCurveExtraction() }

    helpItem: page
    titleText: qsTr("Could not find a Film Curve!")
    messageText: qsTr("Please load the corresponding TIFF processed in Capture One with these settings:") + "\n"
        + qsTr("ICC Profile: 'Embed camera profile'") + "\n" + qsTr("Curve: 'Linear Response'")
    buttons: [{ name: "ok", label: qsTr("OK"), kind: "confirm" }]

    onButtonClicked: {
        page.hide()
        Script.goFilmCurveExtraction()
    }
}
