import QtQuick 2.5

// Asks for the white image that corrects uneven lighting.
PageBase {
    objectName: "whiteShading"
}
