import QtQuick 2.9
import "script.js" as Script

// The bottom bar of the grid stage: BACK, the profile name (prefix, editable name, tag) and NEXT
// or START PROFILING. NEXT walks the job's targets, then shows the expert settings of the run
// when they are not all locked; START PROFILING checks that no profile of that name exists (or
// that the user wants it overwritten) and starts the computation. The chart page (superItem)
// holds the stage, the target selector and the expert view.
Rectangle {
    id: bar

    property var superItem: null
    readonly property string prefix: Script.currentJobText("profileNamePrefix")
    readonly property string profileName: prefix + nameField.text
    readonly property bool showsNext: superItem !== null
                                      && (superItem.expertStepEnabled || !superItem.selector.atLastTarget)


    // At each show: the name's access and the keyboard.
    function init() {
        nameField.readOnly = vexaQt.isReadOnlyProfileName()
        nameField.forceActiveFocus()
    }

    function backClicked() {
        var page = superItem
        if (page.expertViewShown) {
            // back from the run's expert settings to the grid of the last target
            page.show(false)
            Script.showGridStage()
        } else if (!page.selector.isFirstTargetSelected()) {
            page.selector.selectPreviousTarget()
        } else {
            page.wrapper.backClicked()
        }
    }

    function nextClicked() {
        var page = superItem
        if (!page.selector.isLastTargetSelected()) {
            page.selector.selectNextTarget()
        } else if (page.expertStepEnabled) {
            page.expertStepEnabled = false
            page.toggleExpertView()
        } else if (!page.chartItem.checkGridsPlaced()) {
            // a grid the recognition could not place: the chart item's warning says what to do
        } else if (vexaQt.doesProfileExist(profileName)) {
            profileExists.visible = true
        } else {
            startProfiling()
        }
    }

    function startProfiling() { Script.saveCurrentJob(true, false, "profile", superItem) }

    width: mainRect.width
    height: props.u75
    color: "#F0F0F0"

    BasicButton {
        id: backButton
        objectName: "gridBackButton"
        parentItem: backButton
        x: props.u25
        anchors.verticalCenter: parent.verticalCenter
        label: qsTr("BACK")
        icon: "qrc:/assets/back-arrow.png"
        iconLeft: true

        function onClicked() { bar.backClicked() }
    }

    Row {
        x: backButton.x + backButton.width + props.u40
        anchors.verticalCenter: parent.verticalCenter
        spacing: props.u15

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("PROFILE NAME")
            color: "black"
            font.family: robotoBold.name
            font.bold: true
            font.pixelSize: props.FT_14
            font.letterSpacing: 2
        }
        Rectangle {
            objectName: "profileNameBox"
            anchors.verticalCenter: parent.verticalCenter
            width: bar.prefix !== "" ? props.u250 + prefixText.width : props.u400
            height: props.u40
            radius: height / 2
            color: "#E0E0E0"

            Text {
                id: prefixText
                objectName: "profileNamePrefix"
                x: props.u15
                anchors.verticalCenter: parent.verticalCenter
                text: bar.prefix
                color: "#808080"
                font.family: robotoBold.name
                font.bold: true
                font.pixelSize: props.FT_18
            }
            TextInput {
                id: nameField
                objectName: "profileNameField"
                anchors.left: prefixText.right
                anchors.right: parent.right
                anchors.rightMargin: props.u15
                anchors.verticalCenter: parent.verticalCenter
                clip: true
                selectByMouse: true
                text: Script.currentJobText("profileName")
                color: "black"
                font.family: robotoBold.name
                font.bold: true
                font.pixelSize: props.FT_18
                // characters a file name cannot hold are refused as they are typed
                validator: RegExpValidator { regExp: /[^\\\/:*?"<>|]*/ }

                onTextEdited: vexaQt.setProfileName(bar.prefix + text, bar.prefix.length)
                // Ctrl with "+" or "-" is not typed: it reaches the chart page, which zooms.
                // Hidden (the quality stage, another page) it takes no keys: a field keeps the
                // keyboard when it is hidden, and would rename the profile unseen.
                enabled: visible
                onVisibleChanged: if (visible) forceActiveFocus()
            }
        }
        Text {
            objectName: "profileNameTag"
            anchors.verticalCenter: parent.verticalCenter
            text: Script.currentJobText("profileNameTag")
            color: "black"
            font.family: robotoBold.name
            font.bold: true
            font.pixelSize: props.FT_14
        }
    }

    BasicButton {
        id: startButton
        objectName: "startProfilingButton"
        parentItem: startButton
        anchors.right: parent.right
        anchors.rightMargin: props.u25
        anchors.verticalCenter: parent.verticalCenter
        label: bar.showsNext ? qsTr("NEXT") : qsTr("START PROFILING")
        icon: "qrc:/assets/next_arrow.png"

        function onClicked() { bar.nextClicked() }
    }

    // the dialog covers the chart page from its top
    AlertOKCancel {
        id: profileExists
        objectName: "alertProfileExists"
        parent: bar.superItem
        z: 100
        superItem: profileExists
        titleText: qsTr("SAVE PROFILE")
        messageText: qsTr("A profile with the same name already exists!")
        cancelText: qsTr("RENAME")
        okText: qsTr("OVERWRITE")
        okKind: "replace"

        function onOK() {
            vexaQt.consentToOverwrite()
            bar.startProfiling()
        }
        // RENAME: the name becomes editable, also one "-outputName" gave, on the grid of the
        // last target (NEXT leads on to the run's settings again)
        function onCancel() {
            vexaQt.allowProfileRename()
            if (bar.superItem.expertViewShown) bar.backClicked()
            nameField.readOnly = vexaQt.isReadOnlyProfileName()
            nameField.forceActiveFocus()
            nameField.selectAll()
        }
    }
}
