import QtQuick 2.5

// What every page of the window shares: created once and kept alive, hidden until a navigation
// function shows it, as wide as the window and as high as the usable height below the tool bar.
Item {

    function show() { visible = true }
    function hide() { visible = false }

    width: mainRect.width
    height: mainRect.usableHeight - props.u50
    visible: false
}
