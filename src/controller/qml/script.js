// The script library of the QML pages: page navigation and the title line, the guarded save of
// the current job, and the value lists of the expert settings with the functions that fill combo
// lists from them. Every QML file imports it as Script; it reaches the window's pages by their ids.
.import VxNumbers 1.0 as VxNumbers

// ---- title line

function setMainTitle(title, remember) {
    console.log("setting title to:" + title)
    if (mainRect.mainTitle === title) return
    vexaQt.storePreviousMainTitle(remember ? mainRect.mainTitle : "")
    mainRect.mainTitle = title
}

// Back on the grid, from wherever: the grid stage's title and profiling stage.
function showGridStage() {
    setMainTitle("  " + qsTr("Place the Grid"), false)
    vexaQt.setProfilingStage("Adjust the Mask")
}

function resetMainTitle() {
    var previous = vexaQt.getPreviousMainTitle()
    console.log("Resetting to:" + previous)
    if (previous !== undefined && previous !== null && previous !== "") mainRect.mainTitle = previous
}

function setShowIntro(show) {
    mainRect.setShowIntro(show)
}

// ---- navigation

function allPages() {
    return [intro, introPage, frontPage, jobsSlide, manageJobs, targetsOverview, selectTargets,
            filmCurveMissing, filmCurveExtraction, whiteShading, profilingPage, profilingProgress]
}

// Hides every page but the one given.
function hideAllBut(shown) {
    var pages = allPages()
    for (var i = 0; i < pages.length; ++i) {
        if (pages[i] === shown) continue
        if (typeof pages[i].hide === "function") pages[i].hide()
        else pages[i].visible = false
    }
}

function currentJobName() {
    var name = currentJob.name
    return name === undefined || name === null ? "" : String(name)
}

// chart page: a "currentJob" key as text, empty while the controller has not written it
function currentJobText(key) {
    var value = currentJob[key]
    return value === undefined || value === null ? "" : String(value)
}

function jobTitle(text) {
    return currentJobName() + " - " + text
}

function goIntroPage(page) {
    mainRect.setFixedWindowMode(true)
    if (page < 1 || page > 4) {
        hideAllBut(intro)
        intro.show()
        return
    }
    var s = introSections[page - 1]
    setMainTitle("  " + s.title, false)
    hideAllBut(introPage)
    introPage.show(page, s.sections[0].title, s.sections[1].title, s.sections[2].title,
                   s.sections[0].text, s.sections[1].text, s.sections[2].text)
}

// Shows one page with its title (two blanks first) and the view switch in the given state.
function showPage(page, text, magState, argument) {
    setMainTitle("  " + text, false)
    mainBar.setMagState(magState)
    hideAllBut(page)
    page.show(argument)
}

function goFrontPage(setCurrentJob) {
    mainBar.setNormal()
    mainBar.setProfilingState()
    showPage(frontPage, qsTr("Select your Job"), "PERSPECTIVE", setCurrentJob)
    mainRect.setFixedWindowMode(false)
}

function goJobsSlide() {
    showPage(jobsSlide, qsTr("Select your Job"), "SLIDER")
}

function goManageJobs() {
    showPage(manageJobs, qsTr("Manage your Jobs"), "INVISIBLE")
    vexaQt.clearTemporaries()
}

function goTargetOverview(tcount) {
    targetsOverview.jobName = currentJobName()
    targetsOverview.isC1InsteadOfDCP = currentJob.isC1InsteadOfDCP === true
    targetsOverview.tCount = tcount
    showPage(targetsOverview, jobTitle(qsTr("Targets Overview")), "INVISIBLE")
}

function goSelectTargets() {
    showPage(selectTargets, jobTitle(qsTr("Select your Target")), "INVISIBLE")
}

function goFilmCurveMissing() {
    showPage(filmCurveMissing, qsTr("Film Curve Missing"), "INVISIBLE")
}

function goFilmCurveExtraction() {
    showPage(filmCurveExtraction, qsTr("Extract Film Curve"), "INVISIBLE")
}

