<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>vx_Application</name>
    <message><source>Preferences...</source><comment>Menu entry</comment><translation>Preferences...</translation></message>
    <message><source>Quit</source><comment>Menu entry</comment><translation>Quit</translation></message>
    <message><source>Help</source><comment>Menu entry</comment><translation>Help</translation></message>
    <message><source>Search for Updates...</source><comment>Menu entry</comment><translation>Search for Updates...</translation></message>
    <message><source>Support...</source><comment>Menu entry</comment><translation>Support...</translation></message>
    <message><source>Show Intro</source><comment>Menu entry</comment><translation>Show Intro</translation></message>
    <message><source>About Quellmarke vexa</source><comment>Menu entry</comment><translation>About Quellmarke vexa</translation></message>
</context>
<context>
    <name>vx_PreferencesDialog</name>
    <message><source>Green until %1 lies above red from %2: color patches from %2 to %1 are shown green, not red. Set the green limit below the red one.</source><translation>Green until %1 lies above red from %2: color patches from %2 to %1 are shown green, not red. Set the green limit below the red one.</translation></message>
    <message><source>english</source><translation>English</translation></message>
    <message><source>german</source><translation>German</translation></message>
    <message><source>ENGLISH: The changed language will take effect after the next start of the program.</source><translation>The changed language will take effect after the next start of the program.</translation></message>
    <message><source>Preferences Dialog</source><translation>Preferences Dialog</translation></message>
    <message><source>∆E in Color Patches: green until</source><translation>∆E in Color Patches: green until</translation></message>
    <message><source>∆E in Color Patches: red starting from</source><translation>∆E in Color Patches: red starting from</translation></message>
    <message><source>∆E in Neutral Patches: red starting from</source><translation>∆E in Neutral Patches: red starting from</translation></message>
    <message><source>Lightness in Neutral Patches: red starting from</source><translation>Lightness in Neutral Patches: red starting from</translation></message>
    <message><source>Chroma in Neutral Patches: red starting from</source><translation>Chroma in Neutral Patches: red starting from</translation></message>
    <message><source>Overall ∆E Average: red starting from</source><translation>Overall ∆E Average: red starting from</translation></message>
    <message><source>Picker Area</source><translation>Picker Area</translation></message>
    <message><source>Picker Values</source><translation>Picker Values</translation></message>
    <message><source>Language</source><translation>Language</translation></message>
    <message><source>french</source><translation>French</translation></message>
    <message><source>italian</source><translation>Italian</translation></message>
    <message><source>spanish</source><translation>Spanish</translation></message>
    <message><source>japanese</source><translation>Japanese</translation></message>
    <message><source>russian</source><translation>Russian</translation></message>
    <message><source>chinese</source><translation>Chinese</translation></message>
    <message><source>GERMAN: Die Spracheinstellungen werden beim nächsten Programmstart übernommen.</source><translation>Die Spracheinstellungen werden beim nächsten Programmstart übernommen.</translation></message>
    <message><source>FRENCH: The changed language will take effect after the next start of the program.</source><translation>The changed language will take effect after the next start of the program.</translation></message>
    <message><source>ITALIAN: The changed language will take effect after the next start of the program.</source><translation>The changed language will take effect after the next start of the program.</translation></message>
    <message><source>SPANISH: The changed language will take effect after the next start of the program.</source><translation>The changed language will take effect after the next start of the program.</translation></message>
    <message><source>JAPANESE: The changed language will take effect after the next start of the program.</source><translation>The changed language will take effect after the next start of the program.</translation></message>
    <message><source>RUSSIAN: The changed language will take effect after the next start of the program.</source><translation>The changed language will take effect after the next start of the program.</translation></message>
    <message><source>CHINESE: The changed language will take effect after the next start of the program.</source><translation>The changed language will take effect after the next start of the program.</translation></message>
    <message><source>&quot;%1&quot; is not a number above 0: the value stays %2.</source><translation>&quot;%1&quot; is not a number above 0: the value stays %2.</translation></message>
</context>
<!-- the controller's alerts about job and set files -->
<context>
    <name>vexaQt</name>
    <message><source>Cannot Save Job</source><translation>Cannot Save Job</translation></message>
    <message><source>Cannot Delete Job</source><translation>Cannot Delete Job</translation></message>
    <message><source>Cannot Save Set</source><translation>Cannot Save Set</translation></message>
    <message><source>Cannot Load Set</source><translation>Cannot Load Set</translation></message>
    <message><source>Cannot Delete Set</source><translation>Cannot Delete Set</translation></message>
    <message><source>The name is empty or holds only spaces: type a name.</source><translation>The name is empty or holds only spaces: type a name.</translation></message>
    <message><source>The name "%1" cannot be used: it must not be empty, begin with a dot or hold "/", "\", "|" or control characters.</source><translation>The name "%1" cannot be used: it must not be empty, begin with a dot or hold "/", "\", "|" or control characters.</translation></message>
    <message><source>The file "%1" cannot be written: %2.</source><translation>The file "%1" cannot be written: %2.</translation></message>
    <message><source>The file "%1" cannot be removed: %2.</source><translation>The file "%1" cannot be removed: %2.</translation></message>
    <message><source>A job with the same name already exists!</source><translation>A job with the same name already exists!</translation></message>
    <message><source>The sets folder "%1" cannot be made.</source><translation>The sets folder "%1" cannot be made.</translation></message>
    <message><source>Reference data not usable</source><translation>Reference data not usable</translation></message>
    <message><source>The reference data '%1' cannot be used for the target '%2': %3. The target keeps its reference data.</source><translation>The reference data '%1' cannot be used for the target '%2': %3. The target keeps its reference data.</translation></message>
</context>
<!-- the names of the custom information fields -->
<context>
    <name>vx_jobInfo</name>
    <message><source>CREATOR</source><translation>CREATOR</translation></message>
    <message><source>CREATOR'S JOB TITLE</source><translation>CREATOR'S JOB TITLE</translation></message>
    <message><source>COMPANY</source><translation>COMPANY</translation></message>
    <message><source>ADDRESS</source><translation>ADDRESS</translation></message>
    <message><source>POSTAL CODE</source><translation>POSTAL CODE</translation></message>
    <message><source>CITY</source><translation>CITY</translation></message>
    <message><source>MAIL ADDRESS</source><translation>MAIL ADDRESS</translation></message>
    <message><source>WEBSITE</source><translation>WEBSITE</translation></message>
    <message><source>COPYRIGHT</source><translation>COPYRIGHT</translation></message>
</context>
<context>
    <name>CppImageWidget</name>
    <message><source>Reference data not usable</source><translation>Reference data not usable</translation></message>
    <message><source>The reference data the job holds for the target '%1' cannot be used: %2.</source><translation>The reference data the job holds for the target '%1' cannot be used: %2.</translation></message>
    <message><source>The reference data '%1' of the target '%2' cannot be used: %3.</source><translation>The reference data '%1' of the target '%2' cannot be used: %3.</translation></message>
    <message><source>Choose the chart's own reference file for the target in the job's settings.</source><translation>Choose the chart's own reference file for the target in the job's settings.</translation></message>
    <message><source>10%/mean/90% ΔE of the patches not clipped:</source><translation>10%/mean/90% ΔE of the patches not clipped:</translation></message>
    <message><source>lightness %1</source><translation>lightness %1</translation></message>
    <message><source>The shot '%1' gives a mean %2 of %3.</source><translation>The shot '%1' gives a mean %2 of %3.</translation></message>
    <message><source>%1 under %2</source><translation>%1 under %2</translation></message>
    <message><source>%1 in '%2'</source><translation>%1 in '%2'</translation></message>
    <message><source>%1 and %2</source><translation>%1 and %2</translation></message>
    <message><source>%1 in the shot '%2': they reach the top of the image's scale, where no profile can tell their colours, so whether the profile is of use is judged on the patches that are not.</source><translation>%1 in the shot '%2': they reach the top of the image's scale, where no profile can tell their colours, so whether the profile is of use is judged on the patches that are not.</translation></message>
    <message><source>%1 in the shot '%2': the profile is made from the patches that are not, and the figures judge each clipped patch as a raw converter renders it.</source><translation>%1 in the shot '%2': the profile is made from the patches that are not, and the figures judge each clipped patch as a raw converter renders it.</translation></message>
    <message><source>The chart cannot be measured in the shot '%1': it is overexposed.</source><translation>The chart cannot be measured in the shot '%1': it is overexposed.</translation></message>
    <message><source>'%1' is %2 EV darker than '%3'</source><translation>'%1' is %2 EV darker than '%3'</translation></message>
    <message><source>'%1' is %2 EV brighter than '%3'</source><translation>'%1' is %2 EV brighter than '%3'</translation></message>
    <message><source>The shots of the chart were exposed differently: %1.</source><translation>The shots of the chart were exposed differently: %1.</translation></message>
    <message><source>A camera profile of this type holds the exposure of a fixed repro set-up in its tone curve, so a profile made from shots at different exposures renders none of them right. No profile was written.</source><translation>A camera profile of this type holds the exposure of a fixed repro set-up in its tone curve, so a profile made from shots at different exposures renders none of them right. No profile was written.</translation></message>
    <message><source>An ICC profile renders the values of an image as they are, so a profile made from shots at different exposures renders none of them right. No profile was written.</source><translation>An ICC profile renders the values of an image as they are, so a profile made from shots at different exposures renders none of them right. No profile was written.</translation></message>
    <message><source>Shoot the charts again at one exposure, or choose Photography or Repro+, which leave the exposure to the raw converter.</source><translation>Shoot the charts again at one exposure, or choose Photography or Repro+, which leave the exposure to the raw converter.</translation></message>
    <message><source>Shoot the charts again at one exposure, with Auto Exposure off: it brings each shot to the top of its own scale.</source><translation>Shoot the charts again at one exposure, with Auto Exposure off: it brings each shot to the top of its own scale.</translation></message>
    <message><source>Shoot the charts again at one exposure, or choose Auto Exposure, which brings each shot to the top of its scale.</source><translation>Shoot the charts again at one exposure, or choose Auto Exposure, which brings each shot to the top of its scale.</translation></message>
    <message><source>Glare lies over too many of the chart's patches in '%1' for its exposure to be read.</source><translation>Glare lies over too many of the chart's patches in '%1' for its exposure to be read.</translation></message>
    <message><source>The light falls off too unevenly across the chart in '%1' for its exposure to be read.</source><translation>The light falls off too unevenly across the chart in '%1' for its exposure to be read.</translation></message>
    <message><source>A profile of this type holds one exposure, and the shots cannot be shown to share one. No profile was written.</source><translation>A profile of this type holds one exposure, and the shots cannot be shown to share one. No profile was written.</translation></message>
    <message><source>Shoot the chart again in even light, with no lamp or window reflected in it.</source><translation>Shoot the chart again in even light, with no lamp or window reflected in it.</translation></message>
    <message><source>Error</source><translation>Error</translation></message>
    <message><source>No Reference Data in job!</source><translation>No Reference Data in job!</translation></message>
    <message><source>Error loading Job</source><translation>Error loading Job</translation></message>
    <message><source>Error, either targetdefinition or reference data are malformed</source><translation>Error, either targetdefinition or reference data are malformed</translation></message>
    <message><source>PDF Documents (*.pdf)</source><translation>PDF Documents (*.pdf)</translation></message>
    <message><source>Illuminant holds no light</source><translation>Illuminant holds no light</translation></message>
    <message><source>The reference data are spectra, to be seen under the illuminant '%1', but its file '%2' holds no light: none of its values is above 0. No profile was written. Correct the illuminant's file, or choose another illuminant for the reference data.</source><translation>The reference data are spectra, to be seen under the illuminant '%1', but its file '%2' holds no light: none of its values is above 0. No profile was written. Correct the illuminant's file, or choose another illuminant for the reference data.</translation></message>
