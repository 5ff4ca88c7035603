import QtQuick 2.5

// The enabled jobs as a sliding list.
PageBase {
    objectName: "jobsSlide"
}