function goWhiteShading() {
    showPage(whiteShading, qsTr("Supply White Image for Shading"), "INVISIBLE")
}

function goProfiling(qa) {
    showPage(profilingPage, qa ? qsTr("Quality Control") : qsTr("Place the Grid"), "INVISIBLE", qa)
    if (qa) {
        vexaQt.setProfilingStage("Quality Control")
    } else {
        vexaQt.setProfilingStage("Adjust the Mask")
        vexaQt.justUsedJob(currentJobName())
    }
}

function goProfilingProgress(clientTarget) {
    profilingProgress.clientTarget = clientTarget
    showPage(profilingProgress, qsTr("Creating Profile...") + " ", "INVISIBLE")
}

function alertInFilmCurveExtraction(errorText) {
    filmCurveExtraction.alert(errorText)
}

// ---- guarded save of the current job

// Lets the controller save the current job; false when it did not (a name that cannot be a file
// name, a file that cannot be written). Its critical alert says why and is shown here, since the
// dialogs of the alert keys live on the chart and progress pages only. A save refused because
// another window changed the job's file meanwhile, or because a file of the name is there that
// the user was not asked about, asks what to do, then goes on with nextUI.
function saveJobNow(nextUI, targetObj) {
    if (vexaQt.saveCurrentJob(currentJob.isC1InsteadOfDCP === true)) {
        showWarningAlert()
        return true
    }
    if (showCriticalAlert()) {
        keepSavedName()
        return false
    }
    var name = currentJobName()
    if (vexaQt.isJobChangedOnDisk(name)) askJobChanged(nextUI, targetObj)
    else if (vexaQt.doesJobExist(name)) askJobExists(nextUI, targetObj)
    return false
}

// A save refused: the job keeps the name it had, and the title line the page's title of before
// the name was asked for.
function keepSavedName() {
    vexaQt.restoreCurrentJobName()
    resetMainTitle()
}

// Asks whether the job goes over the job of the same name (OVERWRITE) or is given another name
// (RENAME); see alertJobExists.
function askJobExists(nextUI, targetObj) {
    alertJobExists.nextUI = nextUI
    alertJobExists.targetObj = targetObj
    alertJobExists.visible = true
}

// Asks whether this window's edits of the current job go over the file another window changed
// (KEEP MINE) or give way to it (RELOAD); see alertJobChanged.
function askJobChanged(nextUI, targetObj) {
    alertJobChanged.nextUI = nextUI
    alertJobChanged.targetObj = targetObj
    alertJobChanged.messageText =
        qsTr("Another window changed or removed the job \"%1\" since it was opened here.").arg(currentJobName())
    alertJobChanged.visible = true
}

// Shows the controller's critical alert in turn (a refused name, a file not written) in the
// generic dialog and takes its title from "currentJob", so that no page shows it a second time;
// false when the alert in turn is none or of another kind.
function showCriticalAlert() {
    return showPendingAlert("Critical", alertGeneric)
}

// Shows the controller's warning in turn (a file saved whose folder the disk failed to record)
// over the page the user is on, and takes its title from "currentJob": the pages' own dialogs of
// the alert keys would show it only on some pages, and the progress page would take it for the end
// of the run. The page and the road go on as after any save. False when the alert in turn is none
// or of another kind.
function showWarningAlert() {
    return showPendingAlert("Warning", alertWindowWarning)
}

// Shows the controller's alert in turn, critical or warning, in the window's dialog of its kind
// (at the start, and when the user closed the one before); false when there is none.
function showAlertInTurn() {
    return showCriticalAlert() || showWarningAlert()
}