</context>
<!-- a reference file's parse errors; the manual's file name -->
<context>
    <name>QObject</name>
    <message><source>ORIGINATOR is missing</source><translation>ORIGINATOR is missing</translation></message>
    <message><source>DESCRIPTOR is missing</source><translation>DESCRIPTOR is missing</translation></message>
    <message><source>CREATED is missing</source><translation>CREATED is missing</translation></message>
    <message><source>manual</source><translation>manual</translation></message>
</context>
<context>
    <name>vx_Job</name>
    <message><source>they are not measurement data in CGATS form</source><translation>they are not measurement data in CGATS form</translation></message>
    <message><source>the chart's definition that goes with them cannot be read</source><translation>the chart's definition that goes with them cannot be read</translation></message>
    <message><source>they cannot be read as CGATS text</source><translation>they cannot be read as CGATS text</translation></message>
    <message><source>they cannot be read as CGATS text (%1)</source><translation>they cannot be read as CGATS text (%1)</translation></message>
    <message><source>they hold no values of the chart's patches that can be used (Lab, XYZ or spectra)</source><translation>they hold no values of the chart's patches that can be used (Lab, XYZ or spectra)</translation></message>
    <message><source>Unnamed</source><translation>Unnamed</translation></message>
    <message><source>the data set %1 ('%2') holds %3 values where NUMBER_OF_FIELDS names %4</source><translation>the data set %1 ('%2') holds %3 values where NUMBER_OF_FIELDS names %4</translation></message>
    <message><source>the data set %1 ('%2') holds no value for %3</source><translation>the data set %1 ('%2') holds no value for %3</translation></message>
    <message><source>the data set %1 ('%2') holds '%3' for %4, which is no number a colour can have</source><translation>the data set %1 ('%2') holds '%3' for %4, which is no number a colour can have</translation></message>
    <message><source>they hold %1 data sets where the chart's definition has %2 patches</source><translation>they hold %1 data sets where the chart's definition has %2 patches</translation></message>
    <message><source>it cannot be read (%1)</source><translation>it cannot be read (%1)</translation></message>
</context>
<context>
    <name>vx_Report</name>
    <message><source>DeltaE of lightness</source><translation>DeltaE of lightness</translation></message>
    <message><source>Quellmarke vexa Profile Report</source><translation>Quellmarke vexa Profile Report</translation></message>
    <message><source>Camera Model:</source><translation>Camera Model:</translation></message>
    <message><source>Target File Name:</source><translation>Target File Name:</translation></message>
    <message><source>Exposure Time:</source><translation>Exposure Time:</translation></message>
    <message><source>f-stop:</source><translation>f-stop:</translation></message>
    <message><source>ISO Speed:</source><translation>ISO Speed:</translation></message>
    <message><source>Focal Length:</source><translation>Focal Length:</translation></message>
    <message><source>Profile Name:</source><translation>Profile Name:</translation></message>
    <message><source>Profile Type:</source><translation>Profile Type:</translation></message>
    <message><source>DeltaE</source><translation>DeltaE</translation></message>
    <message><source>Average</source><translation>Average</translation></message>
    <message><source>Peak</source><translation>Peak</translation></message>
    <message><source>Std.Dev.</source><translation>Std.Dev.</translation></message>
    <message><source>All</source><translation>All</translation></message>
    <message><source>Uniformity</source><translation>Uniformity</translation></message>
    <message><source>Reflection</source><translation>Reflection</translation></message>
    <message><source>not measured</source><translation>not measured</translation></message>
    <message><source>1 of the chart's patches is clipped</source><translation>1 of the chart's patches is clipped</translation></message>
    <message><source>%1 of the chart's patches are clipped</source><translation>%1 of the chart's patches are clipped</translation></message>
    <message><source>the chart cannot be measured: the shot is overexposed</source><translation>the chart cannot be measured: the shot is overexposed</translation></message>
    <message><source>at %1 EV</source><translation>at %1 EV</translation></message>
    <message><source>with the raw file's white balance, another light's; %1 balanced on the chart's grey</source><translation>with the raw file's white balance, another light's; %1 balanced on the chart's grey</translation></message>
    <message><source>Target</source><translation>Target</translation></message>
    <message><source>Camera</source><translation>Camera</translation></message>
    <message><source>Profile</source><translation>Profile</translation></message>
    <message><source>Color Difference</source><translation>Color Difference</translation></message>
    <message><source>ID</source><translation>ID</translation></message>
    <message><source>Name</source><translation>Name</translation></message>
    <message><source>Reference</source><translation>Reference</translation></message>
    <message><source>Metamorfoze passed</source><translation>Metamorfoze passed</translation></message>
    <message><source>Metamorfoze failed</source><translation>Metamorfoze failed</translation></message>
    <message><source>R %</source><translation>R %</translation></message>
    <message><source>G %</source><translation>G %</translation></message>
    <message><source>B %</source><translation>B %</translation></message>
    <message><source>L*</source><translation>L*</translation></message>
    <message><source>a*</source><translation>a*</translation></message>
    <message><source>b*</source><translation>b*</translation></message>
    <message><source>No file name was given for the report.</source><translation>No file name was given for the report.</translation></message>
    <message><source>"%1" is a folder.</source><translation>"%1" is a folder.</translation></message>
    <message><source>The folder "%1" does not exist.</source><translation>The folder "%1" does not exist.</translation></message>
    <message><source>The report page could not be written to the temporary folder.</source><translation>The report page could not be written to the temporary folder.</translation></message>
    <message><source>The report page did not load in time.</source><translation>The report page did not load in time.</translation></message>
    <message><source>The report page could not be loaded.</source><translation>The report page could not be loaded.</translation></message>
    <message><source>The PDF file "%1" could not be written: %2.</source><translation>The PDF file "%1" could not be written: %2.</translation></message>
    <message><source>DNG camera profile (DCP)</source><translation>DNG camera profile (DCP)</translation></message>
    <message><source>ICC profile for Capture One</source><translation>ICC profile for Capture One</translation></message>
    <message><source>ICC profile</source><translation>ICC profile</translation></message>
    <message><source>Values of target %1 of %2</source><translation>Values of target %1 of %2</translation></message>
</context>
<context>
    <name>AlertBase</name>
    <message><source>Enter</source><translation>Enter</translation></message>
</context>
<context>
    <name>AlertDeleteJob</name>
    <message><source>DELETE JOB</source><translation>DELETE JOB</translation></message>
    <message><source>If you delete this Job all settings and information will be lost. Are you sure ?</source><translation>If you delete this Job all settings and information will be lost. Are you sure ?</translation></message>
    <message><source>CANCEL</source><translation>CANCEL</translation></message>
    <message><source>DELETE</source><translation>DELETE</translation></message>
</context>
<context>
    <name>AlertDeleteSet</name>
    <message><source>DELETE SET</source><translation>DELETE SET</translation></message>
    <message><source>If you delete this Set all settings and information will be lost. Are you sure ?</source><translation>If you delete this Set all settings and information will be lost. Are you sure ?</translation></message>
    <message><source>CANCEL</source><translation>CANCEL</translation></message>
    <message><source>DELETE</source><translation>DELETE</translation></message>
</context>
<context>
    <name>AlertDuplicateJob</name>
    <message><source>TYPE NEW JOBNAME</source><translation>TYPE NEW JOBNAME</translation></message>
    <message><source>CANCEL</source><translation>CANCEL</translation></message>
    <message><source>SAVE</source><translation>SAVE</translation></message>
</context>
<context>
    <name>AlertDuplicateSet</name>
    <message><source>TYPE NEW SET NAME</source><translation>TYPE NEW SET NAME</translation></message>
    <message><source>CANCEL</source><translation>CANCEL</translation></message>
    <message><source>SAVE</source><translation>SAVE</translation></message>
