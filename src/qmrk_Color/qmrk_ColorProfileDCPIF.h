#pragma once
// The interface of DNG camera profiles (".dcp"): the rendering of camera images through the
// profile, and the raw converter's camera-profile folder and its list.

#include "qmrk_ColorProfileIF.h"

class qmrk_ColorImageIF;

class qmrk_ColorProfileDCPIF : public qmrk_ColorProfileIF
{
public:
    // Renders a camera image through the profile into 16-bit XYZ; the per-channel factors (may
    // be null) are accepted for the callers' sake and do not enter the computation.
    virtual bool matchImage(const qmrk_ColorImageIF& source, qmrk_ColorImageIF& destination,
                            const double* factors) const = 0;

    // $XDG_DATA_HOME + "/Adobe/CameraRaw/CameraProfiles/"; empty without a data folder. Neither
    // checked nor created.
    static QString dcpProfileBasePath();
    // The readable "*.dcp" files of that folder (letter case ignored), named by their complete
    // base name and sorted by name; empty when the folder is missing.
    static ProfileList getDcpProfileList();
};
