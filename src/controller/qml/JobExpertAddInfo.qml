import QtQuick 2.5
import VxLists 1.0

// The job's custom information texts, one field each ("currentJob" "info"); each edit goes to the
// controller. The switch in the header hides the fields.
Item {
    id: root

    readonly property bool enabledInfo: useSwitch.state === "ENABLED"
    readonly property string infoXml: currentJob.info === undefined || currentJob.info === null
                                      ? "" : String(currentJob.info)

    function edit(name, text) { vexaQt.infoParamChanged(name, text) }

    // The controller answers each edit with the info anew, and may publish it at any time: the
    // fields of the names it still holds stay, so the one being edited keeps its focus (and its
    // typing, TitledInputBox).
    XmlRows {
        id: infoModel
        xml: root.infoXml
        query: "/info/item"
        XmlField { name: "_name"; query: "name/string()"; isKey: true }
        XmlField { name: "_value"; query: "value/string()" }
    }

    Rectangle {
        id: header
        objectName: "infoHeader"
        z: 10
        width: parent.width
        height: props.u80
        color: "#F0F0F0"

        Row {
            x: props.u100
            anchors.verticalCenter: parent.verticalCenter
            spacing: props.u20
            OnOffToggle {
                id: useSwitch
                objectName: "useCustomInfoSwitch"
                anchors.verticalCenter: parent.verticalCenter
            }
            LabelDesc {
                objectName: "useCustomInfoLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("USE CUSTOM INFO IN PROFILE")
            }
            // shown as on the other settings; the info has no lock of its own
            LockToggle {
                objectName: "infoLockToggle"
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    GridView {
        id: grid
        objectName: "infoGrid"
        visible: root.enabledInfo
        x: props.u100
        y: props.u80 + props.u20
        width: parent.width - x
        height: parent.height - y
        cellWidth: props.u350
        cellHeight: props.u150
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: infoModel
        delegate: Item {
            id: cell
            width: grid.cellWidth
            height: grid.cellHeight
            function valueChanged(text) { root.edit(_name, text) }
            TitledInputBox {
                objectName: "infoField_" + _name
                superItem: cell
                title: qsTranslate("vx_jobInfo", _name)
                currentText: _value
            }
        }
    }
    ScrollBar {
        flickable: grid
        visible: root.enabledInfo && grid.contentHeight > grid.height
    }

    NoMoreJobs {
        objectName: "infoDisabled"
        visible: !root.enabledInfo
        y: props.u80 + props.u20
        width: parent.width
        text: qsTr("CUSTOM INFO IS DISABLED")
    }
}