</context>
<context>
    <name>AlertGeneric</name>
    <message><source>MESSAGE</source><translation>MESSAGE</translation></message>
    <message><source>OK</source><translation>OK</translation></message>
</context>
<context>
    <name>AlertJobCompleted</name>
    <message><source>OK</source><translation>OK</translation></message>
</context>
<context>
    <name>AlertMultiTarget</name>
    <message><source>ATTENTION</source><translation>ATTENTION</translation></message>
    <message><source>If you select more than one Target your current Job will be a Multitargeting Job</source><translation>If you select more than one Target your current Job will be a Multitargeting Job</translation></message>
    <message><source>CANCEL</source><translation>CANCEL</translation></message>
    <message><source>CONTINUE</source><translation>CONTINUE</translation></message>
</context>
<context>
    <name>AlertChangedElsewhere</name>
    <message><source>CANCEL</source><translation>CANCEL</translation></message>
    <message><source>RELOAD</source><translation>RELOAD</translation></message>
    <message><source>KEEP MINE</source><translation>KEEP MINE</translation></message>
</context>
<context>
    <name>AlertOKCancel</name>
    <message><source>CANCEL</source><translation>CANCEL</translation></message>
    <message><source>OK</source><translation>OK</translation></message>
    <message><source>TITLE</source><translation>TITLE</translation></message>
    <message><source>MESSAGE</source><translation>MESSAGE</translation></message>
</context>
<context>
    <name>AlertSaveJob</name>
    <message><source>Save Job</source><translation>Save Job</translation></message>
    <message><source>TYPE JOBNAME TO SAVE</source><translation>TYPE JOBNAME TO SAVE</translation></message>
    <message><source>CANCEL</source><translation>CANCEL</translation></message>
    <message><source>SAVE</source><translation>SAVE</translation></message>
    <message><source>START PROFILING</source><translation>START PROFILING</translation></message>
    <message><source>ADD NEW JOB</source><translation>ADD NEW JOB</translation></message>
</context>
<context>
    <name>AlertSaveSet</name>
    <message><source>TYPE SET NAME TO SAVE</source><translation>TYPE SET NAME TO SAVE</translation></message>
    <message><source>CANCEL</source><translation>CANCEL</translation></message>
    <message><source>SAVE</source><translation>SAVE</translation></message>
</context>
<context>
    <name>BottomBar</name>
    <message><source>NEW</source><translation>NEW</translation></message>
</context>
<context>
    <name>BottomBarClose</name>
    <message><source>CLOSE</source><translation>CLOSE</translation></message>
</context>
<context>
    <name>BottomBarTarget</name>
    <message><source>BACK</source><translation>BACK</translation></message>
    <message><source>EXPERT MODE</source><translation>EXPERT MODE</translation></message>
    <message><source>SAVE JOB</source><translation>SAVE JOB</translation></message>
</context>
<context>
    <name>MainToolbar</name>
    <message><source>Introduction</source><translation>Introduction</translation></message>
    <message><source>Select your Job</source><translation>Select your Job</translation></message>
</context>
<context>
    <name>ProfilingEditingToggle</name>
    <message><source>PROFILING</source><translation>PROFILING</translation></message>
    <message><source>JOB EDITOR</source><translation>JOB EDITOR</translation></message>
</context>
<context>
    <name>main</name>
    <message><source>Preferences...</source><translation>Preferences...</translation></message>
    <message><source>Quit</source><translation>Quit</translation></message>
    <message><source>Help</source><translation>Help</translation></message>
    <message><source>Search for Updates...</source><translation>Search for Updates...</translation></message>
    <message><source>Support...</source><translation>Support...</translation></message>
    <message><source>Show Intro</source><translation>Show Intro</translation></message>
    <message><source>About Quellmarke vexa</source><translation>About Quellmarke vexa</translation></message>
    <message><source>SAVE JOB</source><translation>SAVE JOB</translation></message>
    <message><source>A job with the same name already exists!</source><translation>A job with the same name already exists!</translation></message>
    <message><source>RENAME</source><translation>RENAME</translation></message>
    <message><source>OVERWRITE</source><translation>OVERWRITE</translation></message>
