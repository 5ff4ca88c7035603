import QtQuick 2.5

// The choice of the targets of the job being edited.
PageBase {
    objectName: "selectTargets"
}
