// The folder of the files that ship with the program (style configuration, translations, manuals,
// pictures, the sample job's templates).
//
// They lie in <prefix>/share/vexa5 beside <prefix>/bin (the build tree has the same layout). The
// environment variable VEXA5_SHARE_DIR names another folder instead, for running from
// elsewhere and for tests; it is the only place that folder is decided.
#pragma once

#include <QString>

namespace vx_platform {

// $VEXA5_SHARE_DIR when set and not empty, else the program's folder + "/../share/vexa5"; absolute,
// without a trailing "/". Not checked or created.
QString resourcesFolder();

} // namespace vx_platform