// Shows the controller's alert in turn of the kind ("Critical", "Warning") in the window's dialog
// given, with its title, message and second answer (where the dialog offers one) from "currentJob";
// false when there is none. Its title key is
// emptied, so no page shows it too; the controller counts it shown until the dialog's OK closes it
// (alertClosed), and puts no other alert into the keys meanwhile.
function showPendingAlert(kind, dialog) {
    var title = currentJob["alert" + kind + "Title"]
    if (title === undefined || title === null || title === "") return false
    dialog.titleText = title
    dialog.messageText = currentJob["alert" + kind + "Message"]
    if (dialog.actionText !== undefined) {
        var action = currentJob["alert" + kind + "Action"]
        dialog.actionText = action === undefined || action === null ? "" : String(action)
    }
    currentJob["alert" + kind + "Title"] = ""
    dialog.visible = true
    return true
}

// Saves the current job under the name in "currentJob" "name" and goes on with nextUI ("front",
// "manage", "new" or "profile", the latter with the chart item targetObj). An existing job of
// that name is overwritten only after the user has said so, unless checkExist is false; the file
// of the job in use that another window changed, only after the user chose KEEP MINE.
function saveCurrentJob(checkExist, assumeModified, nextUI, targetObj) {
    var name = currentJobName()
    if (vexaQt.isJobD65StdAWithoutSpectral(name)) {
        alertGeneric.titleText = qsTr("Cannot Save Job")
        alertGeneric.messageText = qsTr("Temperature") + qsTr(" '") + qsTr("D65 + Std. Illuminant A")
            + qsTr("' ") + qsTr("requires spectral reference")
        alertGeneric.visible = true
        keepSavedName()
        return
    }
    if (!checkExist) {
        if (!saveJobNow(nextUI, targetObj)) return
    } else if (vexaQt.isJobChangedOnDisk(name)) {
        askJobChanged(nextUI, targetObj)
        return
    } else if (vexaQt.doesJobExist(name)) {
        if (vexaQt.isJobModified(name) || assumeModified) {
            askJobExists(nextUI, targetObj)
            return
        }
    } else if (!saveJobNow(nextUI, targetObj)) {
        return
    }

    if (nextUI === "front") {
        goFrontPage(false)
        vexaQt.setCurrentJob(name, "afterSave", false)
    } else if (nextUI === "manage" || nextUI === "new") {
        goManageJobs()
    } else if (nextUI === "profile") {
        targetObj.startProfiling()
        goProfilingProgress(targetObj)
    }
}

// ---- value lists of the expert settings

function entry(label, value, children) {
    return { _label: label, _value: value === undefined ? label : value,
             _children: children === undefined ? "" : children, _selected: false }
}

function valueList(comboLabel, infoTitle, info, data) {
    return { _comboLabel: comboLabel, _infoTitle: infoTitle, _info: info, _data: data }
}

// An entry of a stored C-locale figure ("0.5"), shown as the interface language writes it ("0,5").
function figureEntry(value) {
    return entry(VxNumbers.Numbers.text(Number(value), value.indexOf(".") < 0 ? 0 : 1), value)
}

// A list whose entries show their values untranslated.
function plainList(values) {
    var data = []
    for (var i = 0; i < values.length; ++i) data.push(entry(values[i]))
    return valueList("", "", "", data)
}

var cbcameraIlluminant = valueList(qsTr("TEMPERATURE"), qsTr("Temperature"),
    qsTr("Make a profile from one image or from daylight and Tungsten shots. The latter will let you use the temperature slider in Adobe Camera Raw."),
    [entry(qsTr("As Shot"), "As Shot"),
     entry(qsTr("D65 + Std. Illuminant A"), "D65 + Std. Illuminant A")])

var cbICCIlluminant = valueList(qsTr("ILLUMINANTS"), qsTr("Illuminant"),
    qsTr("Make a profile that simulates different lighting. Various CIE standards are selectable."),
    [entry(qsTr("CIE D50"), "CIE_D50"),
     entry(qsTr("Standard Illuminants"), "Standard Illuminants", "cbilluminants_standard"),
     entry(qsTr("Fluorescent Illuminants"), "Fluorescent Illuminants", "cbilluminants_fluorecent"),
     entry(qsTr("Custom Illuminants"), "Custom Illuminants", "cbilluminants_custom")])

var cbilluminants_standard = plainList(["CIE_A", "CIE_B", "CIE_C", "CIE_D50", "CIE_D55", "CIE_D65",
                                        "CIE_D75", "CIE_E"])

