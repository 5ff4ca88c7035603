// A measurement file as LittleCMS reads it (its IT8/CGATS reader), freed with its handle: the
// independent check of the CGATS files we read and write.
#pragma once

#include <lcms2.h>

#include <memory>

struct It8Deleter
{
    void operator()(void* h) const { cmsIT8Free(h); }
};
using It8 = std::unique_ptr<void, It8Deleter>;
