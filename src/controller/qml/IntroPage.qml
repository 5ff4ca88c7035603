import QtQuick 2.5
import "script.js" as Script

// The illustrated pages of the introduction: three sections of picture, title and help text.
PageBase {
    id: root
    objectName: "introPage"
    height: mainRect.usableHeight - props.u50

    property int page: 0
    property var titles: ["", "", ""]
    property var contents: ["", "", ""]
    readonly property var pictures: [
        ["01-DragDrop.jpg", "02-Place-Grid.jpg", "03-Tools.jpg"],
        ["04-Expert-Mode.jpg", "05-Multi-Target.jpg", "06-Illuminants.jpg"],
        ["07-Signal-Colours.jpg", "08-Quality-Statistics.jpg", "09-Compare-Profiles.jpg"],
        ["10-Create-Jobs.jpg", "11-Manage-Jobs.jpg", "12-Edit-Jobs.jpg"]]

    function show(pageNumber, title1, title2, title3, content1, content2, content3) {
        page = pageNumber
        state = "PAGE" + pageNumber
        titles = [title1, title2, title3]
        contents = [content1, content2, content3]
        visible = true
    }

    states: [
        State { name: "PAGE1" }, State { name: "PAGE2" }, State { name: "PAGE3" }, State { name: "PAGE4" }
    ]

    // The pictures are as wide as their sections; on a short window they lose height (and width
    // with it) so that the titles and the longest help text stay above the bottom bar's logo and
    // dots (which stand u30 into the bar).
    property real textsHeight: 0
    function measureTexts() {
        var h = 0
        for (var i = 0; i < sections.count; ++i) {
            var section = sections.itemAt(i)
            if (section) h = Math.max(h, section.textHeight)
        }
        textsHeight = h
    }
    readonly property real pictureHeight: Math.max(props.u100, Math.min(width / 3 * 364 / 394,
        height - props.u70 - props.u80 - textsHeight))

    // the pictures' own background, where smaller pictures leave room at their sides
    Rectangle {
        width: parent.width
        height: root.pictureHeight
        color: "#E3E6EB"
    }

    Row {
        width: parent.width
        Repeater {
            id: sections
            model: 3
            Item {
                readonly property real textHeight: introText.height
                onTextHeightChanged: root.measureTexts()
                width: root.width / 3
                height: root.height - props.u100
                Image {
                    id: picture
                    objectName: "introPicture" + index
                    width: parent.width
                    height: root.pictureHeight
                    source: root.page >= 1 && root.page <= 4 ? "qrc:/assets/" + root.pictures[root.page - 1][index] : ""
                    fillMode: Image.PreserveAspectFit
                }
                Text {
                    id: sectionTitle
                    objectName: "introTitle" + index
                    anchors.top: picture.bottom
                    anchors.topMargin: props.u20
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: root.titles[index]
                    font.family: "Roboto"
                    font.bold: true
                    font.pixelSize: props.FT_24
                    color: "#1C1F27"
                }
                Text {
                    id: introText
                    objectName: "introText" + index
                    anchors.top: sectionTitle.top
                    anchors.topMargin: props.u50
                    x: props.u40
                    width: parent.width - 2 * props.u40
                    text: root.contents[index]
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignLeft
                    lineHeight: 1.3
                    font.family: "Roboto"
                    font.weight: Font.Light
                    font.pixelSize: props.FT_14
                    font.letterSpacing: 1
                    color: "#1C1F27"
                }
            }
        }
    }

    // the arrows stand beside the pictures' lower half
    readonly property real arrowY: Math.min((mainRect.height - back.height) / 2 - props.u100,
                                            pictureHeight - back.height - props.u10)

    IntroArrow {
        id: back
        objectName: "introBack"
        parentItem: back
        pointsBack: true
        x: props.u25
        y: root.arrowY
        label: qsTr("Back")
        function onClicked() { Script.goIntroPage(root.page - 1) }
    }
    IntroArrow {
        id: next
        objectName: "introNext"
        parentItem: next
        anchors.right: parent.right
        anchors.rightMargin: props.u60
        y: root.arrowY
        label: root.page === 4 ? qsTr("Start profiling") : qsTr("Next")
        function onClicked() {
            if (root.page === 4) Script.goFrontPage(false)
            else Script.goIntroPage(root.page + 1)
        }
    }

    BottomIntroPage {
        anchors.bottom: parent.bottom
        pageNumber: root.page
    }
}
