import QtQuick 2.5

// The bottom bar of the white image page: BACK only.
FilmCurveBottomBar {
    showHelp: false
}
