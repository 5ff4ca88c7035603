import QtQuick 2.5

// The job editor: all jobs, to create, edit, duplicate, delete, enable and reorder.
PageBase {
    objectName: "manageJobs"
}
