import QtQuick 2.5
import "script.js" as Script

// Follows the profile computation of the chart item in clientTarget.
PageBase {
    objectName: "profilingProgress"

    property var clientTarget: null

    // success leads to quality control, an abort or an error back to grid placement
    AlertKeys {
        id: alertKeys
        objectName: "alertKeys"
        superItem: alertKeys

        function warningClosed() { Script.goProfiling(false) }
        function criticalClosed() { Script.goProfiling(false) }
        function informationClosed() { Script.goProfiling(true) }
    }
}