var cbilluminants_fluorecent = plainList(["CIE_F1", "CIE_F2", "CIE_F3", "CIE_F4", "CIE_F5", "CIE_F6",
                                          "CIE_F7", "CIE_F8", "CIE_F9", "CIE_F10", "CIE_F11", "CIE_F12"])

function profileTypeList(data) {
    return valueList(qsTr("PROFILE TYPE"), qsTr("Profile Type"),
        qsTr("Profiles are optimized for art reproduction, photography or for scanning originals."), data)
}

var cbprofileType = profileTypeList(
    [entry(qsTr("Art Repro / Archival"), "Art Repro / Archival"), entry(qsTr("Photography"), "Photography"),
     entry(qsTr("Scanner"), "Scanner")])

var cbprofileTypeCamera = profileTypeList(
    [entry(qsTr("Art Repro / Archival"), "Art Repro / Archival"), entry(qsTr("Repro+"), "Repro+"),
     entry(qsTr("Photography"), "Photography"), entry(qsTr("Grayscale"), "Grayscale")])

var cbprofileTypeC1 = profileTypeList([entry(qsTr("Color"), "Color"), entry(qsTr("Grayscale"), "Grayscale")])
// The computation takes every stored value but "Grayscale" for Color (jobs store other names of
// it, the sample job "Photography Linear Response"): such a value shows as the entry it stands for.
cbprofileTypeC1._otherValues = "Color"

var cbprofileTypeICC = profileTypeList(
    [entry(qsTr("Art Repro / Archival"), "Art Repro / Archival"), entry(qsTr("Photography"), "Photography"),
     entry(qsTr("Scanner"), "Scanner"), entry(qsTr("Grayscale"), "Grayscale")])

var cbexposureOffset = valueList(qsTr("EXPOSURE OFFSET"), qsTr("Exposure Offset"),
    qsTr("Increase the exposure by a multiple of half stops."),
    [entry(qsTr("None "), "None"), figureEntry("0.5"), figureEntry("1"), figureEntry("1.5"), figureEntry("2"),
     figureEntry("2.5"), figureEntry("3"), figureEntry("3.5"), figureEntry("4"), figureEntry("4.5"), figureEntry("5")])

var cbshading = valueList(qsTr("SHADING"), qsTr("Shading"),
    qsTr("Corrects uneven lighting of the shot with a white image taken under the same light. You will be asked for the white image when you drop the target shot."),
    [entry(qsTr("On"), "On"), entry(qsTr("Off"), "Off")])

var cbbatchMode = valueList(qsTr("BATCH MODE"), qsTr("Batch Mode"),
    qsTr("Makes the profile without stopping at the quality control, for series of shots taken under the same conditions."),
    [entry(qsTr("On"), "On"), entry(qsTr("Off"), "Off")])

var cbprofileOptimization = valueList(qsTr("PROFILE OPTIMIZATION"), qsTr("Profile Optimization"),
    qsTr("Color error is defined in \u2206E. \u2206E2000L is the newest formula."),
    [entry("\u0394E 76"), entry("\u0394E 94"), entry("\u0394E 2000"), entry("\u0394E 2000L")])

var cbwhitePoint = valueList(qsTr("WHITE POINT/EXP.COMP"), qsTr("White Point"),
    qsTr("Auto Exposure will make the identical profile from different exposures."),
    [entry(qsTr("None"), "None"), entry(qsTr("Auto Exposure"), "Auto Exposure")])

var cbconnectionSpace = valueList(qsTr("CONNECTION SPACE"), qsTr("Connection Space"),
    qsTr("Choose Lab space if you want to use the Color Editor in Capture One. Otherwise XYZ space yields more precision."),
    [entry("XYZ"), entry("Lab")])

