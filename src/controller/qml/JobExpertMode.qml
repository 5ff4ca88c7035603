import QtQuick 2.5
import VxLists 1.0
import "script.js" as Script

// The parameter grid of the expert settings: the tab switch, then one combo box per parameter of
// the selected tab. In the job editor each parameter whose lock may change has its lock switch;
// in the profiling stage there are none and a choice counts for the run only.
Item {
    id: root

    property bool processMode: false
    // the page, told of every change (settingsChanged)
    property var superItem: null
    readonly property alias model: expertModel

    // Keys the controller adds to "currentJob" after the page was made notify no binding that
    // read them before: each show reads them anew.
    property int revision: 0

    function init() {
        revision++
        toggle.init()
    }

    XmlRows {
        id: expertModel
        // a key the controller never wrote counts as empty
        xml: {
            root.revision
            var text = root.processMode ? currentJob.expertTrimmed : currentJob.expert
            return text === undefined || text === null ? "" : String(text)
        }
        query: toggle.state === "CAMERA" ? "/expertSettings/itemCamera"
               : toggle.state === "C1" ? "/expertSettings/itemC1"
               : toggle.state === "ICC" ? "/expertSettings/itemIcc" : "/expertSettings/itemAll"
        XmlField { name: "_name"; query: "name/string()" }
        XmlField { name: "_value"; query: "value/string()" }
        XmlField { name: "_index"; query: "index/number()" }
        XmlField { name: "_locked"; query: "locked/string()" }
        XmlField { name: "_lockFixed"; query: "lockFixed/string()" }
    }

    // the number of cells whose popup is open
    property int openPopups: 0

    // The grid is clipped to the view, tab bar included: a popup of the first row may reach over
    // the tab bar, which lies over the grid otherwise.
    Item {
        id: gridArea
        anchors.fill: parent
        clip: true
        z: root.openPopups > 0 ? 11 : 0

        GridView {
            id: grid
            objectName: "expertGrid"
            x: props.u100
            y: props.u80
            width: parent.width - x
            height: parent.height - y
            cellWidth: props.u500
            cellHeight: props.u125
            boundsBehavior: Flickable.StopAtBounds
            model: expertModel
            readonly property int columns: Math.max(1, Math.floor(width / cellWidth))

            delegate: Item {
                id: cell
                objectName: "expertCell_" + _name
                // An open popup covers the rows below; opened upwards it covers the rows above too.
                // A help bubble reaches over the cells beside and below.
                readonly property bool popupOpen: combo.popup.visible || combo.subPopup.visible
                z: popupOpen || combo.infoShown ? 21 : 20 - Math.floor(index / grid.columns)
                width: grid.cellWidth
                height: grid.cellHeight
                onPopupOpenChanged: root.openPopups += popupOpen ? 1 : -1
                Component.onDestruction: if (popupOpen) root.openPopups--

                function valueChanged(value) {
                    vexaQt.expertParamChanged(_name, value, root.processMode)
                    if (root.superItem) root.superItem.settingsChanged()
                }
                function lockChanged(locked) { vexaQt.expertParamLockChanged(_name, locked) }

                ComboBoxLock {
                    id: combo
                    objectName: "expertCombo_" + _name
                    superItem: cell
                    y: props.u20
                    comboSelectionWidth: props.u250
                    dataProvider: "cb" + _name
                    currentSelection: Script.getLabelFromValue("cb" + _name, _value)
                    lockEnabled: !root.processMode
                    isLockFixed: _lockFixed === "true"
                    isLocked: _locked === "true"
                    // the tab bar covers what is scrolled above the grid's top
                    hiddenAbove: Math.max(0, grid.contentY - cell.y - y)
                    lockTooltipTitle: qsTr("Parameter is locked")
                    lockTooltipMessage: qsTr("The parameter won't be changeable during the job procedure.")
                }
            }

            footer: NoMoreJobs {
                objectName: "noMoreParameters"
                width: grid.width - props.u100
                text: qsTr("NO MORE PARAMETERS")
            }
        }
        ScrollBar {
            flickable: grid
        }
    }

    // the tab bar lies over the grid's top
    Rectangle {
        objectName: "tabBar"
        z: 10
        width: parent.width
        height: props.u80
        color: "#F0F0F0"

        ExpertModeToggle {
            id: toggle
            objectName: "expertModeToggle"
            processMode: root.processMode
            revision: root.revision
            x: props.u100
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
