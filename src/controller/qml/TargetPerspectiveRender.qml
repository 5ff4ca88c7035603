import QtQuick 2.5

// The waving target picture of a job card: the target picture tilted back into space and gently
// waving over its grey shadow. The picture's colours are lifted into a half tone tinted by the
// target's kind. Two animations: the next target bouncing in, and the picture fading away.
// The shaders keep to GLSL ES 1.0 so that every OpenGL, also a software one, runs them.
Item {
    id: root

    property real posx: 0
    property real posy: 0
    property real shadowOffset: 0
    property real sizew: props.u500
    property real sizeh: props.u300
    property string ticon: ""
    property string ttint: ""
    property bool halftone: true
    property int moveInTime: 1500
    property real moveInOffsetX: 800
    property real moveInOffsetY: 450
    // holds the wave at phase 0, so that the picture stands still (for pictures taken of it)
    property bool holdWave: false
    readonly property alias pictureStatus: pictureSource.status

    // the layers' shared opacity and their way in (1: the full offsets, 0: in place)
    property real layerOpacity: 1
    property real moveIn: 0

    function setOpacity(value) {
        fade.stop()
        layerOpacity = value
        if (!moveInAnimation.running) state = "IDLE"
    }
    function fadeAway() {
        fade.stop()
        state = "FADE"
        fade.start()
    }
    function nextTargetAnimation() {
        moveInAnimation.stop()
        state = "MOVEIN"
        moveInAnimation.start()
    }

    width: sizew
    height: sizeh
    state: "IDLE"
    states: [State { name: "IDLE" }, State { name: "MOVEIN" }, State { name: "FADE" }]

    Image {
        id: shadowSource
        visible: false
        source: "qrc:/assets/shadow.png"
        sourceSize: Qt.size(props.u600, props.u600)
    }
    Image {
        id: pictureSource
        visible: false
        source: root.ticon
        sourceSize: Qt.size(props.u500, props.u300)
        cache: false
    }

    // the shadow in grey, at half strength
    ShaderEffect {
        id: shadowLayer
        objectName: "shadowLayer"
        x: root.posx + root.moveIn * root.moveInOffsetX
        y: root.posy + root.shadowOffset - root.moveIn * root.moveInOffsetY
        width: root.sizew
        height: root.sizeh
        opacity: root.layerOpacity
        property variant source: shadowSource
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform lowp float qt_Opacity;
            void main() {
                lowp vec4 c = texture2D(source, qt_TexCoord0);
                lowp float g = 0.344 * c.r + 0.5 * c.g + 0.156 * c.b;
                gl_FragColor = vec4(g, g, g, c.a * qt_Opacity) * 0.5;
            }"
    }

    ShaderEffect {
        id: pictureLayer
        objectName: "pictureLayer"
        x: root.posx + root.moveIn * root.moveInOffsetX
        y: root.posy - root.moveIn * root.moveInOffsetY
        width: root.sizew
        height: root.sizeh
        opacity: root.layerOpacity
        property variant source: pictureSource
        property real wavePhase: 0
        property real phase: root.holdWave ? 0 : wavePhase
        property real layerWidth: width
        property real layerHeight: height
        // the half tone: (c + lift) × scale; the tint raises the scale of its channels
        property real lift: root.halftone ? 1 : 0
        property vector3d scale: !root.halftone ? Qt.vector3d(1, 1, 1)
            : root.ttint === "yellow" ? Qt.vector3d(0.6, 0.6, 0.5)
            : root.ttint === "blue" ? Qt.vector3d(0.5, 0.5, 0.6) : Qt.vector3d(0.5, 0.5, 0.5)
        mesh: Qt.size(32, 20)
        // leaning back about the horizontal axis through the picture's centre
        transform: Rotation {
            origin.x: pictureLayer.width / 2
            origin.y: pictureLayer.height / 2
            axis { x: 1; y: 0; z: 0 }
            angle: 40
        }
        NumberAnimation on wavePhase {
            from: 0
            to: 2 * Math.PI
            duration: 3457
            loops: Animation.Infinite
            running: root.visible && !root.holdWave
        }
        // The layer's points as points of a plane in space: x and y from -1 to 1 (y squeezed to
        // 0.8), z a cosine wave along x. The plane is turned by -40 degrees about the view axis,
        // scaled by 1.5 and moved to (0.2, 2.3, -4.5), then projected (near 3, far 12) back onto
        // the layer. Matrices are written column by column.
        vertexShader: "
            uniform highp mat4 qt_Matrix;
            attribute highp vec4 qt_Vertex;
            attribute highp vec2 qt_MultiTexCoord0;
            varying highp vec2 qt_TexCoord0;
            uniform highp float phase;
            uniform highp float layerWidth;
            uniform highp float layerHeight;
            void main() {
                qt_TexCoord0 = qt_MultiTexCoord0;
                highp float u = 2.0 * qt_Vertex.x / layerWidth - 1.0;
                highp vec4 n = vec4(u, 0.8 * (2.0 * qt_Vertex.y / layerHeight - 1.0), 0.05 * cos(5.0 * u + phase), 1.0);
                highp mat4 turn = mat4(0.7660444431, -0.6427876097, 0.0, 0.0,
                                       0.6427876097, 0.7660444431, 0.0, 0.0,
                                       0.0, 0.0, 1.0, 0.0,
                                       0.0, 0.0, 0.0, 1.0);
                highp mat4 place = mat4(1.5, 0.0, 0.0, 0.0,
                                        0.0, 1.5, 0.0, 0.0,
                                        0.0, 0.0, 1.5, 0.0,
                                        0.2, 2.3, -4.5, 1.0);
                highp mat4 projection = mat4(3.0, 0.0, 0.0, 0.0,
                                             0.0, 3.0, 0.0, 0.0,
                                             0.0, 0.0, -15.0 / 9.0, -1.0,
                                             0.0, 0.0, -8.0, 1.0);
                highp vec4 p = projection * place * turn * n;
                highp vec2 onLayer = vec2((p.x / p.w + 1.0) * 0.5 * layerWidth, (p.y / p.w + 1.0) * 0.5 * layerHeight);
                gl_Position = qt_Matrix * vec4(onLayer, 0.0, 1.0);
            }"
        fragmentShader: "
            varying highp vec2 qt_TexCoord0;
            uniform sampler2D source;
            uniform lowp float qt_Opacity;
            uniform lowp float lift;
            uniform lowp vec3 scale;
            void main() {
                lowp vec4 c = texture2D(source, qt_TexCoord0);
                lowp vec3 straight = c.a > 0.0 ? c.rgb / c.a : vec3(0.0);
                lowp float a = c.a * qt_Opacity;
                gl_FragColor = vec4((straight + lift) * scale * a, a);
            }"
    }

    NumberAnimation {
        id: moveInAnimation
        target: root
        property: "moveIn"
        from: 1
        to: 0
        duration: root.moveInTime
        easing.type: Easing.OutBounce
        onStopped: if (root.state === "MOVEIN") root.state = "IDLE"
    }
    NumberAnimation {
        id: fade
        target: root
        property: "layerOpacity"
        from: 1
        to: 0
        duration: 900
        easing.type: Easing.InOutQuad
        onStopped: if (root.state === "FADE") root.state = "IDLE"
    }
}