var cbgrayWeight = valueList(qsTr("GRAY WEIGHT"), qsTr("Gray Weight"),
    qsTr("How strongly the gray patches count when the profile is fitted. More weight keeps neutral tones neutral at the cost of some accuracy in the colors."),
    [entry(qsTr("Auto"), "Auto"), entry(qsTr("More"), "More"), entry(qsTr("Much More"), "Much More")])

var cbqualityControl = valueList(qsTr("QUALITY CONTROL"), qsTr("Quality Control"),
    qsTr("The guideline whose tolerances the quality control checks the profile against: FADGI, Metamorfoze or the limits set in Preferences."),
    [entry("FADGI"), entry("Metamorfoze"), entry(qsTr("Default"), "Default")])

var cbobserver = valueList(qsTr("OBSERVER"), qsTr("Observer"),
    qsTr("The ten degree observer is used for looking at large color areas."),
    [entry(qsTr("2-Degree"), "2-Degree"), entry(qsTr("10-Degree"), "10-Degree")])

var valueLists = {
    cbcameraIlluminant: cbcameraIlluminant, cbICCIlluminant: cbICCIlluminant,
    cbilluminants_standard: cbilluminants_standard, cbilluminants_fluorecent: cbilluminants_fluorecent,
    cbprofileType: cbprofileType, cbprofileTypeCamera: cbprofileTypeCamera, cbprofileTypeC1: cbprofileTypeC1,
    cbprofileTypeICC: cbprofileTypeICC, cbexposureOffset: cbexposureOffset, cbshading: cbshading,
    cbbatchMode: cbbatchMode, cbprofileOptimization: cbprofileOptimization, cbwhitePoint: cbwhitePoint,
    cbconnectionSpace: cbconnectionSpace, cbgrayWeight: cbgrayWeight, cbqualityControl: cbqualityControl,
    cbobserver: cbobserver
}

// The custom illuminants the controller knows, as a list of their names.
function customIlluminantsList() {
    return dynamicList(vexaQt.getCustomIlluminants())
}

function dynamicList(listStr) {
    var pieces = listStr === undefined || listStr === null || listStr === "" ? [] : String(listStr).split("|")
    return plainList(pieces)
}

// The value list of a list name ("cbprofileType", "cbilluminants_standard") or of an expert item
// ("profileType"); undefined when there is none.
function getListFromName(listName) {
    if (listName === "cbilluminants_custom") return customIlluminantsList()
    if (valueLists.hasOwnProperty(listName)) return valueLists[listName]
    if (valueLists.hasOwnProperty("cb" + listName)) return valueLists["cb" + listName]
    return undefined
}

function initStaticListModel(msg) {
    if (msg.list === "cbilluminants_custom") {
        initDynamicListModel(vexaQt.getCustomIlluminants(), msg)
        return
    }
    var list = getListFromName(msg.list)
    if (list !== undefined) initListModelWithObject(msg, list)
}

function initDynamicListModel(listStr, msg) {
    initListModelWithObject(msg, dynamicList(listStr))
}

function initListModelWithObject(msg, list) {
    msg.model.clear()
    var longest = 4
    var defaultValue = ""
    var data = list._data
    for (var i = 0; i < data.length; ++i) {
        var e = data[i]
        msg.model.append({ _label: e._label, _value: e._value, _children: e._children, _selected: e._selected })
        longest = Math.max(longest, e._label.length, e._value.length)
        if (defaultValue === "" && e._children !== "") defaultValue = e._value !== "" ? e._value : e._label
    }
    msg.longest = longest
    msg.listOffset = data.length > 3 ? 2 : (data.length === 1 ? 0 : 1)
    msg.title = list._comboLabel
    msg.infoTitle = list._infoTitle
    msg.info = list._info
    msg.defaultValue = defaultValue
}

function getLabelFromValue(listName, value) {
    var list = getListFromName(listName)
    if (list === undefined) return value
    for (var i = 0; i < list._data.length; ++i)
        if (list._data[i]._value === value) return list._data[i]._label
    if (list._otherValues !== undefined)
        for (var j = 0; j < list._data.length; ++j)
            if (list._data[j]._value === list._otherValues) return list._data[j]._label
    return value
}

