// Short names of the colour spaces the colour library's images and profiles are made in.
#pragma once

#include "qmrk_ColorProfileIF.h"

constexpr auto kRGB = qmrk_ColorProfileIF::eColorSpace_RGB;
constexpr auto kLab = qmrk_ColorProfileIF::eColorSpace_Lab;
constexpr auto kGray = qmrk_ColorProfileIF::eColorSpace_Gray;
