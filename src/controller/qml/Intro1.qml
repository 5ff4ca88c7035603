import QtQuick 2.5

// The welcome page of the introduction.
PageBase {
    objectName: "intro"
}