// ---- introduction

// A figure with one decimal as the interface language writes it ("1,6" in German).
function localeFigure(value) { return VxNumbers.Numbers.text(value, 1) }

var introSections = [
    { title: qsTr("Select"), sections: [
        { title: qsTr("Drag & Drop"), text: qsTr("Start by dragging the raw file of your target shot onto the drag and drop area, or click the area and choose the image. TIFF and JPEG images work as well. A percentage counter and a bar show the loading; when the image has loaded, vexa switches to the screen where the patch grid is placed.") },
        { title: qsTr("Place Grid"), text: qsTr("vexa finds the corners of the target and makes a quick profile at once, showing near-final colors and uneven lighting. In each patch two triangles show the reference and the color through the profile: the closer they are, the better. If the colors do not match at all, the target may need rotating. Drag any corner point to fine-tune the grid.") },
        { title: qsTr("Tools"), text: qsTr("The loupe with the plus sign enlarges the image. Rotating left or right by 90 degrees repeats the automatic grid placement. The loupe tool at the bottom shows the image pixels with their red, green and blue values in percent. The suggested profile name at the bottom of the window can be edited. NEXT continues.") }] },
    { title: qsTr("Create"), sections: [
        { title: qsTr("Expert Mode"), text: qsTr("The next window changes the parameters that influence the profile. A raw image gives a DCP profile for Adobe Camera Raw, other images an ICC profile for Capture One, Phocus, Adobe Photoshop or any application that uses ICC profiles. Parameters locked in the Job Editor can no longer be chosen here.") },
        { title: qsTr("Multitargeting"), text: qsTr("Special jobs can use several targets, for example a ColorChecker plus a single patch carrying a spectral measurement of a pigment. This improves the profile for paintings that contain that pigment.") },
        { title: qsTr("Illuminants"), text: qsTr("With DCP profiles a job can combine a daylight shot and a tungsten shot of the target into one profile. The number 2 on the drop area shows how many targets are expected. The floating target is bluish for the daylight shot, which comes first; then the count goes down to 1 and the color turns yellowish for the tungsten shot.") }] },
    { title: qsTr("Control"), sections: [
        { title: qsTr("Signal Colors"), text: qsTr("The profile turns your camera into a colorimeter, and the Quality Control window shows how close it comes. The signal colors show at a glance which patches meet the criteria set in Preferences, the neutral colors separately. Hover over a patch for its colorimetric readings and the differences between reference and profile.") },
        { title: qsTr("Quality Statistics"), text: qsTr("Readings are in Lab and LCh, differences in \u2206E of the chosen tolerancing model. The quantifier slider stands at 50 % after profiling; left of it you see the model (for example \u2206E 2000) and the largest \u2206E within which that share of the patches falls, for example 50 % below %1 and 90 % below %2. The dot beside the \u2206E shows the overall average.").arg(localeFigure(1.6)).arg(localeFigure(2.7)) },
        { title: qsTr("Compare Profile"), text: qsTr("After profiling, the new profile can be compared with any existing profile made for the same camera, chosen in the COMPARE PROFILE box. Ticking the box left of it shows the signal colors and \u2206E values of the old profile, unticking it those of the new one.") }] },
    { title: qsTr("Jobs"), sections: [
        { title: qsTr("Create Jobs"), text: qsTr("New jobs use one or more targets. Parameters such as the profile type or the illuminant can be locked. Choosing \"D65 + Std. Illuminant A\" for the temperature of digital camera profiles (RAW) makes the job a two-target job.") },
        { title: qsTr("Manage Jobs"), text: qsTr("Sorting is automatic or fixed, so that often used jobs can be moved to the front. Jobs can be deactivated, which hides them until they are activated again, deleted for good, or duplicated as the start of a modified job.") },
        { title: qsTr("Edit Jobs"), text: qsTr("The reference file of a target can be changed. The profiling parameters are in the expert settings: profile types for different kinds of work, the \u2206E formula the profile is optimized for, and profiles for different illuminants.") }] }
]
