// Where the framework finds the files that ship with the program. Its "Resources" folder is the
// program's resources folder (vx_Application::resourcesDirPath: <prefix>/share/vexa5, or
// $VEXA5_SHARE_DIR), and the folder of the bundle's "Contents" is the installation prefix two
// levels above it.
#pragma once

#include <QString>

// The installation prefix: the folder two levels above the resources folder.
QString qmrkContentsPath();

// The resources folder. Style configuration, translations, pictures.
QString qmrkResourcesPath();

// A picture of the bundle: resources + "/" + name when it exists, else in "pics_oem/" when that
// exists, else the path in "Images/" (taken without a test).
QString qmrkPictureFile(const QString& name);

// The language as it may enter a file name: a code of two letters a-z, anything else "en".
QString qmrkFileLanguage(const QString& language);
