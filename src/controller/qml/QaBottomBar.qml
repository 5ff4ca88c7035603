import QtQuick 2.5
import "script.js" as Script

// The bottom bar of the quality stage: START (a new job run), BACK (to the grid or the expert
// settings of this run), the comparison with an installed profile, the new profile's name with
// its button that shows the file in the file manager, and QUIT. It also carries the colour-class
// check boxes of the chart item, kept hidden.
Rectangle {
    id: bar

    property var superItem: null
    property var chartItem: null
    property bool showCheckboxes: false
    readonly property string profileName: Script.currentJobText("profileNamePrefix")
                                          + Script.currentJobText("profileName")


    function backClicked() {
        console.log("back from profiling")
        // the shown image only; the job keeps its shots
        vexaQt.resetRuntime(true, false)
        var page = superItem
        page.show(false)
        if (page.expertStepEnabled) {
            page.showExpertView()
        } else {
            Script.showGridStage()
        }
    }

    width: mainRect.width
    height: props.u75
    color: "#F0F0F0"

    Row {
        id: leftButtons
        x: props.u25
        anchors.verticalCenter: parent.verticalCenter
        spacing: props.u15

        BasicButton {
            id: startButton
            objectName: "qaStartButton"
            parentItem: startButton
            label: qsTr("START")
            icon: "qrc:/assets/begin-arrow.png"
            iconLeft: true

            function onClicked() {
                vexaQt.resetRuntime(false, true)
                Script.goFrontPage(false)
            }
        }
        BasicButton {
            id: backButton
            objectName: "qaBackButton"
            parentItem: backButton
            label: qsTr("BACK")
            icon: "qrc:/assets/back-arrow.png"
            iconLeft: true

            function onClicked() { bar.backClicked() }
        }
    }

    // compare block: the check box, and the label over the combo box
    Item {
        id: compareBlock
        anchors.left: leftButtons.right
        anchors.leftMargin: props.u40
        anchors.verticalCenter: parent.verticalCenter
        width: compareCombo.x + compareCombo.width
        height: compareColumn.height
        visible: !bar.showCheckboxes

        QaCheckbox {
            id: compareCheck
            objectName: "compareProfileCheck"
            y: compareColumn.y + compareCombo.y + (compareCombo.height - height) / 2
            parentItem: compareCheck
            checked: false
            white: true
            boxColor: "#1C1F27"

            function onClicked() { vexaQt.setCompareProfileActiveChecked(checked) }
        }
        Column {
            id: compareColumn
            x: compareCheck.width + props.u10
            spacing: props.u5
            Text {
                text: qsTr("COMPARE PROFILE")
                color: "black"
                font.family: robotoBold.name
                font.bold: true
                font.pixelSize: props.FT_14
                font.letterSpacing: 2
            }
            ComboBoxLock {
                id: compareCombo
                objectName: "compareProfileCombo"
                superItem: compareCombo
                title: ""
                lockEnabled: false
                infoEnabled: false
                upPopup: true
                comboHeight: props.u25
                comboSelectionWidth: props.u250 - props.u25
                comboSelectorWidth: props.u25
                comboSelectionColor: "#E3E7EC"
                comboSelectorColor: "#E3E7EC"
                // the list opens upwards beside the new profile's label: it ends short of its
                // folder button
                maximumPopupWidth: finderButton.x - props.u15 - (compareBlock.x + compareColumn.x + x)
                dynamicDataProvider: allProfiles.list !== undefined ? allProfiles.list : ""
                currentSelection: Script.currentJobText("compareProfileName")

                function valueChanged(value) { vexaQt.selectedProfileCompareChanged(value) }
            }
        }
    }

    // the colour classes the chart item shows, bound both ways
    Row {
        id: deltaChecks
        objectName: "deltaQualityChecks"
        anchors.centerIn: parent
        spacing: props.u10
        visible: bar.showCheckboxes

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("DELTA-E QUALITY CHECK")
            color: "black"
            font.family: robotoBold.name
            font.bold: true
            font.pixelSize: props.FT_14
        }
        Repeater {
            model: [{ key: "greenDelta", colour: "#7CBF6F" }, { key: "yellowDelta", colour: "#E8C547" },
                    { key: "redDelta", colour: "#E83613" }]
            QaCheckbox {
                id: classCheck
                objectName: modelData.key + "Check"
                anchors.verticalCenter: parent.verticalCenter
                parentItem: classCheck
                boxColor: modelData.colour

                function onClicked() { if (bar.chartItem) bar.chartItem[modelData.key] = checked }

                // a Binding outlives the box's own writes of checked
                Binding {
                    target: classCheck
                    property: "checked"
                    value: bar.chartItem[modelData.key]
                    when: bar.chartItem !== null
                }
            }
        }
    }

    // the new profile: its file-manager button, and the label over its name, which is shortened in
    // its middle when the room left of QUIT is too small for it (the default names are long)
    Image {
        id: finderButton
        objectName: "showInFinderButton"
        x: nameColumn.x - props.u15 - width
        anchors.verticalCenter: parent.verticalCenter
        source: "qrc:/assets/icon-show-in-finder.png"
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: vexaQt.showProfileInFinder(bar.profileName)
        }
    }
    Column {
        id: nameColumn
        readonly property real room: quitButton.x - props.u15
                                     - (compareBlock.x + compareBlock.width + props.u40 + finderButton.width + props.u15)
        x: quitButton.x - props.u15 - width
        width: Math.max(0, Math.min(Math.max(nameLabel.implicitWidth, nameText.implicitWidth), room))
        anchors.verticalCenter: parent.verticalCenter
        spacing: props.u5
        Text {
            id: nameLabel
            objectName: "qaProfileNameLabel"
            text: qsTr("PROFILE NAME")
            color: "black"
            font.family: robotoBold.name
            font.bold: true
            font.pixelSize: props.FT_14
            font.letterSpacing: 2
        }
        Text {
            id: nameText
            objectName: "qaProfileName"
            width: parent.width
            elide: Text.ElideMiddle
            text: bar.profileName
            color: "#808080"
            font.family: robotoBold.name
            font.bold: true
            font.pixelSize: props.FT_14
        }
    }
    BasicButton {
        id: quitButton
        objectName: "qaQuitButton"
        parentItem: quitButton
        anchors.right: parent.right
        anchors.rightMargin: props.u25
        anchors.verticalCenter: parent.verticalCenter
        label: qsTr("QUIT")
        icon: "qrc:/assets/icon-quit.png"

        function onClicked() { Qt.quit() }
    }
}
