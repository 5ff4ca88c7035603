import QtQuick 2.5

// Takes the white image, shot under the same light as the chart, that corrects uneven lighting.
PageBase {
    id: page
    objectName: "whiteShading"

    function alert(errorText) {
        errorAlert.titleText = errorText
        errorAlert.messageText = ""
        errorAlert.visible = true
    }

    height: mainRect.usableHeight - props.u125

    WhiteShadingDrop {
        objectName: "whiteShadingDrop"
        anchors.centerIn: parent
    }

    WhiteShadingBottomBar {
        objectName: "whiteShadingBottomBar"
        // below the page, at the bottom of the window
        y: page.height
    }

    AlertGeneric {
        id: errorAlert
        objectName: "whiteShadingAlert"
        z: 100
    }
}
