import QtQuick 2.5

// The top bar of the quality stage: the mascot tile, the target selector, the statistics of the
// chart item (formula, the delta E at the quantile slider and the exposure it holds at, the dot of
// the overall mean against its threshold, the slider) and REPORT.
Item {
    id: bar

    property var superItem: null
    property var chartItem: null
    property alias selector: selector
    property alias slider: slider

    width: mainRect.width
    height: props.u75

    Rectangle {
        id: tile
        width: props.u100
        height: parent.height
        color: "#C9D1DB"
        Image {
            anchors.centerIn: parent
            source: "qrc:/assets/icon-owl-main.png"
        }
    }

    TargetsAndShotsSelector {
        id: selector
        objectName: "qaTargetSelector"
        x: tile.width
        width: Math.max(0, statistics.x - x)
        height: parent.height
    }

    Rectangle {
        anchors.left: selector.right
        anchors.right: parent.right
        height: parent.height
        color: "#F0F0F0"
    }

    Row {
        id: statistics
        objectName: "qaStatistics"
        // the exposure note widens the row to the left, so that the slider stays in place
        x: bar.width - reportButton.width - props.u20 - props.u400
           - (exposure.visible ? exposure.width + spacing : 0)
        y: props.u20
        width: props.u250
        height: props.u35
        spacing: props.u10

        Text {
            objectName: "deltaLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: bar.chartItem && bar.chartItem.deltaLabel !== "" ? bar.chartItem.deltaLabel : "E-94:"
            color: "#A9B18B"
            font.family: robotoBold.name
            font.bold: true
            font.pixelSize: props.FT_16
        }
        // a fixed width, so that the dot and the slider stay in place
        Text {
            objectName: "deltaEValue"
            anchors.verticalCenter: parent.verticalCenter
            width: props.u30
            horizontalAlignment: Text.AlignRight
            text: bar.chartItem ? bar.chartItem.deltaEValue : ""
            color: "#A9B18B"
            font.family: robotoBold.name
            font.bold: true
            font.pixelSize: props.FT_16
        }
        // the exposure the figure holds at, where the profile leaves it to the raw converter, and
        // whether the chart's white is clipped in the shot; a note wider than the room left beside
        // the target tiles (and a spacing apart from them) wraps, so that every tile stays whole
        // (the tiles of a job of two shots beside a German note), though never narrower than u150
        Text {
            id: exposure
            objectName: "deltaEExposure"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(noteMetrics.width + 1,
                            Math.max(props.u150, bar.width - reportButton.width - props.u20 - props.u400
                                                 - 2 * statistics.spacing - tile.width - selector.tilesWidth))
            wrapMode: Text.WordWrap
            visible: text !== ""
            text: bar.chartItem ? [bar.chartItem.exposureNote, bar.chartItem.clippedNote, bar.chartItem.whiteBalanceNote]
                                  .filter(function(note) { return note !== "" }).join(", ") : ""
            color: "#A9B18B"
            font.family: robotoBold.name
            font.bold: true
            font.pixelSize: props.FT_16
            TextMetrics { id: noteMetrics; font: exposure.font; text: exposure.text }
        }
        Rectangle {
            objectName: "deltaEDot"
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: 3
            // red on the shot that spoils the profile; a shot beyond the limit only through
            // another shot of the run, which the result names, in the warning's orange
            color: !bar.chartItem ? "red" : bar.chartItem.deltaEIsGood ? "light green"
                   : bar.chartItem.deltaESpoiledByAnotherShot ? "orange" : "red"
        }
        ZoomSlider {
            id: slider
            objectName: "qaSlider"
            anchors.verticalCenter: parent.verticalCenter
            width: 200
            maxpercent: 1
            showReset: false
            showMarkers: true

            function zoomChanged(value) { if (bar.chartItem) bar.chartItem.qaSliderValue = value }
        }
    }

    BasicButton {
        id: reportButton
        objectName: "reportButton"
        parentItem: reportButton
        anchors.right: parent.right
        anchors.rightMargin: props.u20
        anchors.verticalCenter: parent.verticalCenter
        label: qsTr("REPORT")
        icon: "qrc:/assets/icon-pdf-report.png"
        iconLeft: true
        nobackground: true
        textColor: "#9C9FB7"

        function onClicked() { if (bar.superItem) bar.superItem.writeReport() }
    }
}