</context>
<context>
    <name>script</name>
    <message><source>Select your Job</source><translation>Select your Job</translation></message>
    <message><source>Manage your Jobs</source><translation>Manage your Jobs</translation></message>
    <message><source>Targets Overview</source><translation>Targets Overview</translation></message>
    <message><source>Select your Target</source><translation>Select your Target</translation></message>
    <message><source>Film Curve Missing</source><translation>Film Curve Missing</translation></message>
    <message><source>Extract Film Curve</source><translation>Extract Film Curve</translation></message>
    <message><source>Supply White Image for Shading</source><translation>Supply White Image for Shading</translation></message>
    <message><source>Quality Control</source><translation>Quality Control</translation></message>
    <message><source>Place the Grid</source><translation>Place the Grid</translation></message>
    <message><source>Creating Profile...</source><translation>Creating Profile...</translation></message>
    <message><source>Cannot Save Job</source><translation>Cannot Save Job</translation></message>
    <message><source>Temperature</source><translation>Temperature</translation></message>
    <message><source> &apos;</source><translation> &apos;</translation></message>
    <message><source>D65 + Std. Illuminant A</source><translation>D65 + Std. Illuminant A</translation></message>
    <message><source>&apos; </source><translation>&apos; </translation></message>
    <message><source>requires spectral reference</source><translation>requires spectral reference</translation></message>
    <message><source>Another window changed or removed the job &quot;%1&quot; since it was opened here.</source><translation>Another window changed or removed the job &quot;%1&quot; since it was opened here.</translation></message>
    <message><source>TEMPERATURE</source><translation>TEMPERATURE</translation></message>
    <message><source>Make a profile from one image or from daylight and Tungsten shots. The latter will let you use the temperature slider in Adobe Camera Raw.</source><translation>Make a profile from one image or from daylight and Tungsten shots. The latter will let you use the temperature slider in Adobe Camera Raw.</translation></message>
    <message><source>As Shot</source><translation>As Shot</translation></message>
    <message><source>ILLUMINANTS</source><translation>ILLUMINANTS</translation></message>
    <message><source>Illuminant</source><translation>Illuminant</translation></message>
    <message><source>Make a profile that simulates different lighting. Various CIE standards are selectable.</source><translation>Make a profile that simulates different lighting. Various CIE standards are selectable.</translation></message>
    <message><source>CIE D50</source><translation>CIE D50</translation></message>
    <message><source>Standard Illuminants</source><translation>Standard Illuminants</translation></message>
    <message><source>Fluorescent Illuminants</source><translation>Fluorescent Illuminants</translation></message>
    <message><source>Custom Illuminants</source><translation>Custom Illuminants</translation></message>
    <message><source>PROFILE TYPE</source><translation>PROFILE TYPE</translation></message>
    <message><source>Profile Type</source><translation>Profile Type</translation></message>
    <message><source>Profiles are optimized for art reproduction, photography or for scanning originals.</source><translation>Profiles are optimized for art reproduction, photography or for scanning originals.</translation></message>
    <message><source>Art Repro / Archival</source><translation>Art Repro / Archival</translation></message>
    <message><source>Photography</source><translation>Photography</translation></message>
    <message><source>Scanner</source><translation>Scanner</translation></message>
    <message><source>Repro+</source><translation>Repro+</translation></message>
    <message><source>Grayscale</source><translation>Grayscale</translation></message>
    <message><source>Color</source><translation>Color</translation></message>
    <message><source>EXPOSURE OFFSET</source><translation>EXPOSURE OFFSET</translation></message>
    <message><source>Exposure Offset</source><translation>Exposure Offset</translation></message>
    <message><source>Increase the exposure by a multiple of half stops.</source><translation>Increase the exposure by a multiple of half stops.</translation></message>
    <message><source>None </source><translation>None </translation></message>
    <message><source>SHADING</source><translation>SHADING</translation></message>
    <message><source>Shading</source><translation>Shading</translation></message>
    <message><source>Corrects uneven lighting of the shot with a white image taken under the same light. You will be asked for the white image when you drop the target shot.</source><translation>Corrects uneven lighting of the shot with a white image taken under the same light. You will be asked for the white image when you drop the target shot.</translation></message>
    <message><source>On</source><translation>On</translation></message>
    <message><source>Off</source><translation>Off</translation></message>
    <message><source>BATCH MODE</source><translation>BATCH MODE</translation></message>
    <message><source>Batch Mode</source><translation>Batch Mode</translation></message>
    <message><source>Makes the profile without stopping at the quality control, for series of shots taken under the same conditions.</source><translation>Makes the profile without stopping at the quality control, for series of shots taken under the same conditions.</translation></message>
    <message><source>PROFILE OPTIMIZATION</source><translation>PROFILE OPTIMIZATION</translation></message>
    <message><source>Profile Optimization</source><translation>Profile Optimization</translation></message>
    <message><source>Color error is defined in ∆E. ∆E2000L is the newest formula.</source><translation>Color error is defined in ∆E. ∆E2000L is the newest formula.</translation></message>
    <message><source>WHITE POINT/EXP.COMP</source><translation>WHITE POINT/EXP.COMP</translation></message>
    <message><source>White Point</source><translation>White Point</translation></message>
    <message><source>Auto Exposure will make the identical profile from different exposures.</source><translation>Auto Exposure will make the identical profile from different exposures.</translation></message>
    <message><source>None</source><translation>None</translation></message>
    <message><source>Auto Exposure</source><translation>Auto Exposure</translation></message>
    <message><source>CONNECTION SPACE</source><translation>CONNECTION SPACE</translation></message>
    <message><source>Connection Space</source><translation>Connection Space</translation></message>
    <message><source>Choose Lab space if you want to use the Color Editor in Capture One. Otherwise XYZ space yields more precision.</source><translation>Choose Lab space if you want to use the Color Editor in Capture One. Otherwise XYZ space yields more precision.</translation></message>
    <message><source>GRAY WEIGHT</source><translation>GRAY WEIGHT</translation></message>
    <message><source>Gray Weight</source><translation>Gray Weight</translation></message>
    <message><source>How strongly the gray patches count when the profile is fitted. More weight keeps neutral tones neutral at the cost of some accuracy in the colors.</source><translation>How strongly the gray patches count when the profile is fitted. More weight keeps neutral tones neutral at the cost of some accuracy in the colors.</translation></message>
    <message><source>Auto</source><translation>Auto</translation></message>
    <message><source>More</source><translation>More</translation></message>
    <message><source>Much More</source><translation>Much More</translation></message>
    <message><source>QUALITY CONTROL</source><translation>QUALITY CONTROL</translation></message>
    <message><source>The guideline whose tolerances the quality control checks the profile against: FADGI, Metamorfoze or the limits set in Preferences.</source><translation>The guideline whose tolerances the quality control checks the profile against: FADGI, Metamorfoze or the limits set in Preferences.</translation></message>
    <message><source>Default</source><translation>Default</translation></message>
    <message><source>OBSERVER</source><translation>OBSERVER</translation></message>
    <message><source>Observer</source><translation>Observer</translation></message>
    <message><source>The ten degree observer is used for looking at large color areas.</source><translation>The ten degree observer is used for looking at large color areas.</translation></message>
    <message><source>2-Degree</source><translation>2-Degree</translation></message>
    <message><source>10-Degree</source><translation>10-Degree</translation></message>
    <message><source>Select</source><translation>Select</translation></message>
    <message><source>Drag &amp; Drop</source><translation>Drag &amp; Drop</translation></message>
    <message><source>Start by dragging the raw file of your target shot onto the drag and drop area, or click the area and choose the image. TIFF and JPEG images work as well. A percentage counter and a bar show the loading; when the image has loaded, vexa switches to the screen where the patch grid is placed.</source><translation>Start by dragging the raw file of your target shot onto the drag and drop area, or click the area and choose the image. TIFF and JPEG images work as well. A percentage counter and a bar show the loading; when the image has loaded, vexa switches to the screen where the patch grid is placed.</translation></message>
    <message><source>Place Grid</source><translation>Place Grid</translation></message>
    <message><source>vexa finds the corners of the target and makes a quick profile at once, showing near-final colors and uneven lighting. In each patch two triangles show the reference and the color through the profile: the closer they are, the better. If the colors do not match at all, the target may need rotating. Drag any corner point to fine-tune the grid.</source><translation>vexa finds the corners of the target and makes a quick profile at once, showing near-final colors and uneven lighting. In each patch two triangles show the reference and the color through the profile: the closer they are, the better. If the colors do not match at all, the target may need rotating. Drag any corner point to fine-tune the grid.</translation></message>
    <message><source>Tools</source><translation>Tools</translation></message>
    <message><source>The loupe with the plus sign enlarges the image. Rotating left or right by 90 degrees repeats the automatic grid placement. The loupe tool at the bottom shows the image pixels with their red, green and blue values in percent. The suggested profile name at the bottom of the window can be edited. NEXT continues.</source><translation>The loupe with the plus sign enlarges the image. Rotating left or right by 90 degrees repeats the automatic grid placement. The loupe tool at the bottom shows the image pixels with their red, green and blue values in percent. The suggested profile name at the bottom of the window can be edited. NEXT continues.</translation></message>
    <message><source>Create</source><translation>Create</translation></message>
    <message><source>Expert Mode</source><translation>Expert Mode</translation></message>
    <message><source>The next window changes the parameters that influence the profile. A raw image gives a DCP profile for Adobe Camera Raw, other images an ICC profile for Capture One, Phocus, Adobe Photoshop or any application that uses ICC profiles. Parameters locked in the Job Editor can no longer be chosen here.</source><translation>The next window changes the parameters that influence the profile. A raw image gives a DCP profile for Adobe Camera Raw, other images an ICC profile for Capture One, Phocus, Adobe Photoshop or any application that uses ICC profiles. Parameters locked in the Job Editor can no longer be chosen here.</translation></message>
    <message><source>Multitargeting</source><translation>Multitargeting</translation></message>
    <message><source>Special jobs can use several targets, for example a ColorChecker plus a single patch carrying a spectral measurement of a pigment. This improves the profile for paintings that contain that pigment.</source><translation>Special jobs can use several targets, for example a ColorChecker plus a single patch carrying a spectral measurement of a pigment. This improves the profile for paintings that contain that pigment.</translation></message>
    <message><source>Illuminants</source><translation>Illuminants</translation></message>
    <message><source>With DCP profiles a job can combine a daylight shot and a tungsten shot of the target into one profile. The number 2 on the drop area shows how many targets are expected. The floating target is bluish for the daylight shot, which comes first; then the count goes down to 1 and the color turns yellowish for the tungsten shot.</source><translation>With DCP profiles a job can combine a daylight shot and a tungsten shot of the target into one profile. The number 2 on the drop area shows how many targets are expected. The floating target is bluish for the daylight shot, which comes first; then the count goes down to 1 and the color turns yellowish for the tungsten shot.</translation></message>
    <message><source>Control</source><translation>Control</translation></message>
    <message><source>Signal Colors</source><translation>Signal Colors</translation></message>
    <message><source>The profile turns your camera into a colorimeter, and the Quality Control window shows how close it comes. The signal colors show at a glance which patches meet the criteria set in Preferences, the neutral colors separately. Hover over a patch for its colorimetric readings and the differences between reference and profile.</source><translation>The profile turns your camera into a colorimeter, and the Quality Control window shows how close it comes. The signal colors show at a glance which patches meet the criteria set in Preferences, the neutral colors separately. Hover over a patch for its colorimetric readings and the differences between reference and profile.</translation></message>
    <message><source>Quality Statistics</source><translation>Quality Statistics</translation></message>
    <message><source>Readings are in Lab and LCh, differences in ∆E of the chosen tolerancing model. The quantifier slider stands at 50 % after profiling; left of it you see the model (for example ∆E 2000) and the largest ∆E within which that share of the patches falls, for example 50 % below %1 and 90 % below %2. The dot beside the ∆E shows the overall average.</source><translation>Readings are in Lab and LCh, differences in ∆E of the chosen tolerancing model. The quantifier slider stands at 50 % after profiling; left of it you see the model (for example ∆E 2000) and the largest ∆E within which that share of the patches falls, for example 50 % below %1 and 90 % below %2. The dot beside the ∆E shows the overall average.</translation></message>
    <message><source>Compare Profile</source><translation>Compare Profile</translation></message>
    <message><source>After profiling, the new profile can be compared with any existing profile made for the same camera, chosen in the COMPARE PROFILE box. Ticking the box left of it shows the signal colors and ∆E values of the old profile, unticking it those of the new one.</source><translation>After profiling, the new profile can be compared with any existing profile made for the same camera, chosen in the COMPARE PROFILE box. Ticking the box left of it shows the signal colors and ∆E values of the old profile, unticking it those of the new one.</translation></message>
    <message><source>Jobs</source><translation>Jobs</translation></message>
    <message><source>Create Jobs</source><translation>Create Jobs</translation></message>
    <message><source>New jobs use one or more targets. Parameters such as the profile type or the illuminant can be locked. Choosing &quot;D65 + Std. Illuminant A&quot; for the temperature of digital camera profiles (RAW) makes the job a two-target job.</source><translation>New jobs use one or more targets. Parameters such as the profile type or the illuminant can be locked. Choosing &quot;D65 + Std. Illuminant A&quot; for the temperature of digital camera profiles (RAW) makes the job a two-target job.</translation></message>
    <message><source>Manage Jobs</source><translation>Manage Jobs</translation></message>
    <message><source>Sorting is automatic or fixed, so that often used jobs can be moved to the front. Jobs can be deactivated, which hides them until they are activated again, deleted for good, or duplicated as the start of a modified job.</source><translation>Sorting is automatic or fixed, so that often used jobs can be moved to the front. Jobs can be deactivated, which hides them until they are activated again, deleted for good, or duplicated as the start of a modified job.</translation></message>
    <message><source>Edit Jobs</source><translation>Edit Jobs</translation></message>
    <message><source>The reference file of a target can be changed. The profiling parameters are in the expert settings: profile types for different kinds of work, the ∆E formula the profile is optimized for, and profiles for different illuminants.</source><translation>The reference file of a target can be changed. The profiling parameters are in the expert settings: profile types for different kinds of work, the ∆E formula the profile is optimized for, and profiles for different illuminants.</translation></message>
</context>
<context>
    <name>QAPatchInfo</name>
    <message><source>Reference</source><translation>Reference</translation></message>
    <message><source>Profile</source><translation>Profile</translation></message>
</context>
<context>
    <name>BottomIntro1</name>
    <message><source>OPEN PDF MANUAL</source><translation>OPEN PDF MANUAL</translation></message>
    <message><source>Skip and start profiling</source><translation>Skip and start profiling</translation></message>
</context>
<context>
    <name>BottomIntroPage</name>
    <message><source>Don´t show intro again</source><translation>Don´t show intro again</translation></message>
</context>
<context>
    <name>Intro1</name>
    <message><source>Welcome</source><translation>Welcome</translation></message>
    <message><source>to the new vexa</source><translation>to the new vexa</translation></message>
    <message><source>the most accurate profiling software</source><translation>the most accurate profiling software</translation></message>
    <message><source>Version</source><translation>Version</translation></message>
    <message><source>Start tour</source><translation>Start tour</translation></message>
</context>
<context>
    <name>IntroPage</name>
    <message><source>Back</source><translation>Back</translation></message>
    <message><source>Start profiling</source><translation>Start profiling</translation></message>
    <message><source>Next</source><translation>Next</translation></message>
