import QtQuick 2.5
import "script.js" as Script

// The profiling page: the chart page with its grid and quality stages.
PageBase {
    id: profiling
    objectName: "profilingPage"

    function show(qa) {
        visible = true
        chartPage.show(qa === true)
    }

    function hide() { visible = false }

    // BACK on the first target of the grid stage: the job's chosen shots are dropped and the job
    // overview is shown
    function backClicked() {
        vexaQt.resetRuntime(false, true)
        Script.goFrontPage(false)
    }

    ChartPage {
        id: chartPage
        objectName: "chartPage"
        wrapper: profiling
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
