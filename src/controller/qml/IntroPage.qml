import QtQuick 2.5

// The illustrated pages of the introduction: three sections of picture, title and help text.
PageBase {
    objectName: "introPage"

    property int page: 0
    property var titles: ["", "", ""]
    property var contents: ["", "", ""]

    function show(pageNumber, title1, title2, title3, content1, content2, content3) {
        page = pageNumber
        titles = [title1, title2, title3]
        contents = [content1, content2, content3]
        visible = true
    }
}