</context>
<context>
    <name>JobDropViewOverlay</name>
    <message><source>DRAG &amp; DROP</source><translation>DRAG &amp; DROP</translation></message>
    <message><source>or click to browse Targetshot</source><translation>or click to browse Targetshot</translation></message>
    <message><source>Please choose a file</source><translation>Please choose a file</translation></message>
    <message><source>All files (*)</source><translation>All files (*)</translation></message>
</context>
<context>
    <name>JobInfoView</name>
    <message><source>JOBNAME</source><translation>JOBNAME</translation></message>
    <message><source>MODEL</source><translation>MODEL</translation></message>
    <message><source>REFERENCE</source><translation>REFERENCE</translation></message>
    <message><source>CALCULATION PARAMETER SET</source><translation>CALCULATION PARAMETER SET</translation></message>
</context>
<context>
    <name>JobInfoSlide</name>
    <message><source>JOBNAME</source><translation>JOBNAME</translation></message>
    <message><source>MODEL</source><translation>MODEL</translation></message>
    <message><source>REFERENCE</source><translation>REFERENCE</translation></message>
    <message><source>CALCULATION PARAMETER SET</source><translation>CALCULATION PARAMETER SET</translation></message>
</context>
<context>
    <name>NoMoreJobs</name>
    <message><source>NO MORE JOBS</source><translation>NO MORE JOBS</translation></message>
</context>
<context>
    <name>SortToggle</name>
    <message><source>SORT</source><translation>SORT</translation></message>
    <message><source>AUTO</source><translation>AUTO</translation></message>
    <message><source>FIXED</source><translation>FIXED</translation></message>
    <message><source>You changed the Sorting</source><translation>You changed the Sorting</translation></message>
    <message><source>Now your jobs will be sorted chronologically by last used</source><translation>Now your jobs will be sorted chronologically by last used</translation></message>
</context>
<context>
    <name>ManageJobs</name>
    <message><source>Copy</source><translation>Copy</translation></message>
    <message><source>DELETE JOB</source><translation>DELETE JOB</translation></message>
    <message><source>DUPLICATE JOB</source><translation>DUPLICATE JOB</translation></message>
    <message><source>A job with the same name already exists!</source><translation>A job with the same name already exists!</translation></message>
    <message><source>RENAME</source><translation>RENAME</translation></message>
    <message><source>OVERWRITE</source><translation>OVERWRITE</translation></message>
</context>
<!-- progress, film curve and white image pages -->
<context>
    <name>ProfilingProgress</name>
    <message><source>complete</source><translation>complete</translation></message>
    <message><source>CANCEL</source><translation>CANCEL</translation></message>
</context>
<context>
    <name>FilmCurveMissing</name>
    <message><source>Could not find a Film Curve!</source><translation>Could not find a Film Curve!</translation></message>
    <message><source>Please load the corresponding TIFF processed in Capture One with these settings:</source><translation>Please load the corresponding TIFF processed in Capture One with these settings:</translation></message>
    <message><source>ICC Profile: 'Embed camera profile'</source><translation>ICC Profile: 'Embed camera profile'</translation></message>
    <message><source>Curve: 'Linear Response'</source><translation>Curve: 'Linear Response'</translation></message>
    <message><source>OK</source><translation>OK</translation></message>
</context>
<context>
    <name>FilmCurveExtractionDrop</name>
    <message><source>or click to browse TIFF from Capture One</source><translation>or click to browse TIFF from Capture One</translation></message>
    <message><source>Capture One TIFF files</source><translation>Capture One TIFF files</translation></message>
    <message><source>DRAG &amp; DROP</source><translation>DRAG &amp; DROP</translation></message>
    <message><source>Please choose a file</source><translation>Please choose a file</translation></message>
</context>
<context>
    <name>WhiteShadingDrop</name>
    <message><source>or click to browse White Image for Shading</source><translation>or click to browse White Image for Shading</translation></message>
    <message><source>All files (*)</source><translation>All files (*)</translation></message>
</context>
<context>
    <name>FilmCurveBottomBar</name>
    <message><source>BACK</source><translation>BACK</translation></message>
</context>
<context>
    <name>SelectTargets</name>
    <message><source>Expert Mode - Define your Custom Information</source><translation>Expert Mode - Define your Custom Information</translation></message>
    <message><source>UNSAVED CHANGES</source><translation>UNSAVED CHANGES</translation></message>
    <message><source>The job "%1" has changes that are not saved. Save them before leaving the job editor?</source><translation>The job "%1" has changes that are not saved. Save them before leaving the job editor?</translation></message>
    <message><source>DISCARD</source><translation>DISCARD</translation></message>
    <message><source>CANCEL</source><translation>CANCEL</translation></message>
    <message><source>SAVE</source><translation>SAVE</translation></message>
