// The smallest root page with the chart item: a window the item fills, with the picker's loupe.
#pragma once

inline const char* const kChartItemPage = "import QtQuick 2.5\nimport QtQuick.Window 2.2\nimport CppImage 1.0\n"
                                          "import CppZoomedArea 1.0\n"
                                          "Window { width: 400; height: 300; visible: true\n"
                                          "    CppImageWidget { anchors.fill: parent }\n"
                                          "    CppZoomedArea { width: sampleWidth; height: sampleHeight } }\n";
