import QtQuick 2.5

// A combo box with an optional lock and info (stand-in until the settings page's combo lands):
// its properties, the shown selection and selectionChanged(value, label) reported to superItem.
Item {
    id: combo

    property var superItem: null
    property string title: ""
    property real comboSelectionWidth: props.u300
    property real comboHeight: props.u55
    property real comboSelectorWidth: props.u55
    property real comboEdgeWidth: props.u10
    property real maximumHeight: props.u300
    property color comboSelectionColor: "white"
    property color comboSelectorColor: "white"
    property color comboOverColor: "#E3E7EC"
    property color comboSelectorOverColor: "#E3E7EC"
    property string infoTitle: ""
    property string infoMessage: ""
    property string lockTooltipTitle: ""
    property string lockTooltipMessage: ""
    property string dataProvider: ""
    property string dynamicDataProvider: ""
    property string currentSelection: ""
    property bool lockEnabled: true
    property bool isLocked: false
    property bool isLockFixed: false
    property bool infoEnabled: true
    property bool horizontal: false
    property bool belowLabel: false
    property bool upPopup: false
    property bool keepSelectionClear: false

    function selectionChanged(value, label) {
        if (!keepSelectionClear) currentSelection = label
        if (superItem) superItem.valueChanged(value)
        console.log("Selection changed: v=" + value + ",l=" + label)
    }

    width: comboSelectionWidth + comboSelectorWidth
    height: comboHeight

    Rectangle {
        anchors.fill: parent
        radius: props.u5
        color: combo.comboSelectionColor
        Text {
            x: props.u10
            anchors.verticalCenter: parent.verticalCenter
            width: combo.comboSelectionWidth - props.u10
            elide: Text.ElideRight
            text: combo.currentSelection
            color: "#A8A8A8"
            font.family: robotoBold.name
            font.bold: true
            font.pixelSize: props.FT_14
        }
    }
}
