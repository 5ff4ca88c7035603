// A private home folder for a run of the program or of a test program, so that it neither reads
// nor writes the user's own jobs, settings, profiles and caches, and does not depend on what the
// machine has installed in its shared folders.
//
// The folder is made fresh under $TMPDIR (or /tmp); the environment is pointed into it before Qt
// starts: HOME, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME, TMPDIR and XDG_RUNTIME_DIR, and
// with SystemFolders::Own also the system's data and config folders (XDG_DATA_DIRS: colour
// profiles, XDG_CONFIG_DIRS: settings given for all users), the fonts (fontconfig sees only the
// fonts scripts/install-deps.sh installs), the locale ("C", which the program reads as English)
// and the desktop's theme and scaling.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>
#include <string>

enum class vxSystemFolders
{
    Machine, // the machine's data and config folders, fonts, locale and desktop as they are
    Own,     // folders of the run's own (empty), fixed fonts, locale and desktop: the tests' world
};

namespace vx_private_home_detail {

// Only the fonts of the packages the tests install, the generic families mapped onto them and any
// other family falling back to sans-serif (as the systems' own 49-sansserif.conf does), whatever
// else the machine has and however its desktop configures fonts.
inline bool writeFontConfig(const std::string& root)
{
    const std::string text =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
        "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
        "  <dir>/usr/share/fonts/truetype/roboto</dir>\n"
        "  <cachedir>/var/cache/fontconfig</cachedir>\n"
        "  <cachedir>" + root + "/home/.cache/fontconfig</cachedir>\n"
        "  <match target=\"pattern\">\n"
        "    <test qual=\"all\" name=\"family\" compare=\"not_eq\"><string>sans-serif</string></test>\n"
        "    <test qual=\"all\" name=\"family\" compare=\"not_eq\"><string>serif</string></test>\n"
        "    <test qual=\"all\" name=\"family\" compare=\"not_eq\"><string>monospace</string></test>\n"
        "    <edit name=\"family\" mode=\"append_last\"><string>sans-serif</string></edit>\n"
        "  </match>\n"
        "  <alias><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>\n"
        "  <alias><family>serif</family><prefer><family>DejaVu Serif</family></prefer></alias>\n"
        "  <alias><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>\n"
        "</fontconfig>\n";
    QFile f(QString::fromStdString(root + "/fonts.conf"));
    return f.open(QIODevice::WriteOnly) && f.write(text.data(), qint64(text.size())) == qint64(text.size());
}

} // namespace vx_private_home_detail

// Makes the folder <$TMPDIR>/<prefix>-XXXXXX with home/ (.local/share, .config, .cache), tmp/ and
// runtime/ (mode 0700) and points the environment into it; returns the folder, empty when it
// could not be made (the environment is then unchanged). The caller removes it when done.
inline std::string vxMakePrivateHome(const char* prefix, vxSystemFolders system)
{
    std::string base = "/tmp";
    if (const char* t = std::getenv("TMPDIR"); t && *t) base = t;
    std::string root = base + "/" + prefix + "-XXXXXX";
    if (!mkdtemp(root.data())) return std::string();
    const QString r = QString::fromStdString(root);
    for (const char* d : {"/home/.local/share", "/home/.config", "/home/.cache", "/tmp", "/runtime"})
        if (!QDir().mkpath(r + QLatin1String(d))) return std::string();
    QFile::setPermissions(r + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (system == vxSystemFolders::Own && !vx_private_home_detail::writeFontConfig(root)) return std::string();

    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/home/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/home/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/home/.cache").c_str(), 1);
    setenv("TMPDIR", (root + "/tmp").c_str(), 1);
    // A desktop's own runtime folder holds its display's socket (Wayland): kept for a run on it.
    if (system == vxSystemFolders::Own || !std::getenv("XDG_RUNTIME_DIR"))
        setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    if (system == vxSystemFolders::Machine) return root;

    // the system's folders as the XDG rule names them, in the private folder (not made: missing
    // folders are the normal case)
    setenv("XDG_DATA_DIRS", (root + "/usr/local/share:" + root + "/usr/share").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (root + "/etc/xdg").c_str(), 1);
    setenv("FONTCONFIG_FILE", (root + "/fonts.conf").c_str(), 1);
    // A test program started by another test keeps the locale and desktop variables that test
    // gave it (the locale a case asks for, say): they are made fixed once, by the outermost run.
    if (std::getenv("VX_FIXED_LOCALE_AND_DESKTOP")) return root;
    setenv("VX_FIXED_LOCALE_AND_DESKTOP", "1", 1);
    // the "C" locale in UTF-8 for every category and no list of message languages
    for (const char* name : {"LC_ALL", "LANGUAGE", "LC_CTYPE", "LC_NUMERIC", "LC_TIME", "LC_COLLATE", "LC_MONETARY",
                             "LC_MESSAGES", "LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT",
                             "LC_IDENTIFICATION"})
        unsetenv(name);
    setenv("LANG", "C.UTF-8", 1);
    // no desktop's theme, style, fonts or scaling
    for (const char* name : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR",
                             "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING",
                             "QT_FONT_DPI", "QT_SCALE_FACTOR_ROUNDING_POLICY"})
        unsetenv(name);
    return root;
}
