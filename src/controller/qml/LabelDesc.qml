import QtQuick 2.5

// The black caption label of the settings pages.
Text {
    color: "black"
    font.family: robotoBold.name
    font.bold: true
    font.pixelSize: props.FT_14
    font.letterSpacing: 2
    elide: Text.ElideRight
}
