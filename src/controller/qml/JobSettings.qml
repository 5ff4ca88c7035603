import QtQuick 2.5

// The expert settings of the current job (stand-in until the settings page lands): the page
// interface its hosts use, with an empty grid.
Rectangle {
    id: page

    property bool processMode: false
    property string selectedSetName: ""
    property var parentItem: null

    function show() { visible = true }
    function hide() { visible = false }

    width: mainRect.width
    height: mainRect.usableHeight - props.u125
    color: processMode ? "#E6ECEE" : "transparent"
    visible: false
}
