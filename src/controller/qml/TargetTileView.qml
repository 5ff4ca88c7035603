import QtQuick 2.5

// One target of the targets overview: its picture, name and model.
Item {
    id: root

    property string targetName: ""
    property string jobModel: ""
    property string jobIcon: ""
    property string iconTint: "transparent"
    property bool isC1InsteadOfDCP: false
    property real w: props.u300
    property real h: props.u280
    property real m: props.u30

    width: w
    height: h

    TargetIcon {
        id: icon
        objectName: "tileIcon"
        ticon: root.jobIcon
        iconTint: root.iconTint
        isC1InsteadOfDCP: root.isC1InsteadOfDCP
        icon_w: root.w - 4 * root.m
        icon_h: root.h - 5 * root.m
        m: root.m
    }
    Column {
        x: icon.x + icon.m
        y: icon.height
        Text {
            objectName: "tileName"
            width: icon.icon_w
            height: props.u20
            text: root.targetName
            elide: Text.ElideRight
            color: "#1C1F27"
            font.family: robotoMedium.name
            font.weight: Font.Medium
            font.pixelSize: props.FT_18
        }
        Text {
            objectName: "tileModel"
            width: icon.icon_w
            height: props.u20
            text: root.jobModel
            elide: Text.ElideRight
            color: "#A0A1A1"
            font.family: robotoMedium.name
            font.weight: Font.Medium
            font.pixelSize: props.FT_14
        }
    }
}
