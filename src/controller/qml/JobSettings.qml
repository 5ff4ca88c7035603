import QtQuick 2.5

// The expert settings page: the job's profiling parameters and the sets of them. BACK hides the
// page and tells the host (parentItem.backClicked()).
Item {
    id: page
    objectName: "jobSettings"

    property bool processMode: false
    property string selectedSetName: ""
    property var parentItem: null

    function show() { visible = true }
    function hide() { visible = false }
    function backClicked() {
        hide()
        if (parentItem) parentItem.backClicked()
    }
    function saveJobClicked() {}

    width: mainRect.width
    height: parent ? parent.height : 0
    visible: false

    BottomBarExpertMode {
        objectName: "expertModeBar"
        anchors.bottom: parent.bottom
        superItem: page
        backLabel: "BACK"
        saveLabel: "SAVE JOB"
    }
}