</context>
<context>
    <name>TargetElement</name>
    <message><source>MANUFACTURER</source><translation>MANUFACTURER</translation></message>
    <message><source>MODEL</source><translation>MODEL</translation></message>
    <message><source>DEFAULT REFERENCE</source><translation>DEFAULT REFERENCE</translation></message>
    <message><source>PATCHES</source><translation>PATCHES</translation></message>
    <message><source>COLUMNS</source><translation>COLUMNS</translation></message>
    <message><source>ROWS</source><translation>ROWS</translation></message>
    <message><source>SELECT</source><translation>SELECT</translation></message>
    <message><source>CLICK TO DESELECT / REMOVE INSTANCES</source><translation>CLICK TO DESELECT / REMOVE INSTANCES</translation></message>
    <message><source>CLICK TO ADD MORE INSTANCES</source><translation>CLICK TO ADD MORE INSTANCES</translation></message>
    <message><source>ALREADY SELECTED</source><translation>ALREADY SELECTED</translation></message>
    <message><source>Please choose a reference file</source><translation>Please choose a reference file</translation></message>
    <message><source>All files (*)</source><translation>All files (*)</translation></message>
    <name>CppImageWidget</name>
    <message><source>10%/mean/90% ΔE:</source><translation>10%/mean/90% ΔE:</translation></message>
    <message><source>Metamorfoze Quality Criteria Passed</source><translation>Metamorfoze Quality Criteria Passed</translation></message>
    <message><source>Metamorfoze Quality Criteria Failed</source><translation>Metamorfoze Quality Criteria Failed</translation></message>
    <message><source>Failed to write intermediate files</source><translation>Failed to write intermediate files</translation></message>
    <message><source>Failed to write files for profile '%1'.</source><translation>Failed to write files for profile '%1'.</translation></message>
    <message><source>Bad pixel data</source><translation>Bad pixel data</translation></message>
    <message><source>Bad pixel data for profile '%1', did you position the grid correctly?</source><translation>Bad pixel data for profile '%1', did you position the grid correctly?</translation></message>
    <message><source>Empty target</source><translation>Empty target</translation></message>
    <message><source>Target contains no samples for profile '%1'.</source><translation>Target contains no samples for profile '%1'.</translation></message>
    <message><source>Cannot find destination directory</source><translation>Cannot find destination directory</translation></message>
    <message><source>No directory '%1' found.</source><translation>No directory '%1' found.</translation></message>
    <message><source>Profiling already running</source><translation>Profiling already running</translation></message>
    <message><source>A profile is being made already. Wait until it is done, or cancel it, and start again.</source><translation>A profile is being made already. Wait until it is done, or cancel it, and start again.</translation></message>
    <message><source>Invalid profile name</source><translation>Invalid profile name</translation></message>
    <message><source>The profile name is empty or holds only spaces: type a name.</source><translation>The profile name is empty or holds only spaces: type a name.</translation></message>
    <message><source>The profile name '%1' cannot be used as a file name.</source><translation>The profile name '%1' cannot be used as a file name.</translation></message>
    <message><source>Illuminant not found</source><translation>Illuminant not found</translation></message>
    <message><source>The reference data are spectra, to be seen under the illuminant '%1', but the folder '%2' holds no readable illuminant file of that name. No profile was written. Put the illuminant's file there, or choose another illuminant for the reference data.</source><translation>The reference data are spectra, to be seen under the illuminant '%1', but the folder '%2' holds no readable illuminant file of that name. No profile was written. Put the illuminant's file there, or choose another illuminant for the reference data.</translation></message>
    <message><source>The profile name '%1' is too long: a file name can hold at most %2 bytes, with its extension.</source><translation>The profile name '%1' is too long: a file name can hold at most %2 bytes, with its extension.</translation></message>
    <message><source>Successfully completed</source><translation>Successfully completed</translation></message>
    <message><source>Profile unusable</source><translation>Profile unusable</translation></message>
    <message><source>A mean %1 of %2 from the chart's reference, where a usable profile stays below %3: the grid may not lie on the chart, or the reference data may not belong to it.</source><translation>A mean %1 of %2 from the chart's reference, where a usable profile stays below %3: the grid may not lie on the chart, or the reference data may not belong to it.</translation></message>
    <message><source>A mean %1 of %2 over the patches that are not clipped, and of %3 over all patches.</source><translation>A mean %1 of %2 over the patches that are not clipped, and of %3 over all patches.</translation></message>
    <message><source>A mean %1 of %2.</source><translation>A mean %1 of %2.</translation></message>
    <message><source>With Auto Exposure the profile is made for the shot brought up to the top of its scale: raise each image by that exposure before the profile is applied.</source><translation>With Auto Exposure the profile is made for the shot brought up to the top of its scale: raise each image by that exposure before the profile is applied.</translation></message>
    <message><source>A mean %1 of %2: set that exposure in the raw converter, which this profile leaves to it.</source><translation>A mean %1 of %2: set that exposure in the raw converter, which this profile leaves to it.</translation></message>
    <message><source>The chart gives no figure of the profile: its measured patches cannot be rendered. Check that the grid lies on the chart and that the shot is not overexposed.</source><translation>The chart gives no figure of the profile: its measured patches cannot be rendered. Check that the grid lies on the chart and that the shot is not overexposed.</translation></message>
    <message><source>White balance of another light</source><translation>White balance of another light</translation></message>
    <message><source>A mean %1 of %2 with the white balance the raw file records, which lies far from the chart's greys: the camera was set for another light than the shot's. Balanced on the chart's grey, as the profile is made, the mean is %3.</source><translation>A mean %1 of %2 with the white balance the raw file records, which lies far from the chart's greys: the camera was set for another light than the shot's. Balanced on the chart's grey, as the profile is made, the mean is %3.</translation></message>
    <message><source>The white balance the raw file of the shot under %1 records lies far from the chart's greys: the camera was set for another light than the shot's. Balanced on the chart's grey, as the profile is made, that shot's mean is %2.</source><translation>The white balance the raw file of the shot under %1 records lies far from the chart's greys: the camera was set for another light than the shot's. Balanced on the chart's grey, as the profile is made, that shot's mean is %2.</translation></message>
    <message><source>The white balance the raw file '%1' records lies far from the chart's greys: the camera was set for another light than the shot's. Balanced on the chart's grey, as the profile is made, that shot's mean is %2.</source><translation>The white balance the raw file '%1' records lies far from the chart's greys: the camera was set for another light than the shot's. Balanced on the chart's grey, as the profile is made, that shot's mean is %2.</translation></message>
    <message><source>Set the white balance in the raw converter on the chart's grey, or to the shot's light.</source><translation>Set the white balance in the raw converter on the chart's grey, or to the shot's light.</translation></message>
    <message><source>Exposure offset spoils the profile</source><translation>Exposure offset spoils the profile</translation></message>
    <message><source>A mean %1 of %2, against %3 without the exposure offset: a raw converter lifts the chart by the offset on top of this profile's own tone curve. Set EXPOSURE OFFSET to None, or choose Photography or Repro+.</source><translation>A mean %1 of %2, against %3 without the exposure offset: a raw converter lifts the chart by the offset on top of this profile's own tone curve. Set EXPOSURE OFFSET to None, or choose Photography or Repro+.</translation></message>
    <message><source>%1 under D65 and %2 under Std. Illuminant A</source><translation>%1 under D65 and %2 under Std. Illuminant A</translation></message>
    <message><source>A mean %1 of %2: set each shot's exposure in the raw converter, which this profile leaves to it.</source><translation>A mean %1 of %2: set each shot's exposure in the raw converter, which this profile leaves to it.</translation></message>
    <message><source>%1 in the shot under %2: the profile is made from the patches that are not, and the figures judge each clipped patch as a raw converter renders it.</source><translation>%1 in the shot under %2: the profile is made from the patches that are not, and the figures judge each clipped patch as a raw converter renders it.</translation></message>
    <message><source>%1 in the shot: the profile is made from the patches that are not, and the figures judge each clipped patch as a raw converter renders it.</source><translation>%1 in the shot: the profile is made from the patches that are not, and the figures judge each clipped patch as a raw converter renders it.</translation></message>
    <message><source>Where the chart's white is clipped, the profile's fit and its figures take their white balance from the lightest grey patch that is not.</source><translation>Where the chart's white is clipped, the profile's fit and its figures take their white balance from the lightest grey patch that is not.</translation></message>
    <message><source>Where the chart's white is clipped, the profile's fit takes its white balance from the lightest grey patch that is not; the figures take the white balance the raw file records, as a raw converter does.</source><translation>Where the chart's white is clipped, the profile's fit takes its white balance from the lightest grey patch that is not; the figures take the white balance the raw file records, as a raw converter does.</translation></message>
    <message><source>A shot exposed a little less gives the profile every patch.</source><translation>A shot exposed a little less gives the profile every patch.</translation></message>
    <message><source>Too few of the chart's patches, or none of its greys, stay below the raw white level.</source><translation>Too few of the chart's patches, or none of its greys, stay below the raw white level.</translation></message>
    <message><source>Shoot the chart again with less exposure.</source><translation>Shoot the chart again with less exposure.</translation></message>
    <message><source>The chart cannot be measured in either shot: both are overexposed.</source><translation>The chart cannot be measured in either shot: both are overexposed.</translation></message>
    <message><source>No profile was written.</source><translation>No profile was written.</translation></message>
    <message><source>The chart cannot be measured in the shot under %1: it is overexposed.</source><translation>The chart cannot be measured in the shot under %1: it is overexposed.</translation></message>
    <message><source>The chart cannot be measured: the shot is overexposed.</source><translation>The chart cannot be measured: the shot is overexposed.</translation></message>
    <message><source>A mean %1 of %2 from the chart's reference over the patches that are not clipped, where a usable profile stays below %3.</source><translation>A mean %1 of %2 from the chart's reference over the patches that are not clipped, where a usable profile stays below %3.</translation></message>
    <message><source>Profile of limited use</source><translation>Profile of limited use</translation></message>
    <message><source>A mean %1 of %2 over the patches that are not clipped, where a good profile stays within %3.</source><translation>A mean %1 of %2 over the patches that are not clipped, where a good profile stays within %3.</translation></message>
    <message><source>A mean %1 of %2 over the patches that are not clipped.</source><translation>A mean %1 of %2 over the patches that are not clipped.</translation></message>
    <message><source>A mean %1 of %2 over the patches that are not clipped, and of %3 over all patches: the clipped patches raise the figure, not the profile, the grid or the reference. It is the shot that is to be mended.</source><translation>A mean %1 of %2 over the patches that are not clipped, and of %3 over all patches: the clipped patches raise the figure, not the profile, the grid or the reference. It is the shot that is to be mended.</translation></message>
    <message><source>Set each shot's exposure in the raw converter, which this profile leaves to it.</source><translation>Set each shot's exposure in the raw converter, which this profile leaves to it.</translation></message>
    <message><source>Set that exposure in the raw converter, which this profile leaves to it.</source><translation>Set that exposure in the raw converter, which this profile leaves to it.</translation></message>
    <message><source>%1 in the shot: they reach the top of the image's scale, where no profile can tell their colours, so whether the profile is of use is judged on the patches that are not.</source><translation>%1 in the shot: they reach the top of the image's scale, where no profile can tell their colours, so whether the profile is of use is judged on the patches that are not.</translation></message>
    <message><source>Too few of the chart's patches, or none of its greys, stay below the top of the image's scale.</source><translation>Too few of the chart's patches, or none of its greys, stay below the top of the image's scale.</translation></message>
    <message><source>No profile written</source><translation>No profile written</translation></message>
    <message><source>The shot under %1 gives a mean %2 of %3.</source><translation>The shot under %1 gives a mean %2 of %3.</translation></message>
    <message><source>No figure tells how the profile renders the chart.</source><translation>No figure tells how the profile renders the chart.</translation></message>
    <message><source>Grey profile written</source><translation>Grey profile written</translation></message>
    <message><source>The shot holds grey values only, so a grey profile was written, not a colour profile.</source><translation>The shot holds grey values only, so a grey profile was written, not a colour profile.</translation></message>
    <message><source>The profile '%1' was written to the folder '%2'.</source><translation>The profile '%1' was written to the folder '%2'.</translation></message>
    <message><source>An error occurred</source><translation>An error occurred</translation></message>
    <message><source>Could not write profile '%1'</source><translation>Could not write profile '%1'</translation></message>
    <message><source>Could not write profile '%1': %2.</source><translation>Could not write profile '%1': %2.</translation></message>
    <message><source>Could not write buffer '%1'</source><translation>Could not write buffer '%1'</translation></message>
    <message><source>Profile creation returned an error code %1</source><translation>Profile creation returned an error code %1</translation></message>
    <message><source>Aborted by user</source><translation>Aborted by user</translation></message>
    <message><source>Profile creation aborted by user</source><translation>Profile creation aborted by user</translation></message>
    <message><source>Could not read the Capture One TIFF!</source><translation>Could not read the Capture One TIFF!</translation></message>
    <message><source>File is not a Capture One TIFF!</source><translation>File is not a Capture One TIFF!</translation></message>
    <message><source>File is from wrong camera!</source><translation>File is from wrong camera!</translation></message>
    <message><source>File has wrong aspect ratio!</source><translation>File has wrong aspect ratio!</translation></message>
    <message><source>Failed to write report</source><translation>Failed to write report</translation></message>
    <message><source>The report '%1' could not be written.</source><translation>The report '%1' could not be written.</translation></message>
    <message><source>Shot not loaded</source><translation>Shot not loaded</translation></message>
    <message><source>The shot '%1' could not be loaded: %2.</source><translation>The shot '%1' could not be loaded: %2.</translation></message>
    <message><source>Chart not found</source><translation>Chart not found</translation></message>
    <message><source>The chart was not found automatically. Drag the grid's corners onto the chart's corner patches.</source><translation>The chart was not found automatically. Drag the grid's corners onto the chart's corner patches.</translation></message>
    <message><source>Grid not placed</source><translation>Grid not placed</translation></message>
    <message><source>The grid has not been placed on the chart. Drag the grid's corners onto the chart's corner patches, then start profiling again.</source><translation>The grid has not been placed on the chart. Drag the grid's corners onto the chart's corner patches, then start profiling again.</translation></message>
    <message><source>Profile exists</source><translation>Profile exists</translation></message>
    <message><source>The profile '%1' exists already and was not replaced. Start profiling again to be asked whether to replace it, or give the profile another name.</source><translation>The profile '%1' exists already and was not replaced. Start profiling again to be asked whether to replace it, or give the profile another name.</translation></message>
    <message><source>No film curve</source><translation>No film curve</translation></message>
    <message><source>The chart has no grey-balance patches, so the Capture One TIFF gives no film curve for the camera '%1'. None was stored: the profile is made with the built-in curve, and the next shot of this camera asks for a TIFF again.</source><translation>The chart has no grey-balance patches, so the Capture One TIFF gives no film curve for the camera '%1'. None was stored: the profile is made with the built-in curve, and the next shot of this camera asks for a TIFF again.</translation></message>
