// CGATS chart texts with RGB device values, as the chart renderer reads them.
#pragma once

#include <QString>

#include <string>
#include <vector>

struct ChartPatch
{
    std::string name;
    double r, g, b;
};

// A chart text of the given patches; extra header lines (keys such as "DataRange=") go before the
// data format, a comment's first line into a BEGIN_COMMENT block when given.
inline std::string chartText(const std::vector<ChartPatch>& patches, const std::string& header = "",
                             const std::string& comment = "", const char* format = "RGB_R RGB_G RGB_B")
{
    std::string t = "CGATS.17\nORIGINATOR \"test\"\n";
    if (!comment.empty())
        t += "BEGIN_COMMENT\n" + comment + "\nEND_COMMENT\n";
    t += header;
    t += "NUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID " + std::string(format) + "\nEND_DATA_FORMAT\n";
    t += "NUMBER_OF_SETS " + std::to_string(patches.size()) + "\nBEGIN_DATA\n";
    for (const ChartPatch& p : patches)
        t += p.name + " " + std::to_string(p.r) + " " + std::to_string(p.g) + " " + std::to_string(p.b) + "\n";
    return t + "END_DATA\n";
}

// n patches named P1, P2, ... whose values tell them apart: (i, 2i, 255 - i).
inline std::vector<ChartPatch> numberedPatches(int n)
{
    std::vector<ChartPatch> p;
    for (int i = 0; i < n; ++i)
        p.push_back({"P" + std::to_string(i + 1), double(i), double(2 * i), double(255 - i)});
    return p;
}
