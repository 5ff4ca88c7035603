// A private home for one benchmark run: HOME, the XDG data and config folders and TMPDIR in a fresh
// folder under the temporary folder, removed at the end, so that no run reads or writes the user's
// own jobs, settings or profiles.
#pragma once

#include <QDir>
#include <QString>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

struct BenchHome
{
    std::string root;

    explicit BenchHome(const char* prefix)
    {
        std::string base = "/tmp";
        if (const char* t = std::getenv("TMPDIR"); t && *t) base = t;
        std::string name = base + "/" + prefix + "-XXXXXX";
        if (!mkdtemp(name.data())) std::abort();
        root = name;
        for (const auto& v : variables()) QDir().mkpath(QString::fromStdString(v.second));
    }
    ~BenchHome() { QDir(QString::fromStdString(root)).removeRecursively(); }
    BenchHome(const BenchHome&) = delete;
    BenchHome& operator=(const BenchHome&) = delete;

    // The environment variables that point into the home, with their folders.
    std::vector<std::pair<std::string, std::string>> variables() const
    {
        return {{"HOME", root + "/home"},
                {"XDG_DATA_HOME", root + "/home/.local/share"},
                {"XDG_CONFIG_HOME", root + "/home/.config"},
                {"TMPDIR", root + "/tmp"}};
    }

    // For a run in this process.
    void setInProcess() const
    {
        for (const auto& v : variables()) setenv(v.first.c_str(), v.second.c_str(), 1);
    }
};
