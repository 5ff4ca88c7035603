import QtQuick 2.5

// The grey content label of the settings pages.
Text {
    color: "#A8A8A8"
    font.family: robotoBold.name
    font.bold: true
    font.pixelSize: props.FT_18
    elide: Text.ElideRight
}