</context>
<context>
    <name>ChartPage</name>
    <message><source>Save Profile</source><translation>Save Profile</translation></message>
    <message><source>Grid not placed: drag its corners onto the chart's corner patches</source><translation>Grid not placed: drag its corners onto the chart's corner patches</translation></message>
</context>
<context>
    <name>GridBottomBar</name>
    <message><source>BACK</source><translation>BACK</translation></message>
    <message><source>PROFILE NAME</source><translation>PROFILE NAME</translation></message>
    <message><source>NEXT</source><translation>NEXT</translation></message>
    <message><source>START PROFILING</source><translation>START PROFILING</translation></message>
    <message><source>SAVE PROFILE</source><translation>SAVE PROFILE</translation></message>
    <message><source>A profile with the same name already exists!</source><translation>A profile with the same name already exists!</translation></message>
    <message><source>RENAME</source><translation>RENAME</translation></message>
    <message><source>OVERWRITE</source><translation>OVERWRITE</translation></message>
</context>
<context>
    <name>QaTopBar</name>
    <message><source>REPORT</source><translation>REPORT</translation></message>
</context>
<context>
    <name>QaBottomBar</name>
    <message><source>START</source><translation>START</translation></message>
    <message><source>BACK</source><translation>BACK</translation></message>
    <message><source>COMPARE PROFILE</source><translation>COMPARE PROFILE</translation></message>
    <message><source>DELTA-E QUALITY CHECK</source><translation>DELTA-E QUALITY CHECK</translation></message>
    <message><source>PROFILE NAME</source><translation>PROFILE NAME</translation></message>
    <message><source>QUIT</source><translation>QUIT</translation></message>
</context>
<!-- why a shot did not load -->
<context>
    <name>Image</name>
    <message><source>the file does not exist</source><translation>the file does not exist</translation></message>
    <message><source>not a regular file</source><translation>not a regular file</translation></message>
    <message><source>the file cannot be opened</source><translation>the file cannot be opened</translation></message>
    <message><source>the file is empty</source><translation>the file is empty</translation></message>
    <message><source>truncated</source><translation>truncated</translation></message>
    <message><source>not a TIFF</source><translation>not a TIFF</translation></message>
    <message><source>damaged</source><translation>damaged</translation></message>
    <message><source>a layout not supported</source><translation>a layout not supported</translation></message>
    <message><source>too large</source><translation>too large</translation></message>
    <message><source>not enough memory</source><translation>not enough memory</translation></message>
    <message><source>not an image this program reads</source><translation>not an image this program reads</translation></message>
    <message><source>this file format is not read</source><translation>this file format is not read</translation></message>
    <message><source>no chart data that can be drawn</source><translation>no chart data that can be drawn</translation></message>
    <message><source>the working folder cannot be written</source><translation>the working folder cannot be written</translation></message>
    <message><source>the raw decoder failed on this file</source><translation>the raw decoder failed on this file</translation></message>
    <message><source>the raw decoder took too long on this file</source><translation>the raw decoder took too long on this file</translation></message>
    <message><source>Unsupported file format or not RAW file</source><translation>Unsupported file format or not RAW file</translation></message>
</context>
<context>
    <name>QObject</name>
    <message><source>https://quellmarke.com/vexa5-film-curve-help</source><translation>https://quellmarke.com/vexa5-film-curve-help</translation></message>
</context>
<!-- the expert settings page and its sets -->
<context>
    <name>ExpertModeBar</name>
    <message><source>Type for new or load other set</source><translation>Type for new or load other set</translation></message>
    <message><source>MY SET</source><translation>MY SET</translation></message>
    <message><source>Copy</source><translation>Copy</translation></message>
    <message><source>ADD INFO</source><translation>ADD INFO</translation></message>
    <message><source>SETTINGS</source><translation>SETTINGS</translation></message>
    <message><source>SAVE SET</source><translation>SAVE SET</translation></message>
    <message><source>A set with the same name already exists!</source><translation>A set with the same name already exists!</translation></message>
    <message><source>RENAME</source><translation>RENAME</translation></message>
    <message><source>OVERWRITE</source><translation>OVERWRITE</translation></message>
    <message><source>DELETE CURRENT SET</source><translation>DELETE CURRENT SET</translation></message>
    <message><source>Another window changed or removed the set &quot;%1&quot; since it was opened here.</source><translation>Another window changed or removed the set &quot;%1&quot; since it was opened here.</translation></message>
</context>
<context>
    <name>ExpertModeToggle</name>
    <message><source>All Profiles</source><translation>All Profiles</translation></message>
    <message><source>Digital Camera Profiles (RAW)</source><translation>Digital Camera Profiles (RAW)</translation></message>
    <message><source>Capture One Profiles</source><translation>Capture One Profiles</translation></message>
    <message><source>ICC Profiles</source><translation>ICC Profiles</translation></message>
</context>
<context>
    <name>JobExpertMode</name>
    <message><source>Parameter is locked</source><translation>Parameter is locked</translation></message>
    <message><source>The parameter won&apos;t be changeable during the job procedure.</source><translation>The parameter won&apos;t be changeable during the job procedure.</translation></message>
    <message><source>NO MORE PARAMETERS</source><translation>NO MORE PARAMETERS</translation></message>
</context>
<context>
    <name>JobExpertAddInfo</name>
    <message><source>USE CUSTOM INFO IN PROFILE</source><translation>USE CUSTOM INFO IN PROFILE</translation></message>
    <message><source>CUSTOM INFO IS DISABLED</source><translation>CUSTOM INFO IS DISABLED</translation></message>
</context>
<context>
    <name>JobSettings</name>
    <message><source>BACK</source><translation>BACK</translation></message>
    <message><source>SAVE JOB</source><translation>SAVE JOB</translation></message>
</context>
<context>
    <name>FileBeside</name>
    <message><source>the file is read-only</source><translation>the file is read-only</translation></message>
    <message><source>the file came out incomplete</source><translation>the file came out incomplete</translation></message>
    <message><source>no file name was given</source><translation>no file name was given</translation></message>
    <message><source>the disk is full</source><translation>the disk is full</translation></message>
    <message><source>the disk space allowed to this user is used up</source><translation>the disk space allowed to this user is used up</translation></message>
    <message><source>the file is larger than the system allows</source><translation>the file is larger than the system allows</translation></message>
    <message><source>the folder is not writable</source><translation>the folder is not writable</translation></message>
    <message><source>the disk is read-only</source><translation>the disk is read-only</translation></message>
    <message><source>the name is too long</source><translation>the name is too long</translation></message>
    <message><source>the folder does not exist</source><translation>the folder does not exist</translation></message>
    <message><source>a folder of that name is in the way</source><translation>a folder of that name is in the way</translation></message>
    <message><source>the disk reported an error</source><translation>the disk reported an error</translation></message>
    <message><source>the memory is used up</source><translation>the memory is used up</translation></message>
    <message><source>the new file is in place, but the disk reported an error while recording it, so it may be lost if the computer stops now</source><translation>the new file is in place, but the disk reported an error while recording it, so it may be lost if the computer stops now</translation></message>
    <message><source>another program put a file of its own in place of the new one</source><translation>another program put a file of its own in place of the new one</translation></message>
    <message><source>a file of that name is there</source><translation>a file of that name is there</translation></message>
    <message><source>this disk cannot take a new name safely without a note in the list of unfinished saves, and that note cannot be written</source><translation>this disk cannot take a new name safely without a note in the list of unfinished saves, and that note cannot be written</translation></message>
    <message><source>the file is a link that leads round in a circle</source><translation>the file is a link that leads round in a circle</translation></message>
    <message><source>the file that held the name could not be read back for certain, so the new file is kept beside it in a hidden file, and the next start puts it in place</source><translation>the file that held the name could not be read back for certain, so the new file is kept beside it in a hidden file, and the next start puts it in place</translation></message>
    <message><source>another program opened the name to write while the new file was being put there, so the new file is kept beside it in a hidden file, and the next start puts it in place</source><translation>another program opened the name to write while the new file was being put there, so the new file is kept beside it in a hidden file, and the next start puts it in place</translation></message>
    <message><source>its folder %1 is a link</source><translation>its folder %1 is a link</translation></message>
    <message><source>its folder %1 is not private to this user</source><translation>its folder %1 is not private to this user</translation></message>
    <message><source>the system reported: %1</source><translation>the system reported: %1</translation></message>
</context>
<context>
    <name>vx_SavedWithDiskError</name>
    <message><source>Saved With a Disk Error</source><translation>Saved With a Disk Error</translation></message>
    <message><source>The file "%1" was written, but the disk reported an error while recording it: it may be lost if the computer stops now.</source><translation>The file "%1" was written, but the disk reported an error while recording it: it may be lost if the computer stops now.</translation></message>
    <message><source>Files were written, but the disk reported an error while recording them: they may be lost if the computer stops now. The files:
%1</source><translation>Files were written, but the disk reported an error while recording them: they may be lost if the computer stops now. The files:
%1</translation></message>
    <message><source>"%1"</source><translation>"%1"</translation></message>
</context>
<context>
    <name>vexaQt</name>
    <message><source>Data Folder Missing</source><translation>Data Folder Missing</translation></message>
    <message><source>Unfinished Save Kept</source><translation>Unfinished Save Kept</translation></message>
    <message><source>A save was stopped before it could finish, and a hidden file it made waits in its folder:
%1

This note comes at every start while the save waits, until you choose END NOTE, which removes no file.</source><translation>A save was stopped before it could finish, and a hidden file it made waits in its folder:
%1

