import QtQuick 2.5

// Extracts the film curve of a camera from a shot.
PageBase {
    objectName: "filmCurveExtraction"

    function alert(errorText) {
        errorAlert.messageText = errorText
        errorAlert.visible = true
    }

    AlertGeneric {
        id: errorAlert
        objectName: "filmCurveAlert"
        z: 100
    }
}
