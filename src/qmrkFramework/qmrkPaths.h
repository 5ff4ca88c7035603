// Where the framework finds the files that ship with the program. The folder of the bundle's
// "Contents" is the installation prefix (the folder above bin/; the build tree has the same layout),
// and its "Resources" is <prefix>/share/vexa5. The environment variable VEXA5_PREFIX replaces the
// prefix, for running from elsewhere and for tests.
#pragma once

#include <QString>

// The installation prefix: $VEXA5_PREFIX when set, else the folder above the program's folder.
QString qmrkContentsPath();

// The resources folder: contents + "/share/vexa5". Style configuration, translations, pictures.
QString qmrkResourcesPath();
QString qmrkResourcesPath(const QString& contents);

// A picture of the bundle: resources + "/" + name when it exists, else in "pics_oem/" when that
// exists, else the path in "Images/" (taken without a test).
QString qmrkPictureFile(const QString& name);

// The language as it may enter a file name: a code of two letters a-z, anything else "en".
QString qmrkFileLanguage(const QString& language);
