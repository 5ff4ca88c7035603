// libFuzzer entry of the "ScanPrefs" reader: any text must be read inside its buffer, and only
// the fields the file may name can change; added_point_file stays terminated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ScanPrefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size heap copy, so that any read past the text is caught.
    std::vector<char> text(data, data + size);
    DATA_FLAGS prefs;
    std::memset(&prefs, 0x5a, sizeof prefs);
    prefs.added_point_file[sizeof prefs.added_point_file - 1] = '\0';
    DATA_FLAGS before = prefs;
    ReadScanPrefsText(text.data(), long(text.size()), &prefs);

    // Fields no keyword names stay as they were.
    if (std::memcmp(prefs.white_XYZ, before.white_XYZ, sizeof prefs.white_XYZ) != 0) std::abort();
    if (std::memcmp(&prefs.white_L, &before.white_L, sizeof prefs.white_L) != 0) std::abort();
    if (prefs.add_white_points != before.add_white_points || prefs.map_rgb != before.map_rgb) std::abort();
    if (std::memchr(prefs.added_point_file, 0, sizeof prefs.added_point_file) == nullptr) std::abort();
    const unsigned char flags[] = {prefs.map_relative, prefs.map_absolute, prefs.map_white_maintain_hue,
                                   prefs.map_black_to_zero, prefs.map_black_maintain_hue, prefs.map_in_XYZ,
                                   prefs.map_in_LAB, prefs.iterate_on_gamma, prefs.iterate_on_gamma_basic,
                                   prefs.add_points_out_of_gamut, prefs.merge_transform_with_alt,
                                   prefs.maintain_original_gray};
    for (unsigned char f : flags)
        if (f != 0 && f != 1 && f != 0x5a) std::abort();
    return 0;
}
