import QtQuick 2.5

// Takes the TIFF exported by Capture One from which the film curve of the shot's camera is
// extracted. An extraction that fails shows its reason as the title of a dialog.
PageBase {
    id: page
    objectName: "filmCurveExtraction"

    function alert(errorText) {
        errorAlert.titleText = errorText
        errorAlert.messageText = ""
        errorAlert.visible = true
    }

    height: mainRect.usableHeight - props.u125

    FilmCurveExtractionDrop {
        objectName: "filmCurveDrop"
        anchors.centerIn: parent
    }

    FilmCurveBottomBar {
        objectName: "filmCurveBottomBar"
        // below the page, at the bottom of the window
        y: page.height
    }

    AlertGeneric {
        id: errorAlert
        objectName: "filmCurveAlert"
        z: 100
    }
}
