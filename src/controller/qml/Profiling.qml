import QtQuick 2.5
import "script.js" as Script

// Grid placement and quality control of the current shot.
PageBase {
    objectName: "profilingPage"

    property bool qa: false

    function show(qualityControl) {
        qa = qualityControl === true
        visible = true
    }

    // a critical message drops the chosen shots and returns to the job overview
    AlertKeys {
        id: alertKeys
        objectName: "alertKeys"
        superItem: alertKeys

        function criticalClosed() {
            vexaQt.resetRuntime(false, true)
            Script.goFrontPage(false)
        }
    }
}
