import QtQuick 2.5

// The job overview: the enabled jobs with their drop areas.
PageBase {
    objectName: "frontPage"

    // whether the page makes its selected job current when it is shown
    property bool setsCurrentJob: false

    function show(setCurrentJob) {
        setsCurrentJob = setCurrentJob === true
        visible = true
    }
}
