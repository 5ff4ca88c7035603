import QtQuick 2.5

// Tells the user that the camera of the shot has no film curve yet.
PageBase {
    objectName: "filmCurveMissing"
}
