import QtQuick 2.5

// The targets of the current job.
PageBase {
    objectName: "targetsOverview"

    property string jobName: ""
    property bool isC1InsteadOfDCP: false
    property int tCount: 0
}
