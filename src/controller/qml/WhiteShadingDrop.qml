import QtQuick 2.5

// The drop box of the white image page: the film curve box, driven by the white image's load.
FilmCurveExtractionDrop {
    progressKey: "WhiteProgress"
    browseText: qsTr("or click to browse White Image for Shading")
    nameFilters: [qsTr("All files (*)")]

    function dropFile(url) { vexaQt.dropWhite(String(url)) }
}
