// Small patch sets for the tests of the preparation operations, written as tables.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "CollectData.h"
#include "ColorScience/ColorConversions.h"

struct TestPatch
{
    const char* control;
    std::vector<float> device;  // as many values as given
    LABCol lab;
    const char* name = "";
};

// A set of the given spaces; every record gets its device values, its Lab and the XYZ of that Lab.
inline std::unique_ptr<CollectData> makeSet(uint32_t space, int channels, uint32_t space2,
                                            const std::vector<TestPatch>& patches)
{
    auto s = std::make_unique<CollectData>();
    s->colorSpace = space;
    s->channels = int16_t(channels);
    s->colorSpace2 = space2;
    s->channels2 = space2 == kPDSigNone ? 0 : 3;
    s->mAllocate(int32_t(patches.size()));
    for (size_t i = 0; i < patches.size(); ++i) {
        G_COLOR& c = s->colors[i];
        PDCopyText(c.control, patches[i].control);
        PDCopyText(c.name, patches[i].name);
        c.sampleId = int32_t(i);
        for (size_t k = 0; k < patches[i].device.size(); ++k)
            c.device[k] = patches[i].device[k];
        c.lab = patches[i].lab;
        Lab2XYZ(&c.lab, &c.xyz);
    }
    return s;
}

// A reference set holding XYZ: the records' XYZ are given, their Lab computed.
inline std::unique_ptr<CollectData> makeXYZSet(const std::vector<XYZCol>& xyz,
                                               const std::vector<const char*>& controls = {})
{
    auto s = std::make_unique<CollectData>();
    s->colorSpace = kPDSigXYZ;
    s->mAllocate(int32_t(xyz.size()));
    for (size_t i = 0; i < xyz.size(); ++i) {
        s->colors[i].xyz = xyz[i];
        XYZ2Lab(&s->colors[i].xyz, &s->colors[i].lab);
        if (i < controls.size())
            PDCopyText(s->colors[i].control, controls[i]);
    }
    return s;
}

inline std::string controlsOf(const CollectData* s)
{
    std::string out;
    for (int32_t i = 0; i < s->count; ++i)
        out += std::string(i ? " " : "") + s->colors[i].control;
    return out;
}

// A copy of a set, to compare with after an operation that must leave it alone.
inline std::unique_ptr<CollectData> copyOf(const CollectData* s)
{
    auto c = std::make_unique<CollectData>();
    s->mCopy(c.get());
    return c;
}

// A neutral grey of medium lightness.
const LABCol kGrey = {50.0f, 0.0f, 0.0f};
