// What the profiling run, the chart view and the QA overlay read of a job's expert settings: each
// parameter as its text and as the typed value its consumer needs.
#pragma once

#include <QString>

class vx_jobExpertSettingsIF
{
public:
    virtual ~vx_jobExpertSettingsIF() = default;

    virtual QString profileTypeCamera() const = 0;
    virtual QString profileTypeC1() const = 0;
    virtual QString profileTypeICC() const = 0;
    virtual QString profileOptimization() const = 0;
    virtual QString qualityControl() const = 0;
    virtual QString shading() const = 0;
    virtual QString batchMode() const = 0;
    virtual QString illuminantCamera() const = 0;
    virtual QString illuminantICC() const = 0;
    virtual QString exposureOffset() const = 0;
    virtual QString whitePoint() const = 0;
    virtual QString connectionSpace() const = 0;
    virtual QString grayWeight() const = 0;
    virtual QString observer() const = 0;
    virtual bool useCustomInfo() const = 0;
    // The method numbers of the profile computation.
    virtual int profileTypeCameraVal() const = 0;
    virtual int profileTypeC1Val() const = 0;
    virtual bool profileTypeC1IsPhoto() const = 0;
    virtual bool profileTypeC1IsFilmStd() const = 0;
    virtual int profileTypeICCVal() const = 0;
    // The colour-difference formula (qmrk_ColorimetryIF::dE_type).
    virtual int profileOptimizationVal() const = 0;
    // 0 one shot as shot, 1 a daylight and a tungsten shot.
    virtual int illuminantCameraVal() const = 0;
    // csContext::Illuminant; 0 a custom illuminant, whose file the text names.
    virtual int illuminantICCVal() const = 0;
    // Exposure offset in stops.
    virtual double exposureOffsetVal() const = 0;
    virtual bool connectionSpaceXYZ() const = 0;
    virtual int grayWeightVal() const = 0;
    // csContext::Observer.
    virtual int observerVal() const = 0;
    virtual bool shadingIsOn() const = 0;
    virtual bool autoExposureIsOn() const = 0;
};