This note comes at every start while the save waits, until you choose END NOTE, which removes no file.</translation></message>
    <message><source>A save was stopped before it could finish, and a hidden file it made is kept:
%1

Rename the file to keep it, or remove it. This note comes at every start while the file is there, until you choose END NOTE, which removes no file.</source><translation>A save was stopped before it could finish, and a hidden file it made is kept:
%1

Rename the file to keep it, or remove it. This note comes at every start while the file is there, until you choose END NOTE, which removes no file.</translation></message>
    <message><source>%1
It may hold part of a file that was being saved.</source><translation>%1
It may hold part of a file that was being saved.</translation></message>
    <message><source>the job "%1"</source><translation>the job "%1"</translation></message>
    <message><source>the file %1</source><translation>the file %1</translation></message>
    <message><source>%1
It holds the whole of %2 as it was being saved. Its folder cannot be reached now, or the folder at its path is not proven the one it was saved in (its disk is not connected, another disk is there, or the folder was moved or removed). Every start looks for it again: where it is found, the save is finished, or the file is kept and told.</source><translation>%1
It holds the whole of %2 as it was being saved. Its folder cannot be reached now, or the folder at its path is not proven the one it was saved in (its disk is not connected, another disk is there, or the folder was moved or removed). Every start looks for it again: where it is found, the save is finished, or the file is kept and told.</translation></message>
    <message><source>%1
It holds the whole of %2 as it was being saved.</source><translation>%1
It holds the whole of %2 as it was being saved.</translation></message>
    <message><source>The job's file %1 is empty: put the hidden file in its place to keep the job.</source><translation>The job's file %1 is empty: put the hidden file in its place to keep the job.</translation></message>
    <message><source>The file %1 is empty: put the hidden file in its place to keep what was saved.</source><translation>The file %1 is empty: put the hidden file in its place to keep what was saved.</translation></message>
    <message><source>A copy of it is kept at %1, and stays there when this note ends.</source><translation>A copy of it is kept at %1, and stays there when this note ends.</translation></message>
    <message><source>END NOTE</source><translation>END NOTE</translation></message>
    <message><source>The jobs folder "%1" cannot be made: %2. Jobs and sets cannot be saved until it can.</source><translation>The jobs folder "%1" cannot be made: %2. Jobs and sets cannot be saved until it can.</translation></message>
    <message><source>Sample Job Not Installed</source><translation>Sample Job Not Installed</translation></message>
    <message><source>The sample job cannot be installed: %1. It will be installed at the next start that can.</source><translation>The sample job cannot be installed: %1. It will be installed at the next start that can.</translation></message>
    <message><source>the program's sample files cannot be read</source><translation>the program's sample files cannot be read</translation></message>
    <message><source>another program was writing the sample's files at the same moment</source><translation>another program was writing the sample's files at the same moment</translation></message>
    <message><source>the chart template &quot;%1&quot; cannot be read; move it elsewhere so that the program's own can be installed</source><translation>the chart template &quot;%1&quot; cannot be read; move it elsewhere so that the program's own can be installed</translation></message>
    <message><source>the file &quot;%1&quot; is in the way of a folder the sample needs; move or rename that file</source><translation>the file &quot;%1&quot; is in the way of a folder the sample needs; move or rename that file</translation></message>
    <message><source>the folder &quot;%1&quot; cannot be made: %2</source><translation>the folder &quot;%1&quot; cannot be made: %2</translation></message>
    <message><source>Sets Not Listed</source><translation>Sets Not Listed</translation></message>
    <message><source>These files in the sets folder cannot be read as sets and are not listed:
%1

A set cannot be saved under the name of such a file while it is there: move the file out of the folder or rename it to use the name.</source><translation>These files in the sets folder cannot be read as sets and are not listed:
%1

A set cannot be saved under the name of such a file while it is there: move the file out of the folder or rename it to use the name.</translation></message>
    <message><source>Jobs Not Listed</source><translation>Jobs Not Listed</translation></message>
    <message><source>These files in the jobs folder cannot be read as jobs and are not listed:
%1

A job cannot be saved under the name of such a file while it is there: move the file out of the folder or rename it to use the name.</source><translation>These files in the jobs folder cannot be read as jobs and are not listed:
%1

A job cannot be saved under the name of such a file while it is there: move the file out of the folder or rename it to use the name.</translation></message>
    <message><source>it holds no job</source><translation>it holds no job</translation></message>
    <message><source>it is empty</source><translation>it is empty</translation></message>
    <message><source>it is the mark a save of this program puts at a name while it saves, and no save waits for it</source><translation>it is the mark a save of this program puts at a name while it saves, and no save waits for it</translation></message>
    <message><source>it holds the name for an earlier save of this program that waits to be finished: leave it; the next start puts what the hidden file %1 holds here</source><translation>it holds the name for an earlier save of this program that waits to be finished: leave it; the next start puts what the hidden file %1 holds here</translation></message>
    <message><source>its name is only spaces: rename the file to list the set</source><translation>its name is only spaces: rename the file to list the set</translation></message>
    <message><source>its name cannot be a set's: rename the file to list the set</source><translation>its name cannot be a set's: rename the file to list the set</translation></message>
    <message><source>The name "%1" is held by an earlier save of this program that could not finish: the hidden file %2 holds what it saved, and the next start puts that at this name. Save under another name now, or save again after the next start.</source><translation>The name "%1" is held by an earlier save of this program that could not finish: the hidden file %2 holds what it saved, and the next start puts that at this name. Save under another name now, or save again after the next start.</translation></message>
    <message><source>it cannot be read</source><translation>it cannot be read</translation></message>
    <message><source>it is a link to a file that is not there</source><translation>it is a link to a file that is not there</translation></message>
    <message><source>it is a folder</source><translation>it is a folder</translation></message>
    <message><source>it is not a regular file (a pipe)</source><translation>it is not a regular file (a pipe)</translation></message>
    <message><source>it is not a regular file (a device)</source><translation>it is not a regular file (a device)</translation></message>
    <message><source>it is not a regular file (a socket)</source><translation>it is not a regular file (a socket)</translation></message>
    <message><source>it is not a regular file</source><translation>it is not a regular file</translation></message>
    <message><source>it cannot be read: permission denied</source><translation>it cannot be read: permission denied</translation></message>
    <message><source>it cannot be read: %1</source><translation>it cannot be read: %1</translation></message>
    <message><source>it is too large to be a job (%1)</source><translation>it is too large to be a job (%1)</translation></message>
    <message><source>it is too large to be a set (%1)</source><translation>it is too large to be a set (%1)</translation></message>
    <message><source>The name "%1" is held by %2. A job cannot be saved under the name while it is there: move it out of the jobs folder or rename it to use the name, or save under another name.</source><translation>The name "%1" is held by %2. A job cannot be saved under the name while it is there: move it out of the jobs folder or rename it to use the name, or save under another name.</translation></message>
    <message><source>The name "%1" is held by %2. A set cannot be saved under the name while it is there: move it out of the sets folder or rename it to use the name, or save under another name.</source><translation>The name "%1" is held by %2. A set cannot be saved under the name while it is there: move it out of the sets folder or rename it to use the name, or save under another name.</translation></message>
    <message><source>it holds no set</source><translation>it holds no set</translation></message>
    <message><source>The file "%1" cannot be read as a set: %2.</source><translation>The file "%1" cannot be read as a set: %2.</translation></message>
    <message><source>&quot;%1&quot; is there already and is not the sample job; move or rename it</source><translation>&quot;%1&quot; is there already and is not the sample job; move or rename it</translation></message>
    <message><source>The folder "%1" cannot be made: %2.</source><translation>The folder "%1" cannot be made: %2.</translation></message>
    <message><source>The name "%1" is too long: a file name can hold at most %2 bytes, with ".xml" at its end.</source><translation>The name "%1" is too long: a file name can hold at most %2 bytes, with ".xml" at its end.</translation></message>
    <message><source>Folder not shown</source><translation>Folder not shown</translation></message>
    <message><source>The desktop could not show the folder that holds '%1': no file manager answered.</source><translation>The desktop could not show the folder that holds '%1': no file manager answered.</translation></message>
    <message><source>File not opened</source><translation>File not opened</translation></message>
    <message><source>The desktop could not open '%1': no program for it answered. Open the file with a program of your choice.</source><translation>The desktop could not open '%1': no program for it answered. Open the file with a program of your choice.</translation></message>
    <message><source>Manual not found</source><translation>Manual not found</translation></message>
    <message><source>The manual was not found in the folder '%1'.</source><translation>The manual was not found in the folder '%1'.</translation></message>
    <message><source>Manual not opened</source><translation>Manual not opened</translation></message>
    <message><source>Profile name not taken</source><translation>Profile name not taken</translation></message>
    <message><source>The profile name given with -outputName is empty.</source><translation>The profile name given with -outputName is empty.</translation></message>
    <message><source>The profile name '%1' given with -outputName cannot be a file name.</source><translation>The profile name '%1' given with -outputName cannot be a file name.</translation></message>
    <message><source>The profile is named as usual; the name can be changed on the grid page.</source><translation>The profile is named as usual; the name can be changed on the grid page.</translation></message>
    <message><source>Help page not opened</source><translation>Help page not opened</translation></message>
    <message><source>The desktop could not open the help page '%1': no web browser answered. Open the address in a browser of your choice.</source><translation>The desktop could not open the help page '%1': no web browser answered. Open the address in a browser of your choice.</translation></message>
</context>
<context>
    <name>UserFolders</name>
    <message><source>a file of that name is in the way</source><translation>a file of that name is in the way</translation></message>
    <message><source>the file &quot;%1&quot; is in the way</source><translation>the file &quot;%1&quot; is in the way</translation></message>
</context>
</TS>
