<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>vx_Application</name>
    <message><source>Preferences...</source><comment>Menu entry</comment><translation>Einstellungen...</translation></message>
    <message><source>Quit</source><comment>Menu entry</comment><translation>Beenden</translation></message>
    <message><source>Help</source><comment>Menu entry</comment><translation>Hilfe</translation></message>
    <message><source>Search for Updates...</source><comment>Menu entry</comment><translation>Nach Updates suchen...</translation></message>
    <message><source>Support...</source><comment>Menu entry</comment><translation>Support...</translation></message>
    <message><source>Show Intro</source><comment>Menu entry</comment><translation>Einführung zeigen</translation></message>
    <message><source>About Quellmarke vexa</source><comment>Menu entry</comment><translation>Über Quellmarke vexa</translation></message>
</context>
<context>
    <name>vx_PreferencesDialog</name>
    <message><source>Green until %1 lies above red from %2: color patches from %2 to %1 are shown green, not red. Set the green limit below the red one.</source><translation>Grün bis %1 liegt über Rot ab %2: Farbfelder von %2 bis %1 werden grün gezeigt, nicht rot. Setzen Sie die Grenze für Grün unter die für Rot.</translation></message>
    <message><source>english</source><translation>Englisch</translation></message>
    <message><source>german</source><translation>Deutsch</translation></message>
    <message><source>GERMAN: Die Spracheinstellungen werden beim nächsten Programmstart übernommen.</source><translation>Die Spracheinstellungen werden beim nächsten Programmstart übernommen.</translation></message>
    <message><source>Preferences Dialog</source><translation>Einstellungen</translation></message>
    <message><source>∆E in Color Patches: green until</source><translation>∆E in Farbfeldern: grün bis</translation></message>
    <message><source>∆E in Color Patches: red starting from</source><translation>∆E in Farbfeldern: rot ab</translation></message>
    <message><source>∆E in Neutral Patches: red starting from</source><translation>∆E in neutralen Feldern: rot ab</translation></message>
    <message><source>Lightness in Neutral Patches: red starting from</source><translation>Helligkeit in neutralen Feldern: rot ab</translation></message>
    <message><source>Chroma in Neutral Patches: red starting from</source><translation>Buntheit in neutralen Feldern: rot ab</translation></message>
    <message><source>Overall ∆E Average: red starting from</source><translation>Mittleres ∆E insgesamt: rot ab</translation></message>
    <message><source>Picker Area</source><translation>Pipettenfläche</translation></message>
    <message><source>Picker Values</source><translation>Pipettenwerte</translation></message>
    <message><source>Language</source><translation>Sprache</translation></message>
    <message><source>french</source><translation>Französisch</translation></message>
    <message><source>italian</source><translation>Italienisch</translation></message>
    <message><source>spanish</source><translation>Spanisch</translation></message>
    <message><source>japanese</source><translation>Japanisch</translation></message>
    <message><source>russian</source><translation>Russisch</translation></message>
    <message><source>chinese</source><translation>Chinesisch</translation></message>
    <message><source>ENGLISH: The changed language will take effect after the next start of the program.</source><translation>The changed language will take effect after the next start of the program.</translation></message>
    <message><source>FRENCH: The changed language will take effect after the next start of the program.</source><translation>Die Spracheinstellungen werden beim nächsten Programmstart übernommen.</translation></message>
    <message><source>ITALIAN: The changed language will take effect after the next start of the program.</source><translation>Die Spracheinstellungen werden beim nächsten Programmstart übernommen.</translation></message>
    <message><source>SPANISH: The changed language will take effect after the next start of the program.</source><translation>Die Spracheinstellungen werden beim nächsten Programmstart übernommen.</translation></message>
    <message><source>JAPANESE: The changed language will take effect after the next start of the program.</source><translation>Die Spracheinstellungen werden beim nächsten Programmstart übernommen.</translation></message>
    <message><source>RUSSIAN: The changed language will take effect after the next start of the program.</source><translation>Die Spracheinstellungen werden beim nächsten Programmstart übernommen.</translation></message>
    <message><source>CHINESE: The changed language will take effect after the next start of the program.</source><translation>Die Spracheinstellungen werden beim nächsten Programmstart übernommen.</translation></message>
    <message><source>&quot;%1&quot; is not a number above 0: the value stays %2.</source><translation>„%1“ ist keine Zahl über 0: Der Wert bleibt %2.</translation></message>
</context>
<!-- the controller's alerts about job and set files -->
<context>
    <name>vexaQt</name>
    <message><source>Cannot Save Job</source><translation>Job kann nicht gesichert werden</translation></message>
    <message><source>Cannot Delete Job</source><translation>Job kann nicht gelöscht werden</translation></message>
    <message><source>Cannot Save Set</source><translation>Set kann nicht gesichert werden</translation></message>
    <message><source>Cannot Load Set</source><translation>Set kann nicht geladen werden</translation></message>
    <message><source>Cannot Delete Set</source><translation>Set kann nicht gelöscht werden</translation></message>
    <message><source>The name is empty or holds only spaces: type a name.</source><translation>Der Name ist leer oder besteht nur aus Leerzeichen: Geben Sie einen Namen ein.</translation></message>
    <message><source>The name "%1" cannot be used: it must not be empty, begin with a dot or hold "/", "\", "|" or control characters.</source><translation>Der Name „%1“ kann nicht verwendet werden: Er darf nicht leer sein, nicht mit einem Punkt beginnen und weder „/“, „\“, „|“ noch Steuerzeichen enthalten.</translation></message>
    <message><source>The file "%1" cannot be written: %2.</source><translation>Die Datei „%1“ kann nicht geschrieben werden: %2.</translation></message>
    <message><source>The file "%1" cannot be removed: %2.</source><translation>Die Datei „%1“ kann nicht entfernt werden: %2.</translation></message>
    <message><source>A job with the same name already exists!</source><translation>Ein Job mit diesem Namen existiert bereits!</translation></message>
    <message><source>The sets folder "%1" cannot be made.</source><translation>Der Ordner der Sets „%1“ kann nicht angelegt werden.</translation></message>
    <message><source>Reference data not usable</source><translation>Referenzdaten nicht verwendbar</translation></message>
    <message><source>The reference data '%1' cannot be used for the target '%2': %3. The target keeps its reference data.</source><translation>Die Referenzdaten „%1“ können für das Target „%2“ nicht verwendet werden: %3. Das Target behält seine Referenzdaten.</translation></message>
</context>
<!-- the names of the custom information fields -->
<context>
    <name>vx_jobInfo</name>
    <message><source>CREATOR</source><translation>URHEBER</translation></message>
    <message><source>CREATOR'S JOB TITLE</source><translation>POSITION DES URHEBERS</translation></message>
    <message><source>COMPANY</source><translation>FIRMA</translation></message>
    <message><source>ADDRESS</source><translation>ADRESSE</translation></message>
    <message><source>POSTAL CODE</source><translation>POSTLEITZAHL</translation></message>
    <message><source>CITY</source><translation>ORT</translation></message>
    <message><source>MAIL ADDRESS</source><translation>E-MAIL-ADRESSE</translation></message>
    <message><source>WEBSITE</source><translation>WEBSITE</translation></message>
    <message><source>COPYRIGHT</source><translation>COPYRIGHT</translation></message>
</context>
<context>
    <name>CppImageWidget</name>
    <message><source>Reference data not usable</source><translation>Referenzdaten nicht verwendbar</translation></message>
    <message><source>The reference data the job holds for the target '%1' cannot be used: %2.</source><translation>Die Referenzdaten, die der Job für das Target „%1“ enthält, können nicht verwendet werden: %2.</translation></message>
    <message><source>The reference data '%1' of the target '%2' cannot be used: %3.</source><translation>Die Referenzdaten „%1“ des Targets „%2“ können nicht verwendet werden: %3.</translation></message>
    <message><source>Choose the chart's own reference file for the target in the job's settings.</source><translation>Wählen Sie in den Einstellungen des Jobs die Referenzdatei, die zu diesem Target gehört.</translation></message>
    <message><source>10%/mean/90% ΔE of the patches not clipped:</source><translation>10%/Mittel/90% ΔE der nicht beschnittenen Felder:</translation></message>
    <message><source>lightness %1</source><translation>Helligkeits-%1</translation></message>
    <message><source>The shot '%1' gives a mean %2 of %3.</source><translation>Die Aufnahme „%1“ ergibt ein mittleres %2 von %3.</translation></message>
    <message><source>%1 under %2</source><translation>%1 unter %2</translation></message>
    <message><source>%1 in '%2'</source><translation>%1 in „%2“</translation></message>
    <message><source>%1 and %2</source><translation>%1 und %2</translation></message>
    <message><source>%1 in the shot '%2': they reach the top of the image's scale, where no profile can tell their colours, so whether the profile is of use is judged on the patches that are not.</source><translation>%1 in der Aufnahme „%2“: Sie erreichen das obere Ende der Skala des Bildes, wo kein Profil ihre Farben erkennen kann; ob das Profil brauchbar ist, wird daher an den nicht beschnittenen Feldern beurteilt.</translation></message>
    <message><source>%1 in the shot '%2': the profile is made from the patches that are not, and the figures judge each clipped patch as a raw converter renders it.</source><translation>%1 in der Aufnahme „%2“: Das Profil entsteht aus den nicht beschnittenen Feldern, und die Werte bewerten jedes beschnittene Feld so, wie ein Raw-Konverter es darstellt.</translation></message>
    <message><source>The chart cannot be measured in the shot '%1': it is overexposed.</source><translation>Das Target kann in der Aufnahme „%1“ nicht gemessen werden: Sie ist überbelichtet.</translation></message>
    <message><source>'%1' is %2 EV darker than '%3'</source><translation>„%1“ ist %2 LW dunkler als „%3“</translation></message>
    <message><source>'%1' is %2 EV brighter than '%3'</source><translation>„%1“ ist %2 LW heller als „%3“</translation></message>
    <message><source>The shots of the chart were exposed differently: %1.</source><translation>Die Aufnahmen des Targets sind unterschiedlich belichtet: %1.</translation></message>
    <message><source>A camera profile of this type holds the exposure of a fixed repro set-up in its tone curve, so a profile made from shots at different exposures renders none of them right. No profile was written.</source><translation>Ein Kameraprofil dieses Typs hält die Belichtung eines festen Repro-Aufbaus in seiner Tonwertkurve fest, daher gibt ein Profil aus unterschiedlich belichteten Aufnahmen keine von ihnen richtig wieder. Es wurde kein Profil geschrieben.</translation></message>
    <message><source>An ICC profile renders the values of an image as they are, so a profile made from shots at different exposures renders none of them right. No profile was written.</source><translation>Ein ICC-Profil gibt die Werte eines Bildes so wieder, wie sie sind, daher gibt ein Profil aus unterschiedlich belichteten Aufnahmen keine von ihnen richtig wieder. Es wurde kein Profil geschrieben.</translation></message>
    <message><source>Shoot the charts again at one exposure, or choose Photography or Repro+, which leave the exposure to the raw converter.</source><translation>Nehmen Sie die Targets mit einer Belichtung noch einmal auf, oder wählen Sie Fotografie oder Repro+, die die Belichtung dem Raw-Konverter überlassen.</translation></message>
    <message><source>Shoot the charts again at one exposure, with Auto Exposure off: it brings each shot to the top of its own scale.</source><translation>Nehmen Sie die Targets mit einer Belichtung noch einmal auf, ohne „Automatische Belichtung“: Sie hebt jede Aufnahme bis zum oberen Ende ihrer eigenen Skala an.</translation></message>
    <message><source>Shoot the charts again at one exposure, or choose Auto Exposure, which brings each shot to the top of its scale.</source><translation>Nehmen Sie die Targets mit einer Belichtung noch einmal auf, oder wählen Sie „Automatische Belichtung“, die jede Aufnahme bis zum oberen Ende ihrer Skala anhebt.</translation></message>
    <message><source>Glare lies over too many of the chart's patches in '%1' for its exposure to be read.</source><translation>In „%1“ liegt Streulicht über zu vielen Feldern des Targets, um seine Belichtung zu lesen.</translation></message>
    <message><source>The light falls off too unevenly across the chart in '%1' for its exposure to be read.</source><translation>In „%1“ fällt das Licht über das Target zu ungleichmäßig ab, um seine Belichtung zu lesen.</translation></message>
    <message><source>A profile of this type holds one exposure, and the shots cannot be shown to share one. No profile was written.</source><translation>Ein Profil dieses Typs hält eine Belichtung fest, und es lässt sich nicht zeigen, dass die Aufnahmen eine gemeinsame haben. Es wurde kein Profil geschrieben.</translation></message>
    <message><source>Shoot the chart again in even light, with no lamp or window reflected in it.</source><translation>Nehmen Sie das Target in gleichmäßigem Licht noch einmal auf, ohne dass sich eine Lampe oder ein Fenster darin spiegelt.</translation></message>
    <message><source>Error</source><translation>Fehler</translation></message>
    <message><source>No Reference Data in job!</source><translation>Keine Referenzdaten im Job!</translation></message>
    <message><source>Error loading Job</source><translation>Fehler beim Laden des Jobs</translation></message>
    <message><source>Error, either targetdefinition or reference data are malformed</source><translation>Fehler: Die Targetdefinition oder die Referenzdaten sind fehlerhaft</translation></message>
    <message><source>PDF Documents (*.pdf)</source><translation>PDF-Dokumente (*.pdf)</translation></message>
    <message><source>Illuminant holds no light</source><translation>Lichtart ohne Licht</translation></message>
    <message><source>The reference data are spectra, to be seen under the illuminant '%1', but its file '%2' holds no light: none of its values is above 0. No profile was written. Correct the illuminant's file, or choose another illuminant for the reference data.</source><translation>Die Referenzdaten sind Spektren, die unter der Lichtart „%1“ zu sehen sind, aber ihre Datei „%2“ enthält kein Licht: Keiner ihrer Werte ist größer als 0. Es wurde kein Profil geschrieben. Berichtigen Sie die Datei der Lichtart, oder wählen Sie eine andere Lichtart für die Referenzdaten.</translation></message>
</context>
<!-- a reference file's parse errors; the manual's file name -->
<context>
    <name>QObject</name>
    <message><source>ORIGINATOR is missing</source><translation>ORIGINATOR fehlt</translation></message>
    <message><source>DESCRIPTOR is missing</source><translation>DESCRIPTOR fehlt</translation></message>
    <message><source>CREATED is missing</source><translation>CREATED fehlt</translation></message>
    <message><source>manual</source><translation>Handbuch</translation></message>
</context>
<context>
    <name>vx_Job</name>
    <message><source>they are not measurement data in CGATS form</source><translation>sie sind keine Messdaten im CGATS-Format</translation></message>
    <message><source>the chart's definition that goes with them cannot be read</source><translation>die zugehörige Beschreibung des Targets kann nicht gelesen werden</translation></message>
    <message><source>they cannot be read as CGATS text</source><translation>sie können nicht als CGATS-Text gelesen werden</translation></message>
    <message><source>they cannot be read as CGATS text (%1)</source><translation>sie können nicht als CGATS-Text gelesen werden (%1)</translation></message>
    <message><source>they hold no values of the chart's patches that can be used (Lab, XYZ or spectra)</source><translation>sie enthalten keine verwendbaren Werte der Farbfelder (Lab, XYZ oder Spektren)</translation></message>
    <message><source>Unnamed</source><translation>Unbenannt</translation></message>
    <message><source>the data set %1 ('%2') holds %3 values where NUMBER_OF_FIELDS names %4</source><translation>der Datensatz %1 („%2“) enthält %3 Werte, wo NUMBER_OF_FIELDS %4 nennt</translation></message>
    <message><source>the data set %1 ('%2') holds no value for %3</source><translation>der Datensatz %1 („%2“) enthält keinen Wert für %3</translation></message>
    <message><source>the data set %1 ('%2') holds '%3' for %4, which is no number a colour can have</source><translation>der Datensatz %1 („%2“) enthält „%3“ für %4, keine Zahl, die eine Farbe haben kann</translation></message>
    <message><source>they hold %1 data sets where the chart's definition has %2 patches</source><translation>sie enthalten %1 Datensätze, wo die Beschreibung des Targets %2 Farbfelder hat</translation></message>
    <message><source>it cannot be read (%1)</source><translation>sie kann nicht gelesen werden (%1)</translation></message>
</context>
<context>
    <name>vx_Report</name>
    <message><source>DeltaE of lightness</source><translation>DeltaE der Helligkeit</translation></message>
    <message><source>Quellmarke vexa Profile Report</source><translation>Quellmarke vexa Profilbericht</translation></message>
    <message><source>Camera Model:</source><translation>Kameramodell:</translation></message>
    <message><source>Target File Name:</source><translation>Dateiname des Targets:</translation></message>
    <message><source>Exposure Time:</source><translation>Belichtungszeit:</translation></message>
    <message><source>f-stop:</source><translation>Blende:</translation></message>
    <message><source>ISO Speed:</source><translation>ISO-Empfindlichkeit:</translation></message>
    <message><source>Focal Length:</source><translation>Brennweite:</translation></message>
    <message><source>Profile Name:</source><translation>Profilname:</translation></message>
    <message><source>Profile Type:</source><translation>Profiltyp:</translation></message>
    <message><source>DeltaE</source><translation>DeltaE</translation></message>
    <message><source>Average</source><translation>Mittelwert</translation></message>
    <message><source>Peak</source><translation>Maximum</translation></message>
    <message><source>Std.Dev.</source><translation>Std.-Abw.</translation></message>
    <message><source>All</source><translation>Alle</translation></message>
    <message><source>Uniformity</source><translation>Gleichmäßigkeit</translation></message>
    <message><source>Reflection</source><translation>Reflexion</translation></message>
    <message><source>not measured</source><translation>nicht gemessen</translation></message>
    <message><source>1 of the chart's patches is clipped</source><translation>1 der Felder des Targets ist beschnitten</translation></message>
    <message><source>%1 of the chart's patches are clipped</source><translation>%1 der Felder des Targets sind beschnitten</translation></message>
    <message><source>the chart cannot be measured: the shot is overexposed</source><translation>das Target kann nicht gemessen werden: die Aufnahme ist überbelichtet</translation></message>
    <message><source>at %1 EV</source><translation>bei %1 LW</translation></message>
    <message><source>with the raw file's white balance, another light's; %1 balanced on the chart's grey</source><translation>mit dem Weißabgleich der Raw-Datei, dem eines anderen Lichts; %1 auf das Grau des Targets abgeglichen</translation></message>
    <message><source>Target</source><translation>Target</translation></message>
    <message><source>Camera</source><translation>Kamera</translation></message>
    <message><source>Profile</source><translation>Profil</translation></message>
    <message><source>Color Difference</source><translation>Farbabstand</translation></message>
    <message><source>ID</source><translation>ID</translation></message>
    <message><source>Name</source><translation>Name</translation></message>
    <message><source>Reference</source><translation>Referenz</translation></message>
    <message><source>Metamorfoze passed</source><translation>Metamorfoze bestanden</translation></message>
    <message><source>Metamorfoze failed</source><translation>Metamorfoze nicht bestanden</translation></message>
    <message><source>R %</source><translation>R %</translation></message>
    <message><source>G %</source><translation>G %</translation></message>
    <message><source>B %</source><translation>B %</translation></message>
    <message><source>L*</source><translation>L*</translation></message>
    <message><source>a*</source><translation>a*</translation></message>
    <message><source>b*</source><translation>b*</translation></message>
    <message><source>No file name was given for the report.</source><translation>Für den Bericht wurde kein Dateiname angegeben.</translation></message>
    <message><source>"%1" is a folder.</source><translation>„%1“ ist ein Ordner.</translation></message>
    <message><source>The folder "%1" does not exist.</source><translation>Der Ordner „%1“ existiert nicht.</translation></message>
    <message><source>The report page could not be written to the temporary folder.</source><translation>Die Berichtsseite konnte nicht in den temporären Ordner geschrieben werden.</translation></message>
    <message><source>The report page did not load in time.</source><translation>Die Berichtsseite wurde nicht rechtzeitig geladen.</translation></message>
    <message><source>The report page could not be loaded.</source><translation>Die Berichtsseite konnte nicht geladen werden.</translation></message>
    <message><source>The PDF file "%1" could not be written: %2.</source><translation>Die PDF-Datei „%1“ konnte nicht geschrieben werden: %2.</translation></message>
    <message><source>DNG camera profile (DCP)</source><translation>DNG-Kameraprofil (DCP)</translation></message>
    <message><source>ICC profile for Capture One</source><translation>ICC-Profil für Capture One</translation></message>
    <message><source>ICC profile</source><translation>ICC-Profil</translation></message>
    <message><source>Values of target %1 of %2</source><translation>Werte von Target %1 von %2</translation></message>
</context>
<context>
    <name>AlertBase</name>
    <message><source>Enter</source><translation>Eingeben</translation></message>
</context>
<context>
    <name>AlertDeleteJob</name>
    <message><source>DELETE JOB</source><translation>JOB LÖSCHEN</translation></message>
    <message><source>If you delete this Job all settings and information will be lost. Are you sure ?</source><translation>Wenn Sie diesen Job löschen, gehen alle Einstellungen und Informationen verloren. Sind Sie sicher?</translation></message>
    <message><source>CANCEL</source><translation>ABBRECHEN</translation></message>
    <message><source>DELETE</source><translation>LÖSCHEN</translation></message>
</context>
<context>
    <name>AlertDeleteSet</name>
    <message><source>DELETE SET</source><translation>SET LÖSCHEN</translation></message>
    <message><source>If you delete this Set all settings and information will be lost. Are you sure ?</source><translation>Wenn Sie dieses Set löschen, gehen alle Einstellungen und Informationen verloren. Sind Sie sicher?</translation></message>
    <message><source>CANCEL</source><translation>ABBRECHEN</translation></message>
    <message><source>DELETE</source><translation>LÖSCHEN</translation></message>
</context>
<context>
    <name>AlertDuplicateJob</name>
    <message><source>TYPE NEW JOBNAME</source><translation>NEUEN JOBNAMEN EINGEBEN</translation></message>
    <message><source>CANCEL</source><translation>ABBRECHEN</translation></message>
    <message><source>SAVE</source><translation>SICHERN</translation></message>
</context>
<context>
    <name>AlertDuplicateSet</name>
    <message><source>TYPE NEW SET NAME</source><translation>NEUEN SETNAMEN EINGEBEN</translation></message>
    <message><source>CANCEL</source><translation>ABBRECHEN</translation></message>
    <message><source>SAVE</source><translation>SICHERN</translation></message>
</context>
<context>
    <name>AlertGeneric</name>
    <message><source>MESSAGE</source><translation>MELDUNG</translation></message>
    <message><source>OK</source><translation>OK</translation></message>
</context>
<context>
    <name>AlertJobCompleted</name>
    <message><source>OK</source><translation>OK</translation></message>
</context>
<context>
    <name>AlertMultiTarget</name>
    <message><source>ATTENTION</source><translation>ACHTUNG</translation></message>
    <message><source>If you select more than one Target your current Job will be a Multitargeting Job</source><translation>Wenn Sie mehr als ein Target wählen, wird Ihr aktueller Job ein Multitargeting-Job</translation></message>
    <message><source>CANCEL</source><translation>ABBRECHEN</translation></message>
    <message><source>CONTINUE</source><translation>WEITER</translation></message>
</context>
<context>
    <name>AlertChangedElsewhere</name>
    <message><source>CANCEL</source><translation>ABBRECHEN</translation></message>
    <message><source>RELOAD</source><translation>NEU LADEN</translation></message>
    <message><source>KEEP MINE</source><translation>MEINE BEHALTEN</translation></message>
</context>
<context>
    <name>AlertOKCancel</name>
    <message><source>CANCEL</source><translation>ABBRECHEN</translation></message>
    <message><source>OK</source><translation>OK</translation></message>
    <message><source>TITLE</source><translation>TITEL</translation></message>
    <message><source>MESSAGE</source><translation>MELDUNG</translation></message>
</context>
<context>
    <name>AlertSaveJob</name>
    <message><source>Save Job</source><translation>Job sichern</translation></message>
    <message><source>TYPE JOBNAME TO SAVE</source><translation>JOBNAMEN ZUM SICHERN EINGEBEN</translation></message>
    <message><source>CANCEL</source><translation>ABBRECHEN</translation></message>
    <message><source>SAVE</source><translation>SICHERN</translation></message>
    <message><source>START PROFILING</source><translation>PROFILIERUNG STARTEN</translation></message>
    <message><source>ADD NEW JOB</source><translation>NEUEN JOB ANLEGEN</translation></message>
</context>
<context>
    <name>AlertSaveSet</name>
    <message><source>TYPE SET NAME TO SAVE</source><translation>SETNAMEN ZUM SICHERN EINGEBEN</translation></message>
    <message><source>CANCEL</source><translation>ABBRECHEN</translation></message>
    <message><source>SAVE</source><translation>SICHERN</translation></message>
</context>
<context>
    <name>BottomBar</name>
    <message><source>NEW</source><translation>NEU</translation></message>
</context>
<context>
    <name>BottomBarClose</name>
    <message><source>CLOSE</source><translation>SCHLIESSEN</translation></message>
</context>
<context>
    <name>BottomBarTarget</name>
    <message><source>BACK</source><translation>ZURÜCK</translation></message>
    <message><source>EXPERT MODE</source><translation>EXPERTENMODUS</translation></message>
    <message><source>SAVE JOB</source><translation>JOB SICHERN</translation></message>
</context>
<context>
    <name>MainToolbar</name>
    <message><source>Introduction</source><translation>Einführung</translation></message>
    <message><source>Select your Job</source><translation>Wählen Sie Ihren Job</translation></message>
</context>
<context>
    <name>ProfilingEditingToggle</name>
    <message><source>PROFILING</source><translation>PROFILIERUNG</translation></message>
    <message><source>JOB EDITOR</source><translation>JOB-EDITOR</translation></message>
</context>
<context>
    <name>main</name>
    <message><source>Preferences...</source><translation>Einstellungen...</translation></message>
    <message><source>Quit</source><translation>Beenden</translation></message>
    <message><source>Help</source><translation>Hilfe</translation></message>
    <message><source>Search for Updates...</source><translation>Nach Updates suchen...</translation></message>
    <message><source>Support...</source><translation>Support...</translation></message>
    <message><source>Show Intro</source><translation>Einführung zeigen</translation></message>
    <message><source>About Quellmarke vexa</source><translation>Über Quellmarke vexa</translation></message>
    <message><source>SAVE JOB</source><translation>JOB SICHERN</translation></message>
    <message><source>A job with the same name already exists!</source><translation>Ein Job mit diesem Namen existiert bereits!</translation></message>
    <message><source>RENAME</source><translation>UMBENENNEN</translation></message>
    <message><source>OVERWRITE</source><translation>ÜBERSCHREIBEN</translation></message>
</context>
<context>
    <name>script</name>
    <message><source>Select your Job</source><translation>Wählen Sie Ihren Job</translation></message>
    <message><source>Manage your Jobs</source><translation>Verwalten Sie Ihre Jobs</translation></message>
    <message><source>Targets Overview</source><translation>Targetübersicht</translation></message>
    <message><source>Select your Target</source><translation>Wählen Sie Ihr Target</translation></message>
    <message><source>Film Curve Missing</source><translation>Filmkurve fehlt</translation></message>
    <message><source>Extract Film Curve</source><translation>Filmkurve extrahieren</translation></message>
    <message><source>Supply White Image for Shading</source><translation>Weißbild für die Shading-Korrektur angeben</translation></message>
    <message><source>Quality Control</source><translation>Qualitätskontrolle</translation></message>
    <message><source>Place the Grid</source><translation>Raster platzieren</translation></message>
    <message><source>Creating Profile...</source><translation>Profil wird erstellt...</translation></message>
    <message><source>Cannot Save Job</source><translation>Job kann nicht gesichert werden</translation></message>
    <message><source>Temperature</source><translation>Temperatur</translation></message>
    <message><source> &apos;</source><translation> &apos;</translation></message>
    <message><source>D65 + Std. Illuminant A</source><translation>D65 + Std. Illuminant A</translation></message>
    <message><source>&apos; </source><translation>&apos; </translation></message>
    <message><source>requires spectral reference</source><translation>erfordert spektrale Referenzdaten</translation></message>
    <message><source>Another window changed or removed the job &quot;%1&quot; since it was opened here.</source><translation>Ein anderes Fenster hat den Job „%1“ geändert oder gelöscht, seit er hier geöffnet wurde.</translation></message>
    <message><source>TEMPERATURE</source><translation>TEMPERATUR</translation></message>
    <message><source>Make a profile from one image or from daylight and Tungsten shots. The latter will let you use the temperature slider in Adobe Camera Raw.</source><translation>Erstellen Sie ein Profil aus einem Bild oder aus Tageslicht- und Kunstlichtaufnahmen. Letzteres erlaubt den Temperaturregler in Adobe Camera Raw.</translation></message>
    <message><source>As Shot</source><translation>Wie Aufnahme</translation></message>
    <message><source>ILLUMINANTS</source><translation>LICHTARTEN</translation></message>
    <message><source>Illuminant</source><translation>Lichtart</translation></message>
    <message><source>Make a profile that simulates different lighting. Various CIE standards are selectable.</source><translation>Erstellen Sie ein Profil, das eine andere Beleuchtung simuliert. Verschiedene CIE-Normlichtarten sind wählbar.</translation></message>
    <message><source>CIE D50</source><translation>CIE D50</translation></message>
    <message><source>Standard Illuminants</source><translation>Normlichtarten</translation></message>
    <message><source>Fluorescent Illuminants</source><translation>Leuchtstofflampen</translation></message>
    <message><source>Custom Illuminants</source><translation>Eigene Lichtarten</translation></message>
    <message><source>PROFILE TYPE</source><translation>PROFILTYP</translation></message>
    <message><source>Profile Type</source><translation>Profiltyp</translation></message>
    <message><source>Profiles are optimized for art reproduction, photography or for scanning originals.</source><translation>Profile werden für Kunstreproduktion, Fotografie oder das Scannen von Vorlagen optimiert.</translation></message>
    <message><source>Art Repro / Archival</source><translation>Kunstrepro / Archiv</translation></message>
    <message><source>Photography</source><translation>Fotografie</translation></message>
    <message><source>Scanner</source><translation>Scanner</translation></message>
    <message><source>Repro+</source><translation>Repro+</translation></message>
    <message><source>Grayscale</source><translation>Graustufen</translation></message>
    <message><source>Color</source><translation>Farbe</translation></message>
    <message><source>EXPOSURE OFFSET</source><translation>BELICHTUNGSKORREKTUR</translation></message>
    <message><source>Exposure Offset</source><translation>Belichtungskorrektur</translation></message>
    <message><source>Increase the exposure by a multiple of half stops.</source><translation>Erhöht die Belichtung um ein Vielfaches einer halben Blende.</translation></message>
    <message><source>None </source><translation>Keine </translation></message>
    <message><source>SHADING</source><translation>SHADING</translation></message>
    <message><source>Shading</source><translation>Shading</translation></message>
    <message><source>Corrects uneven lighting of the shot with a white image taken under the same light. You will be asked for the white image when you drop the target shot.</source><translation>Korrigiert ungleichmäßige Ausleuchtung der Aufnahme mit einem Weißbild, das unter demselben Licht aufgenommen wurde. Nach dem Weißbild wird gefragt, wenn Sie die Targetaufnahme ablegen.</translation></message>
    <message><source>On</source><translation>Ein</translation></message>
    <message><source>Off</source><translation>Aus</translation></message>
    <message><source>BATCH MODE</source><translation>STAPELMODUS</translation></message>
    <message><source>Batch Mode</source><translation>Stapelmodus</translation></message>
    <message><source>Makes the profile without stopping at the quality control, for series of shots taken under the same conditions.</source><translation>Erstellt das Profil ohne Halt bei der Qualitätskontrolle, für Serien von Aufnahmen unter gleichen Bedingungen.</translation></message>
    <message><source>PROFILE OPTIMIZATION</source><translation>PROFILOPTIMIERUNG</translation></message>
    <message><source>Profile Optimization</source><translation>Profiloptimierung</translation></message>
    <message><source>Color error is defined in ∆E. ∆E2000L is the newest formula.</source><translation>Der Farbfehler wird in ∆E angegeben. ∆E2000L ist die neueste Formel.</translation></message>
    <message><source>WHITE POINT/EXP.COMP</source><translation>WEISSPUNKT/BEL.KORR.</translation></message>
    <message><source>White Point</source><translation>Weißpunkt</translation></message>
    <message><source>Auto Exposure will make the identical profile from different exposures.</source><translation>Automatische Belichtung erstellt aus unterschiedlichen Belichtungen dasselbe Profil.</translation></message>
    <message><source>None</source><translation>Keiner</translation></message>
    <message><source>Auto Exposure</source><translation>Automatische Belichtung</translation></message>
    <message><source>CONNECTION SPACE</source><translation>VERBINDUNGSFARBRAUM</translation></message>
    <message><source>Connection Space</source><translation>Verbindungsfarbraum</translation></message>
    <message><source>Choose Lab space if you want to use the Color Editor in Capture One. Otherwise XYZ space yields more precision.</source><translation>Wählen Sie Lab, wenn Sie den Color Editor in Capture One verwenden möchten. Sonst ist XYZ genauer.</translation></message>
    <message><source>GRAY WEIGHT</source><translation>GRAUGEWICHTUNG</translation></message>
    <message><source>Gray Weight</source><translation>Graugewichtung</translation></message>
    <message><source>How strongly the gray patches count when the profile is fitted. More weight keeps neutral tones neutral at the cost of some accuracy in the colors.</source><translation>Wie stark die grauen Felder beim Anpassen des Profils zählen. Mehr Gewicht hält neutrale Töne neutral, auf Kosten etwas Genauigkeit bei den Farben.</translation></message>
    <message><source>Auto</source><translation>Automatisch</translation></message>
    <message><source>More</source><translation>Mehr</translation></message>
    <message><source>Much More</source><translation>Viel mehr</translation></message>
    <message><source>QUALITY CONTROL</source><translation>QUALITÄTSKONTROLLE</translation></message>
    <message><source>The guideline whose tolerances the quality control checks the profile against: FADGI, Metamorfoze or the limits set in Preferences.</source><translation>Die Richtlinie, gegen deren Toleranzen die Qualitätskontrolle das Profil prüft: FADGI, Metamorfoze oder die in den Einstellungen gesetzten Grenzen.</translation></message>
    <message><source>Default</source><translation>Standard</translation></message>
    <message><source>OBSERVER</source><translation>BEOBACHTER</translation></message>
    <message><source>Observer</source><translation>Beobachter</translation></message>
    <message><source>The ten degree observer is used for looking at large color areas.</source><translation>Der 10-Grad-Beobachter dient zur Betrachtung großer Farbflächen.</translation></message>
    <message><source>2-Degree</source><translation>2 Grad</translation></message>
    <message><source>10-Degree</source><translation>10 Grad</translation></message>
    <message><source>Select</source><translation>Auswählen</translation></message>
    <message><source>Drag &amp; Drop</source><translation>Drag &amp; Drop</translation></message>
    <message><source>Start by dragging the raw file of your target shot onto the drag and drop area, or click the area and choose the image. TIFF and JPEG images work as well. A percentage counter and a bar show the loading; when the image has loaded, vexa switches to the screen where the patch grid is placed.</source><translation>Ziehen Sie zuerst die Rohdatei Ihrer Targetaufnahme auf die Drag-and-Drop-Fläche, oder klicken Sie auf die Fläche und wählen Sie das Bild. TIFF- und JPEG-Bilder gehen ebenso. Ein Prozentzähler und ein Balken zeigen das Laden; danach wechselt vexa zur Ansicht, in der das Feldraster platziert wird.</translation></message>
    <message><source>Place Grid</source><translation>Raster platzieren</translation></message>
    <message><source>vexa finds the corners of the target and makes a quick profile at once, showing near-final colors and uneven lighting. In each patch two triangles show the reference and the color through the profile: the closer they are, the better. If the colors do not match at all, the target may need rotating. Drag any corner point to fine-tune the grid.</source><translation>vexa findet die Ecken des Targets und erstellt sofort ein Schnellprofil, das nahezu endgültige Farben und ungleichmäßige Ausleuchtung zeigt. In jedem Feld zeigen zwei Dreiecke die Referenz und die Farbe durch das Profil: je näher sie sich sind, desto besser. Passen die Farben gar nicht, muss das Target vielleicht gedreht werden. Jeder Eckpunkt lässt sich zur Feinabstimmung des Rasters ziehen.</translation></message>
    <message><source>Tools</source><translation>Werkzeuge</translation></message>
    <message><source>The loupe with the plus sign enlarges the image. Rotating left or right by 90 degrees repeats the automatic grid placement. The loupe tool at the bottom shows the image pixels with their red, green and blue values in percent. The suggested profile name at the bottom of the window can be edited. NEXT continues.</source><translation>Die Lupe mit dem Pluszeichen vergrößert das Bild. Drehen um 90 Grad nach links oder rechts wiederholt die automatische Rasterplatzierung. Das Lupenwerkzeug unten zeigt die Bildpixel mit ihren Rot-, Grün- und Blauwerten in Prozent. Der vorgeschlagene Profilname unten im Fenster kann geändert werden. WEITER setzt fort.</translation></message>
    <message><source>Create</source><translation>Erstellen</translation></message>
    <message><source>Expert Mode</source><translation>Expertenmodus</translation></message>
    <message><source>The next window changes the parameters that influence the profile. A raw image gives a DCP profile for Adobe Camera Raw, other images an ICC profile for Capture One, Phocus, Adobe Photoshop or any application that uses ICC profiles. Parameters locked in the Job Editor can no longer be chosen here.</source><translation>Im nächsten Fenster ändern Sie die Parameter, die das Profil beeinflussen. Ein Rohbild ergibt ein DCP-Profil für Adobe Camera Raw, andere Bilder ein ICC-Profil für Capture One, Phocus, Adobe Photoshop oder jede Anwendung, die ICC-Profile nutzt. Im Job-Editor gesperrte Parameter sind hier nicht mehr wählbar.</translation></message>
    <message><source>Multitargeting</source><translation>Multitargeting</translation></message>
    <message><source>Special jobs can use several targets, for example a ColorChecker plus a single patch carrying a spectral measurement of a pigment. This improves the profile for paintings that contain that pigment.</source><translation>Besondere Jobs können mehrere Targets nutzen, etwa einen ColorChecker und ein einzelnes Feld mit der Spektralmessung eines Pigments. Das verbessert das Profil für Gemälde, die dieses Pigment enthalten.</translation></message>
    <message><source>Illuminants</source><translation>Lichtarten</translation></message>
    <message><source>With DCP profiles a job can combine a daylight shot and a tungsten shot of the target into one profile. The number 2 on the drop area shows how many targets are expected. The floating target is bluish for the daylight shot, which comes first; then the count goes down to 1 and the color turns yellowish for the tungsten shot.</source><translation>Mit DCP-Profilen kann ein Job eine Tageslicht- und eine Kunstlichtaufnahme des Targets zu einem Profil verbinden. Die Zahl 2 auf der Ablagefläche zeigt, wie viele Targets erwartet werden. Das schwebende Target ist für die zuerst kommende Tageslichtaufnahme bläulich; danach sinkt die Zahl auf 1 und die Farbe wird für die Kunstlichtaufnahme gelblich.</translation></message>
    <message><source>Control</source><translation>Kontrolle</translation></message>
    <message><source>Signal Colors</source><translation>Signalfarben</translation></message>
    <message><source>The profile turns your camera into a colorimeter, and the Quality Control window shows how close it comes. The signal colors show at a glance which patches meet the criteria set in Preferences, the neutral colors separately. Hover over a patch for its colorimetric readings and the differences between reference and profile.</source><translation>Das Profil macht Ihre Kamera zum Farbmessgerät, und das Fenster Qualitätskontrolle zeigt, wie nahe sie kommt. Die Signalfarben zeigen auf einen Blick, welche Felder die in den Einstellungen gesetzten Kriterien erfüllen, die neutralen Farben gesondert. Fahren Sie über ein Feld, um seine farbmetrischen Werte und die Abweichungen zwischen Referenz und Profil zu sehen.</translation></message>
    <message><source>Quality Statistics</source><translation>Qualitätsstatistik</translation></message>
    <message><source>Readings are in Lab and LCh, differences in ∆E of the chosen tolerancing model. The quantifier slider stands at 50 % after profiling; left of it you see the model (for example ∆E 2000) and the largest ∆E within which that share of the patches falls, for example 50 % below %1 and 90 % below %2. The dot beside the ∆E shows the overall average.</source><translation>Messwerte stehen in Lab und LCh, Abweichungen in ∆E des gewählten Toleranzmodells. Der Quantil-Regler steht nach dem Profilieren auf 50 %; links davon sehen Sie das Modell (zum Beispiel ∆E 2000) und das größte ∆E, unter dem dieser Anteil der Felder liegt, zum Beispiel 50 % unter %1 und 90 % unter %2. Der Punkt neben dem ∆E zeigt den Gesamtdurchschnitt.</translation></message>
    <message><source>Compare Profile</source><translation>Profil vergleichen</translation></message>
    <message><source>After profiling, the new profile can be compared with any existing profile made for the same camera, chosen in the COMPARE PROFILE box. Ticking the box left of it shows the signal colors and ∆E values of the old profile, unticking it those of the new one.</source><translation>Nach dem Profilieren lässt sich das neue Profil mit jedem vorhandenen Profil derselben Kamera vergleichen, das Sie im Feld PROFIL VERGLEICHEN wählen. Ein Haken im Kästchen links davon zeigt die Signalfarben und ∆E-Werte des alten Profils, ohne Haken die des neuen.</translation></message>
    <message><source>Jobs</source><translation>Jobs</translation></message>
    <message><source>Create Jobs</source><translation>Jobs erstellen</translation></message>
    <message><source>New jobs use one or more targets. Parameters such as the profile type or the illuminant can be locked. Choosing &quot;D65 + Std. Illuminant A&quot; for the temperature of digital camera profiles (RAW) makes the job a two-target job.</source><translation>Neue Jobs nutzen ein oder mehrere Targets. Parameter wie Profiltyp oder Lichtart lassen sich sperren. Wird für die Temperatur von Digitalkameraprofilen (RAW) &quot;D65 + Std. Illuminant A&quot; gewählt, wird der Job ein Job mit zwei Targets.</translation></message>
    <message><source>Manage Jobs</source><translation>Jobs verwalten</translation></message>
    <message><source>Sorting is automatic or fixed, so that often used jobs can be moved to the front. Jobs can be deactivated, which hides them until they are activated again, deleted for good, or duplicated as the start of a modified job.</source><translation>Die Sortierung ist automatisch oder fest, sodass oft genutzte Jobs nach vorne gerückt werden können. Jobs lassen sich deaktivieren, wodurch sie bis zur erneuten Aktivierung verborgen sind, endgültig löschen oder als Ausgangspunkt eines geänderten Jobs duplizieren.</translation></message>
    <message><source>Edit Jobs</source><translation>Jobs bearbeiten</translation></message>
    <message><source>The reference file of a target can be changed. The profiling parameters are in the expert settings: profile types for different kinds of work, the ∆E formula the profile is optimized for, and profiles for different illuminants.</source><translation>Die Referenzdatei eines Targets lässt sich ändern. Die Profilierungsparameter stehen in den Experteneinstellungen: Profiltypen für verschiedene Arbeiten, die ∆E-Formel, auf die das Profil optimiert wird, und Profile für verschiedene Lichtarten.</translation></message>
</context>
<context>
    <name>QAPatchInfo</name>
    <message><source>Reference</source><translation>Referenz</translation></message>
    <message><source>Profile</source><translation>Profil</translation></message>
</context>
<context>
    <name>BottomIntro1</name>
    <message><source>OPEN PDF MANUAL</source><translation>PDF-HANDBUCH ÖFFNEN</translation></message>
    <message><source>Skip and start profiling</source><translation>Überspringen und Profilierung starten</translation></message>
</context>
<context>
    <name>BottomIntroPage</name>
    <message><source>Don´t show intro again</source><translation>Einführung nicht mehr zeigen</translation></message>
</context>
<context>
    <name>Intro1</name>
    <message><source>Welcome</source><translation>Willkommen</translation></message>
    <message><source>to the new vexa</source><translation>beim neuen vexa</translation></message>
    <message><source>the most accurate profiling software</source><translation>die genaueste Profilierungssoftware</translation></message>
    <message><source>Version</source><translation>Version</translation></message>
    <message><source>Start tour</source><translation>Tour starten</translation></message>
</context>
<context>
    <name>IntroPage</name>
    <message><source>Back</source><translation>Zurück</translation></message>
    <message><source>Start profiling</source><translation>Profilierung starten</translation></message>
    <message><source>Next</source><translation>Weiter</translation></message>
</context>
<context>
    <name>JobDropViewOverlay</name>
    <message><source>DRAG &amp; DROP</source><translation>DRAG &amp; DROP</translation></message>
    <message><source>or click to browse Targetshot</source><translation>oder klicken, um eine Targetaufnahme zu wählen</translation></message>
    <message><source>Please choose a file</source><translation>Bitte wählen Sie eine Datei</translation></message>
    <message><source>All files (*)</source><translation>Alle Dateien (*)</translation></message>
</context>
<context>
    <name>JobInfoView</name>
    <message><source>JOBNAME</source><translation>JOBNAME</translation></message>
    <message><source>MODEL</source><translation>MODELL</translation></message>
    <message><source>REFERENCE</source><translation>REFERENZ</translation></message>
    <message><source>CALCULATION PARAMETER SET</source><translation>BERECHNUNGSPARAMETER-SET</translation></message>
</context>
<context>
    <name>JobInfoSlide</name>
    <message><source>JOBNAME</source><translation>JOBNAME</translation></message>
    <message><source>MODEL</source><translation>MODELL</translation></message>
    <message><source>REFERENCE</source><translation>REFERENZ</translation></message>
    <message><source>CALCULATION PARAMETER SET</source><translation>BERECHNUNGSPARAMETER-SET</translation></message>
</context>
<context>
    <name>NoMoreJobs</name>
    <message><source>NO MORE JOBS</source><translation>KEINE WEITEREN JOBS</translation></message>
</context>
<context>
    <name>SortToggle</name>
    <message><source>SORT</source><translation>SORTIERUNG</translation></message>
    <message><source>AUTO</source><translation>AUTO</translation></message>
    <message><source>FIXED</source><translation>FEST</translation></message>
    <message><source>You changed the Sorting</source><translation>Sie haben die Sortierung geändert</translation></message>
    <message><source>Now your jobs will be sorted chronologically by last used</source><translation>Ihre Jobs werden jetzt chronologisch nach letzter Nutzung sortiert</translation></message>
</context>
<context>
    <name>ManageJobs</name>
    <message><source>Copy</source><translation>Kopie</translation></message>
    <message><source>DELETE JOB</source><translation>JOB LÖSCHEN</translation></message>
    <message><source>DUPLICATE JOB</source><translation>JOB DUPLIZIEREN</translation></message>
    <message><source>A job with the same name already exists!</source><translation>Ein Job mit diesem Namen existiert bereits!</translation></message>
    <message><source>RENAME</source><translation>UMBENENNEN</translation></message>
    <message><source>OVERWRITE</source><translation>ÜBERSCHREIBEN</translation></message>
</context>
<!-- progress, film curve and white image pages -->
<context>
    <name>ProfilingProgress</name>
    <message><source>complete</source><translation>abgeschlossen</translation></message>
    <message><source>CANCEL</source><translation>ABBRECHEN</translation></message>
</context>
<context>
    <name>FilmCurveMissing</name>
    <message><source>Could not find a Film Curve!</source><translation>Keine Filmkurve gefunden!</translation></message>
    <message><source>Please load the corresponding TIFF processed in Capture One with these settings:</source><translation>Bitte laden Sie das entsprechende, in Capture One entwickelte TIFF mit diesen Einstellungen:</translation></message>
    <message><source>ICC Profile: 'Embed camera profile'</source><translation>ICC-Profil: 'Kameraprofil einbetten'</translation></message>
    <message><source>Curve: 'Linear Response'</source><translation>Kurve: 'Lineare Wiedergabe'</translation></message>
    <message><source>OK</source><translation>OK</translation></message>
</context>
<context>
    <name>FilmCurveExtractionDrop</name>
    <message><source>or click to browse TIFF from Capture One</source><translation>oder klicken, um ein TIFF aus Capture One zu wählen</translation></message>
    <message><source>Capture One TIFF files</source><translation>Capture One TIFF-Dateien</translation></message>
    <message><source>DRAG &amp; DROP</source><translation>DRAG &amp; DROP</translation></message>
    <message><source>Please choose a file</source><translation>Bitte wählen Sie eine Datei</translation></message>
</context>
<context>
    <name>WhiteShadingDrop</name>
    <message><source>or click to browse White Image for Shading</source><translation>oder klicken, um ein Weißbild für die Shading-Korrektur zu wählen</translation></message>
    <message><source>All files (*)</source><translation>Alle Dateien (*)</translation></message>
</context>
<context>
    <name>FilmCurveBottomBar</name>
    <message><source>BACK</source><translation>ZURÜCK</translation></message>
</context>
<context>
    <name>SelectTargets</name>
    <message><source>Expert Mode - Define your Custom Information</source><translation>Expertenmodus - Legen Sie Ihre eigenen Angaben fest</translation></message>
    <message><source>UNSAVED CHANGES</source><translation>NICHT GESICHERTE ÄNDERUNGEN</translation></message>
    <message><source>The job "%1" has changes that are not saved. Save them before leaving the job editor?</source><translation>Der Job „%1“ hat Änderungen, die nicht gesichert sind. Vor dem Verlassen des Job-Editors sichern?</translation></message>
    <message><source>DISCARD</source><translation>VERWERFEN</translation></message>
    <message><source>CANCEL</source><translation>ABBRECHEN</translation></message>
    <message><source>SAVE</source><translation>SICHERN</translation></message>
</context>
<context>
    <name>TargetElement</name>
    <message><source>MANUFACTURER</source><translation>HERSTELLER</translation></message>
    <message><source>MODEL</source><translation>MODELL</translation></message>
    <message><source>DEFAULT REFERENCE</source><translation>STANDARDREFERENZ</translation></message>
    <message><source>PATCHES</source><translation>FELDER</translation></message>
    <message><source>COLUMNS</source><translation>SPALTEN</translation></message>
    <message><source>ROWS</source><translation>ZEILEN</translation></message>
    <message><source>SELECT</source><translation>AUSWÄHLEN</translation></message>
    <message><source>CLICK TO DESELECT / REMOVE INSTANCES</source><translation>KLICKEN ZUM ABWÄHLEN / ENTFERNEN VON INSTANZEN</translation></message>
    <message><source>CLICK TO ADD MORE INSTANCES</source><translation>KLICKEN FÜR WEITERE INSTANZEN</translation></message>
    <message><source>ALREADY SELECTED</source><translation>BEREITS AUSGEWÄHLT</translation></message>
    <message><source>Please choose a reference file</source><translation>Bitte wählen Sie eine Referenzdatei</translation></message>
    <message><source>All files (*)</source><translation>Alle Dateien (*)</translation></message>
    <name>CppImageWidget</name>
    <message><source>10%/mean/90% ΔE:</source><translation>10%/Mittel/90% ΔE:</translation></message>
    <message><source>Metamorfoze Quality Criteria Passed</source><translation>Metamorfoze-Qualitätskriterien erfüllt</translation></message>
    <message><source>Metamorfoze Quality Criteria Failed</source><translation>Metamorfoze-Qualitätskriterien nicht erfüllt</translation></message>
    <message><source>Failed to write intermediate files</source><translation>Zwischendateien konnten nicht geschrieben werden</translation></message>
    <message><source>Failed to write files for profile '%1'.</source><translation>Die Dateien für das Profil „%1“ konnten nicht geschrieben werden.</translation></message>
    <message><source>Bad pixel data</source><translation>Fehlerhafte Pixeldaten</translation></message>
    <message><source>Bad pixel data for profile '%1', did you position the grid correctly?</source><translation>Fehlerhafte Pixeldaten für das Profil „%1“. Ist das Raster richtig platziert?</translation></message>
    <message><source>Empty target</source><translation>Leeres Target</translation></message>
    <message><source>Target contains no samples for profile '%1'.</source><translation>Das Target enthält keine Messfelder für das Profil „%1“.</translation></message>
    <message><source>Cannot find destination directory</source><translation>Zielordner nicht gefunden</translation></message>
    <message><source>No directory '%1' found.</source><translation>Der Ordner „%1“ wurde nicht gefunden.</translation></message>
    <message><source>Profiling already running</source><translation>Profilierung läuft bereits</translation></message>
    <message><source>A profile is being made already. Wait until it is done, or cancel it, and start again.</source><translation>Es wird bereits ein Profil erstellt. Warten Sie, bis es fertig ist, oder brechen Sie es ab, und starten Sie dann erneut.</translation></message>
    <message><source>Invalid profile name</source><translation>Ungültiger Profilname</translation></message>
    <message><source>The profile name is empty or holds only spaces: type a name.</source><translation>Der Profilname ist leer oder besteht nur aus Leerzeichen: Geben Sie einen Namen ein.</translation></message>
    <message><source>The profile name '%1' cannot be used as a file name.</source><translation>Der Profilname „%1“ kann nicht als Dateiname verwendet werden.</translation></message>
    <message><source>Illuminant not found</source><translation>Lichtart nicht gefunden</translation></message>
    <message><source>The reference data are spectra, to be seen under the illuminant '%1', but the folder '%2' holds no readable illuminant file of that name. No profile was written. Put the illuminant's file there, or choose another illuminant for the reference data.</source><translation>Die Referenzdaten sind Spektren, die unter der Lichtart „%1“ zu sehen sind, aber der Ordner „%2“ enthält keine lesbare Lichtartdatei dieses Namens. Es wurde kein Profil geschrieben. Legen Sie die Datei der Lichtart dort ab, oder wählen Sie eine andere Lichtart für die Referenzdaten.</translation></message>
    <message><source>The profile name '%1' is too long: a file name can hold at most %2 bytes, with its extension.</source><translation>Der Profilname „%1“ ist zu lang: Ein Dateiname kann höchstens %2 Bytes lang sein, mit seiner Endung.</translation></message>
    <message><source>Successfully completed</source><translation>Erfolgreich abgeschlossen</translation></message>
    <message><source>Profile unusable</source><translation>Profil unbrauchbar</translation></message>
    <message><source>A mean %1 of %2 from the chart's reference, where a usable profile stays below %3: the grid may not lie on the chart, or the reference data may not belong to it.</source><translation>Ein mittleres %1 von %2 zu den Referenzwerten des Targets, wo ein brauchbares Profil unter %3 bleibt: Das Raster liegt vielleicht nicht auf dem Target, oder die Referenzdaten gehören nicht dazu.</translation></message>
    <message><source>A mean %1 of %2 over the patches that are not clipped, and of %3 over all patches.</source><translation>Ein mittleres %1 von %2 über die nicht beschnittenen Felder und von %3 über alle Felder.</translation></message>
    <message><source>A mean %1 of %2.</source><translation>Ein mittleres %1 von %2.</translation></message>
    <message><source>With Auto Exposure the profile is made for the shot brought up to the top of its scale: raise each image by that exposure before the profile is applied.</source><translation>Mit „Automatische Belichtung“ ist das Profil für die Aufnahme gemacht, die bis zum oberen Ende ihrer Skala angehoben wurde: Heben Sie jedes Bild um diese Belichtung an, bevor das Profil angewandt wird.</translation></message>
    <message><source>A mean %1 of %2: set that exposure in the raw converter, which this profile leaves to it.</source><translation>Ein mittleres %1 von %2: Stellen Sie diese Belichtung im Raw-Konverter ein, dem dieses Profil die Belichtung überlässt.</translation></message>
    <message><source>The chart gives no figure of the profile: its measured patches cannot be rendered. Check that the grid lies on the chart and that the shot is not overexposed.</source><translation>Das Target ergibt keinen Wert für das Profil: Seine gemessenen Felder lassen sich nicht darstellen. Prüfen Sie, ob das Raster auf dem Target liegt und die Aufnahme nicht überbelichtet ist.</translation></message>
    <message><source>White balance of another light</source><translation>Weißabgleich eines anderen Lichts</translation></message>
    <message><source>A mean %1 of %2 with the white balance the raw file records, which lies far from the chart's greys: the camera was set for another light than the shot's. Balanced on the chart's grey, as the profile is made, the mean is %3.</source><translation>Ein mittleres %1 von %2 mit dem Weißabgleich, den die Raw-Datei aufzeichnet; er liegt weit von den Grautönen des Targets: Die Kamera war auf ein anderes Licht eingestellt als das der Aufnahme. Auf das Grau des Targets abgeglichen, wie das Profil erstellt wird, beträgt das Mittel %3.</translation></message>
    <message><source>The white balance the raw file of the shot under %1 records lies far from the chart's greys: the camera was set for another light than the shot's. Balanced on the chart's grey, as the profile is made, that shot's mean is %2.</source><translation>Der Weißabgleich, den die Raw-Datei der Aufnahme unter %1 aufzeichnet, liegt weit von den Grautönen des Targets: Die Kamera war auf ein anderes Licht eingestellt als das der Aufnahme. Auf das Grau des Targets abgeglichen, wie das Profil erstellt wird, beträgt das Mittel dieser Aufnahme %2.</translation></message>
    <message><source>The white balance the raw file '%1' records lies far from the chart's greys: the camera was set for another light than the shot's. Balanced on the chart's grey, as the profile is made, that shot's mean is %2.</source><translation>Der Weißabgleich, den die Raw-Datei '%1' aufzeichnet, liegt weit von den Grautönen des Targets: Die Kamera war auf ein anderes Licht eingestellt als das der Aufnahme. Auf das Grau des Targets abgeglichen, wie das Profil erstellt wird, beträgt das Mittel dieser Aufnahme %2.</translation></message>
    <message><source>Set the white balance in the raw converter on the chart's grey, or to the shot's light.</source><translation>Stellen Sie den Weißabgleich im Raw-Konverter auf das Grau des Targets oder auf das Licht der Aufnahme ein.</translation></message>
    <message><source>Exposure offset spoils the profile</source><translation>Belichtungskorrektur verdirbt das Profil</translation></message>
    <message><source>A mean %1 of %2, against %3 without the exposure offset: a raw converter lifts the chart by the offset on top of this profile's own tone curve. Set EXPOSURE OFFSET to None, or choose Photography or Repro+.</source><translation>Ein mittleres %1 von %2, ohne die Belichtungskorrektur %3: Der Raw-Konverter hellt das Target um sie auf, zusätzlich zur Tonwertkurve des Profils. Stellen Sie BELICHTUNGSKORREKTUR auf Keine, oder wählen Sie Fotografie oder Repro+.</translation></message>
    <message><source>%1 under D65 and %2 under Std. Illuminant A</source><translation>%1 unter D65 und %2 unter Std. Illuminant A</translation></message>
    <message><source>A mean %1 of %2: set each shot's exposure in the raw converter, which this profile leaves to it.</source><translation>Ein mittleres %1 von %2: Stellen Sie die Belichtung jeder Aufnahme im Raw-Konverter ein, dem dieses Profil die Belichtung überlässt.</translation></message>
    <message><source>%1 in the shot under %2: the profile is made from the patches that are not, and the figures judge each clipped patch as a raw converter renders it.</source><translation>%1 in der Aufnahme unter %2: Das Profil entsteht aus den nicht beschnittenen Feldern, und die Werte bewerten jedes beschnittene Feld so, wie ein Raw-Konverter es darstellt.</translation></message>
    <message><source>%1 in the shot: the profile is made from the patches that are not, and the figures judge each clipped patch as a raw converter renders it.</source><translation>%1 in der Aufnahme: Das Profil entsteht aus den nicht beschnittenen Feldern, und die Werte bewerten jedes beschnittene Feld so, wie ein Raw-Konverter es darstellt.</translation></message>
    <message><source>Where the chart's white is clipped, the profile's fit and its figures take their white balance from the lightest grey patch that is not.</source><translation>Wo das Weiß des Targets beschnitten ist, nehmen die Anpassung des Profils und seine Werte ihren Weißabgleich vom hellsten nicht beschnittenen grauen Feld.</translation></message>
    <message><source>Where the chart's white is clipped, the profile's fit takes its white balance from the lightest grey patch that is not; the figures take the white balance the raw file records, as a raw converter does.</source><translation>Wo das Weiß des Targets beschnitten ist, nimmt die Anpassung des Profils ihren Weißabgleich vom hellsten nicht beschnittenen grauen Feld; die Werte nehmen den Weißabgleich, den die Raw-Datei aufzeichnet, wie ein Raw-Konverter.</translation></message>
    <message><source>A shot exposed a little less gives the profile every patch.</source><translation>Eine etwas knapper belichtete Aufnahme gibt dem Profil jedes Feld.</translation></message>
    <message><source>Too few of the chart's patches, or none of its greys, stay below the raw white level.</source><translation>Zu wenige Felder des Targets, oder keines seiner grauen Felder, bleiben unter dem Weißpunkt der Raw-Daten.</translation></message>
    <message><source>Shoot the chart again with less exposure.</source><translation>Nehmen Sie das Target knapper belichtet noch einmal auf.</translation></message>
    <message><source>The chart cannot be measured in either shot: both are overexposed.</source><translation>Das Target kann in keiner der Aufnahmen gemessen werden: Beide sind überbelichtet.</translation></message>
    <message><source>No profile was written.</source><translation>Es wurde kein Profil geschrieben.</translation></message>
    <message><source>The chart cannot be measured in the shot under %1: it is overexposed.</source><translation>Das Target kann in der Aufnahme unter %1 nicht gemessen werden: Sie ist überbelichtet.</translation></message>
    <message><source>The chart cannot be measured: the shot is overexposed.</source><translation>Das Target kann nicht gemessen werden: Die Aufnahme ist überbelichtet.</translation></message>
    <message><source>A mean %1 of %2 from the chart's reference over the patches that are not clipped, where a usable profile stays below %3.</source><translation>Ein mittleres %1 von %2 zu den Referenzwerten des Targets über die nicht beschnittenen Felder, wo ein brauchbares Profil unter %3 bleibt.</translation></message>
    <message><source>Profile of limited use</source><translation>Profil nur bedingt brauchbar</translation></message>
    <message><source>A mean %1 of %2 over the patches that are not clipped, where a good profile stays within %3.</source><translation>Ein mittleres %1 von %2 über die nicht beschnittenen Felder, wo ein gutes Profil innerhalb von %3 bleibt.</translation></message>
    <message><source>A mean %1 of %2 over the patches that are not clipped.</source><translation>Ein mittleres %1 von %2 über die nicht beschnittenen Felder.</translation></message>
    <message><source>A mean %1 of %2 over the patches that are not clipped, and of %3 over all patches: the clipped patches raise the figure, not the profile, the grid or the reference. It is the shot that is to be mended.</source><translation>Ein mittleres %1 von %2 über die nicht beschnittenen Felder und von %3 über alle Felder: Die beschnittenen Felder heben den Wert, nicht das Profil, das Raster oder die Referenz. Zu verbessern ist die Aufnahme.</translation></message>
    <message><source>Set each shot's exposure in the raw converter, which this profile leaves to it.</source><translation>Stellen Sie die Belichtung jeder Aufnahme im Raw-Konverter ein, dem dieses Profil die Belichtung überlässt.</translation></message>
    <message><source>Set that exposure in the raw converter, which this profile leaves to it.</source><translation>Stellen Sie diese Belichtung im Raw-Konverter ein, dem dieses Profil die Belichtung überlässt.</translation></message>
    <message><source>%1 in the shot: they reach the top of the image's scale, where no profile can tell their colours, so whether the profile is of use is judged on the patches that are not.</source><translation>%1 in der Aufnahme: Sie erreichen das obere Ende der Skala des Bildes, wo kein Profil ihre Farben erkennen kann; ob das Profil brauchbar ist, wird daher an den nicht beschnittenen Feldern beurteilt.</translation></message>
    <message><source>Too few of the chart's patches, or none of its greys, stay below the top of the image's scale.</source><translation>Zu wenige Felder des Targets, oder keines seiner grauen Felder, bleiben unter dem oberen Ende der Skala des Bildes.</translation></message>
    <message><source>No profile written</source><translation>Kein Profil geschrieben</translation></message>
    <message><source>The shot under %1 gives a mean %2 of %3.</source><translation>Die Aufnahme unter %1 ergibt ein mittleres %2 von %3.</translation></message>
    <message><source>No figure tells how the profile renders the chart.</source><translation>Kein Wert sagt, wie das Profil das Target darstellt.</translation></message>
    <message><source>Grey profile written</source><translation>Graustufenprofil geschrieben</translation></message>
    <message><source>The shot holds grey values only, so a grey profile was written, not a colour profile.</source><translation>Die Aufnahme enthält nur Grauwerte, daher wurde ein Graustufenprofil geschrieben, kein Farbprofil.</translation></message>
    <message><source>The profile '%1' was written to the folder '%2'.</source><translation>Das Profil „%1“ wurde in den Ordner „%2“ geschrieben.</translation></message>
    <message><source>An error occurred</source><translation>Ein Fehler ist aufgetreten</translation></message>
    <message><source>Could not write profile '%1'</source><translation>Das Profil „%1“ konnte nicht geschrieben werden</translation></message>
    <message><source>Could not write profile '%1': %2.</source><translation>Das Profil „%1“ konnte nicht geschrieben werden: %2.</translation></message>
    <message><source>Could not write buffer '%1'</source><translation>Der Puffer „%1“ konnte nicht geschrieben werden</translation></message>
    <message><source>Profile creation returned an error code %1</source><translation>Die Profilerstellung meldete den Fehlercode %1</translation></message>
    <message><source>Aborted by user</source><translation>Vom Benutzer abgebrochen</translation></message>
    <message><source>Profile creation aborted by user</source><translation>Die Profilerstellung wurde vom Benutzer abgebrochen</translation></message>
    <message><source>Could not read the Capture One TIFF!</source><translation>Das Capture-One-TIFF konnte nicht gelesen werden!</translation></message>
    <message><source>File is not a Capture One TIFF!</source><translation>Die Datei ist kein Capture-One-TIFF!</translation></message>
    <message><source>File is from wrong camera!</source><translation>Die Datei stammt von einer anderen Kamera!</translation></message>
    <message><source>File has wrong aspect ratio!</source><translation>Die Datei hat das falsche Seitenverhältnis!</translation></message>
    <message><source>Failed to write report</source><translation>Bericht konnte nicht geschrieben werden</translation></message>
    <message><source>The report '%1' could not be written.</source><translation>Der Bericht „%1“ konnte nicht geschrieben werden.</translation></message>
    <message><source>Shot not loaded</source><translation>Aufnahme nicht geladen</translation></message>
    <message><source>The shot '%1' could not be loaded: %2.</source><translation>Die Aufnahme „%1“ konnte nicht geladen werden: %2.</translation></message>
    <message><source>Chart not found</source><translation>Target nicht gefunden</translation></message>
    <message><source>The chart was not found automatically. Drag the grid's corners onto the chart's corner patches.</source><translation>Das Target wurde nicht automatisch gefunden. Ziehen Sie die Ecken des Rasters auf die Eckfelder des Targets.</translation></message>
    <message><source>Grid not placed</source><translation>Raster nicht platziert</translation></message>
    <message><source>The grid has not been placed on the chart. Drag the grid's corners onto the chart's corner patches, then start profiling again.</source><translation>Das Raster wurde nicht auf das Target gesetzt. Ziehen Sie die Ecken des Rasters auf die Eckfelder des Targets und starten Sie die Profilierung erneut.</translation></message>
    <message><source>Profile exists</source><translation>Profil existiert</translation></message>
    <message><source>The profile '%1' exists already and was not replaced. Start profiling again to be asked whether to replace it, or give the profile another name.</source><translation>Das Profil „%1“ existiert bereits und wurde nicht ersetzt. Starten Sie die Profilierung erneut, um gefragt zu werden, ob es ersetzt werden soll, oder geben Sie dem Profil einen anderen Namen.</translation></message>
    <message><source>No film curve</source><translation>Keine Filmkurve</translation></message>
    <message><source>The chart has no grey-balance patches, so the Capture One TIFF gives no film curve for the camera '%1'. None was stored: the profile is made with the built-in curve, and the next shot of this camera asks for a TIFF again.</source><translation>Das Target hat keine Graubalance-Felder, daher ergibt das Capture-One-TIFF keine Filmkurve für die Kamera „%1“. Es wurde keine gespeichert: Das Profil wird mit der eingebauten Kurve erstellt, und die nächste Aufnahme dieser Kamera fragt erneut nach einem TIFF.</translation></message>
    <message><source>in the shot under %1</source><translation>in der Aufnahme unter %1</translation></message>
    <message><source>in the shot '%1'</source><translation>in der Aufnahme „%1“</translation></message>
    <message><source>in the shot</source><translation>in der Aufnahme</translation></message>
    <message><source>Glare lies over a few of the chart's patches %1, up to %2 % of the chart's white: light of the lamps reflected by the chart. Light the chart at a steeper angle, or through polarising filters, and shoot it again.</source><translation>Über einigen Feldern des Targets liegt %1 ein Glanzlicht von bis zu %2 % des Weiß des Targets: vom Target zurückgeworfenes Licht der Lampen. Beleuchten Sie das Target unter einem steileren Winkel oder durch Polfilter, und nehmen Sie es noch einmal auf.</translation></message>
    <message><source>Flare of %2 % of the chart's white veils the chart %1: it lifts the dark patches as no exposure does. Shade the lens, keep stray light off the chart, and shoot it again.</source><translation>Streulicht von %2 % des Weiß des Targets überzieht das Target %1: Es hebt die dunklen Felder an, wie es keine Belichtung tut. Schatten Sie das Objektiv ab, halten Sie Fremdlicht vom Target fern, und nehmen Sie es noch einmal auf.</translation></message>
    <message><source>The light falls off %1 to %2 % less at the chart's corners than at its middle. Light the chart evenly, keep it in the middle of the frame, and shoot it again.</source><translation>Das Licht fällt %1 zu den Ecken des Targets hin auf %2 % weniger als in seiner Mitte ab. Beleuchten Sie das Target gleichmäßig, halten Sie es in der Bildmitte, und nehmen Sie es noch einmal auf.</translation></message>
    <message><source>The light falls off too unevenly across the chart %1 for the run to read it. Light the chart evenly, and shoot it again.</source><translation>Das Licht fällt %1 über das Target zu ungleichmäßig ab, als dass die Berechnung es lesen könnte. Beleuchten Sie das Target gleichmäßig, und nehmen Sie es noch einmal auf.</translation></message>
    <message><source>The shot under %1 is %2 EV darker than the one under %3: this profile's own tone curve holds one exposure for both lights, so it renders no shot at another right.</source><translation>Die Aufnahme unter %1 ist %2 LW dunkler als die unter %3: Die eigene Tonwertkurve dieses Profils hält eine Belichtung für beide Lichter fest und stellt daher keine Aufnahme mit einer anderen richtig dar.</translation></message>
    <message><source>The shot under %1 is %2 EV brighter than the one under %3: this profile's own tone curve holds one exposure for both lights, so it renders no shot at another right.</source><translation>Die Aufnahme unter %1 ist %2 LW heller als die unter %3: Die eigene Tonwertkurve dieses Profils hält eine Belichtung für beide Lichter fest und stellt daher keine Aufnahme mit einer anderen richtig dar.</translation></message>
    <message><source>Shoot both lights at one exposure, or choose Photography or Repro+, which leave the exposure to the raw converter.</source><translation>Nehmen Sie unter beiden Lichtern mit einer Belichtung auf, oder wählen Sie Fotografie oder Repro+, die die Belichtung dem Raw-Konverter überlassen.</translation></message>
    <message><source>A mean %1 of %2 from the chart's reference, where a usable profile stays below %3.</source><translation>Ein mittleres %1 von %2 zu den Referenzwerten des Targets, wo ein brauchbares Profil unter %3 bleibt.</translation></message>
    <message><source>A mean %1 of %2, where a good profile stays within %3.</source><translation>Ein mittleres %1 von %2, wo ein gutes Profil innerhalb von %3 bleibt.</translation></message>
</context>
<context>
    <name>ChartPage</name>
    <message><source>Save Profile</source><translation>Profil speichern</translation></message>
    <message><source>Grid not placed: drag its corners onto the chart's corner patches</source><translation>Raster nicht platziert: Ziehen Sie seine Ecken auf die Eckfelder des Targets</translation></message>
</context>
<context>
    <name>GridBottomBar</name>
    <message><source>BACK</source><translation>ZURÜCK</translation></message>
    <message><source>PROFILE NAME</source><translation>PROFILNAME</translation></message>
    <message><source>NEXT</source><translation>WEITER</translation></message>
    <message><source>START PROFILING</source><translation>PROFILIERUNG STARTEN</translation></message>
    <message><source>SAVE PROFILE</source><translation>PROFIL SPEICHERN</translation></message>
    <message><source>A profile with the same name already exists!</source><translation>Ein Profil mit diesem Namen existiert bereits!</translation></message>
    <message><source>RENAME</source><translation>UMBENENNEN</translation></message>
    <message><source>OVERWRITE</source><translation>ÜBERSCHREIBEN</translation></message>
</context>
<context>
    <name>QaTopBar</name>
    <message><source>REPORT</source><translation>BERICHT</translation></message>
</context>
<context>
    <name>QaBottomBar</name>
    <message><source>START</source><translation>START</translation></message>
    <message><source>BACK</source><translation>ZURÜCK</translation></message>
    <message><source>COMPARE PROFILE</source><translation>PROFIL VERGLEICHEN</translation></message>
    <message><source>DELTA-E QUALITY CHECK</source><translation>DELTA-E-QUALITÄTSPRÜFUNG</translation></message>
    <message><source>PROFILE NAME</source><translation>PROFILNAME</translation></message>
    <message><source>QUIT</source><translation>BEENDEN</translation></message>
</context>
<!-- why a shot did not load -->
<context>
    <name>Image</name>
    <message><source>the file does not exist</source><translation>die Datei existiert nicht</translation></message>
    <message><source>not a regular file</source><translation>keine gewöhnliche Datei</translation></message>
    <message><source>the file cannot be opened</source><translation>die Datei lässt sich nicht öffnen</translation></message>
    <message><source>the file is empty</source><translation>die Datei ist leer</translation></message>
    <message><source>truncated</source><translation>abgeschnitten</translation></message>
    <message><source>not a TIFF</source><translation>kein TIFF</translation></message>
    <message><source>damaged</source><translation>beschädigt</translation></message>
    <message><source>a layout not supported</source><translation>ein nicht unterstützter Aufbau</translation></message>
    <message><source>too large</source><translation>zu groß</translation></message>
    <message><source>not enough memory</source><translation>nicht genug Speicher</translation></message>
    <message><source>not an image this program reads</source><translation>kein Bild, das dieses Programm liest</translation></message>
    <message><source>this file format is not read</source><translation>dieses Dateiformat wird nicht gelesen</translation></message>
    <message><source>no chart data that can be drawn</source><translation>keine Targetdaten, die sich zeichnen lassen</translation></message>
    <message><source>the working folder cannot be written</source><translation>der Arbeitsordner ist nicht beschreibbar</translation></message>
    <message><source>the raw decoder failed on this file</source><translation>der Raw-Decoder ist an dieser Datei gescheitert</translation></message>
    <message><source>the raw decoder took too long on this file</source><translation>der Raw-Decoder brauchte für diese Datei zu lange</translation></message>
    <message><source>Unsupported file format or not RAW file</source><translation>nicht unterstütztes Dateiformat oder keine Raw-Datei</translation></message>
</context>
<context>
    <name>QObject</name>
    <message><source>https://quellmarke.com/vexa5-film-curve-help</source><translation>https://quellmarke.com/vexa5-film-curve-help</translation></message>
</context>
<!-- the expert settings page and its sets -->
<context>
    <name>ExpertModeBar</name>
    <message><source>Type for new or load other set</source><translation>Tippen für neues oder anderes Set laden</translation></message>
    <message><source>MY SET</source><translation>MEIN SET</translation></message>
    <message><source>Copy</source><translation>Kopie</translation></message>
    <message><source>ADD INFO</source><translation>INFO HINZUFÜGEN</translation></message>
    <message><source>SETTINGS</source><translation>EINSTELLUNGEN</translation></message>
    <message><source>SAVE SET</source><translation>SET SICHERN</translation></message>
    <message><source>A set with the same name already exists!</source><translation>Ein Set mit diesem Namen existiert bereits!</translation></message>
    <message><source>RENAME</source><translation>UMBENENNEN</translation></message>
    <message><source>OVERWRITE</source><translation>ÜBERSCHREIBEN</translation></message>
    <message><source>DELETE CURRENT SET</source><translation>AKTUELLES SET LÖSCHEN</translation></message>
    <message><source>Another window changed or removed the set &quot;%1&quot; since it was opened here.</source><translation>Ein anderes Fenster hat das Set „%1“ geändert oder gelöscht, seit es hier geöffnet wurde.</translation></message>
</context>
<context>
    <name>ExpertModeToggle</name>
    <message><source>All Profiles</source><translation>Alle Profile</translation></message>
    <message><source>Digital Camera Profiles (RAW)</source><translation>Digitalkamera-Profile (RAW)</translation></message>
    <message><source>Capture One Profiles</source><translation>Capture One-Profile</translation></message>
    <message><source>ICC Profiles</source><translation>ICC-Profile</translation></message>
</context>
<context>
    <name>JobExpertMode</name>
    <message><source>Parameter is locked</source><translation>Parameter ist gesperrt</translation></message>
    <message><source>The parameter won&apos;t be changeable during the job procedure.</source><translation>Der Parameter kann während des Jobablaufs nicht geändert werden.</translation></message>
    <message><source>NO MORE PARAMETERS</source><translation>KEINE WEITEREN PARAMETER</translation></message>
</context>
<context>
    <name>JobExpertAddInfo</name>
    <message><source>USE CUSTOM INFO IN PROFILE</source><translation>EIGENE INFO IM PROFIL VERWENDEN</translation></message>
    <message><source>CUSTOM INFO IS DISABLED</source><translation>EIGENE INFO IST AUSGESCHALTET</translation></message>
</context>
<context>
    <name>JobSettings</name>
    <message><source>BACK</source><translation>ZURÜCK</translation></message>
    <message><source>SAVE JOB</source><translation>JOB SICHERN</translation></message>
</context>
<context>
    <name>FileBeside</name>
    <message><source>the file is read-only</source><translation>die Datei ist schreibgeschützt</translation></message>
    <message><source>the file came out incomplete</source><translation>die Datei wurde unvollständig geschrieben</translation></message>
    <message><source>no file name was given</source><translation>es wurde kein Dateiname angegeben</translation></message>
    <message><source>the disk is full</source><translation>der Datenträger ist voll</translation></message>
    <message><source>the disk space allowed to this user is used up</source><translation>der diesem Benutzer zugeteilte Speicherplatz ist aufgebraucht</translation></message>
    <message><source>the file is larger than the system allows</source><translation>die Datei ist größer, als das System erlaubt</translation></message>
    <message><source>the folder is not writable</source><translation>der Ordner ist nicht beschreibbar</translation></message>
    <message><source>the disk is read-only</source><translation>der Datenträger ist schreibgeschützt</translation></message>
    <message><source>the name is too long</source><translation>der Name ist zu lang</translation></message>
    <message><source>the folder does not exist</source><translation>der Ordner existiert nicht</translation></message>
    <message><source>a folder of that name is in the way</source><translation>ein Ordner dieses Namens ist im Weg</translation></message>
    <message><source>the disk reported an error</source><translation>der Datenträger hat einen Fehler gemeldet</translation></message>
    <message><source>the memory is used up</source><translation>der Arbeitsspeicher ist aufgebraucht</translation></message>
    <message><source>the new file is in place, but the disk reported an error while recording it, so it may be lost if the computer stops now</source><translation>die neue Datei ist an ihrem Platz, doch der Datenträger hat beim Festhalten einen Fehler gemeldet; sie kann verloren gehen, wenn der Rechner jetzt ausfällt</translation></message>
    <message><source>another program put a file of its own in place of the new one</source><translation>ein anderes Programm hat eine eigene Datei an die Stelle der neuen gesetzt</translation></message>
    <message><source>a file of that name is there</source><translation>eine Datei dieses Namens ist bereits vorhanden</translation></message>
    <message><source>this disk cannot take a new name safely without a note in the list of unfinished saves, and that note cannot be written</source><translation>dieser Datenträger kann einen neuen Namen ohne einen Eintrag in der Liste unvollendeter Sicherungen nicht sicher vergeben, und dieser Eintrag lässt sich nicht schreiben</translation></message>
    <message><source>the file is a link that leads round in a circle</source><translation>die Datei ist eine Verknüpfung, die im Kreis führt</translation></message>
    <message><source>the file that held the name could not be read back for certain, so the new file is kept beside it in a hidden file, and the next start puts it in place</source><translation>die Datei, die den Namen hielt, ließ sich nicht sicher zurücklesen; die neue Datei liegt deshalb daneben in einer versteckten Datei, und der nächste Start legt sie an ihren Platz</translation></message>
    <message><source>another program opened the name to write while the new file was being put there, so the new file is kept beside it in a hidden file, and the next start puts it in place</source><translation>ein anderes Programm öffnete den Namen zum Schreiben, während die neue Datei dorthin gelegt wurde; die neue Datei liegt deshalb daneben in einer versteckten Datei, und der nächste Start legt sie an ihren Platz</translation></message>
    <message><source>this disk cannot take a new name safely without a note in the list of unfinished saves, and that note cannot be written to its folder %1</source><translation>dieser Datenträger kann einen neuen Namen ohne einen Eintrag in der Liste unvollendeter Sicherungen nicht sicher vergeben, und dieser Eintrag lässt sich nicht in ihren Ordner %1 schreiben</translation></message>
    <message><source>its folder %1 is a link</source><translation>ihr Ordner %1 ist eine Verknüpfung</translation></message>
    <message><source>its folder %1 is not private to this user</source><translation>ihr Ordner %1 gehört nicht allein diesem Benutzer</translation></message>
    <message><source>the system reported: %1</source><translation>das System meldete: %1</translation></message>
</context>
<context>
    <name>vx_SavedWithDiskError</name>
    <message><source>Saved With a Disk Error</source><translation>Mit Datenträgerfehler gespeichert</translation></message>
    <message><source>The file "%1" was written, but the disk reported an error while recording it: it may be lost if the computer stops now.</source><translation>Die Datei „%1“ wurde geschrieben, doch der Datenträger hat beim Festhalten einen Fehler gemeldet: Sie kann verloren gehen, wenn der Rechner jetzt ausfällt.</translation></message>
    <message><source>Files were written, but the disk reported an error while recording them: they may be lost if the computer stops now. The files:
%1</source><translation>Dateien wurden geschrieben, doch der Datenträger hat beim Festhalten einen Fehler gemeldet: Sie können verloren gehen, wenn der Rechner jetzt ausfällt. Die Dateien:
%1</translation></message>
    <message><source>"%1"</source><translation>„%1“</translation></message>
</context>
<context>
    <name>vexaQt</name>
    <message><source>Data Folder Missing</source><translation>Datenordner fehlt</translation></message>
    <message><source>Settings Not Read</source><translation>Einstellungen nicht gelesen</translation></message>
    <message><source>a folder bears its name</source><translation>ein Ordner trägt ihren Namen</translation></message>
    <message><source>it is no file but a pipe, a device or a socket</source><translation>sie ist keine Datei, sondern eine Pipe, ein Gerät oder ein Socket</translation></message>
    <message><source>the program may not read it</source><translation>das Programm darf sie nicht lesen</translation></message>
    <message><source>it cannot be read (%1)</source><translation>sie lässt sich nicht lesen (%1)</translation></message>
    <message><source>it holds no settings the program can read</source><translation>sie enthält keine Einstellungen, die das Programm lesen kann</translation></message>
    <message><source>The settings file &quot;%1&quot; cannot be used: %2. The program starts with its default settings. What is there cannot be moved aside (%3), so settings changed now may not be kept.</source><translation>Die Einstellungsdatei „%1“ ist nicht verwendbar: %2. Das Programm startet mit seinen Standardeinstellungen. Was dort liegt, lässt sich nicht beiseitelegen (%3), daher bleiben jetzt geänderte Einstellungen womöglich nicht erhalten.</translation></message>
    <message><source>The settings file &quot;%1&quot; cannot be used: %2. The program starts with its default settings and keeps what you set from now on in a new file of that name. What was there is kept as &quot;%3&quot;.</source><translation>Die Einstellungsdatei „%1“ ist nicht verwendbar: %2. Das Programm startet mit seinen Standardeinstellungen und bewahrt, was Sie von nun an einstellen, in einer neuen Datei dieses Namens auf. Was dort lag, bleibt als „%3“ erhalten.</translation></message>
    <message><source>Unfinished Save Kept</source><translation>Unvollendete Sicherung aufbewahrt</translation></message>
    <message><source>A save was stopped before it could finish, and a hidden file it made waits in its folder:
%1

This note comes at every start while the save waits, until you choose END NOTE, which removes no file.</source><translation>Eine Sicherung wurde beendet, bevor sie fertig war, und eine versteckte Datei, die sie angelegt hat, wartet in ihrem Ordner:
%1

Dieser Hinweis erscheint bei jedem Start, solange die Sicherung wartet, bis Sie HINWEIS BEENDEN wählen; dabei wird keine Datei gelöscht.</translation></message>
    <message><source>A save was stopped before it could finish, and a hidden file it made is kept:
%1

Rename the file to keep it, or remove it. This note comes at every start while the file is there, until you choose END NOTE, which removes no file.</source><translation>Eine Sicherung wurde beendet, bevor sie fertig war, und eine versteckte Datei, die sie angelegt hat, wird aufbewahrt:
%1

Benennen Sie die Datei um, um sie zu behalten, oder löschen Sie sie. Dieser Hinweis erscheint bei jedem Start, solange die Datei da ist, bis Sie HINWEIS BEENDEN wählen; dabei wird keine Datei gelöscht.</translation></message>
    <message><source>%1
It may hold part of a file that was being saved.</source><translation>%1
Sie enthält womöglich einen Teil einer Datei, die gerade gesichert wurde.</translation></message>
    <message><source>%1
It may hold part of %2 as it was being saved.</source><translation>%1
Sie enthält womöglich %2 nur zum Teil, im Stand der Sicherung.</translation></message>
    <message><source>the job "%1"</source><translation>den Job „%1“</translation></message>
    <message><source>the file %1</source><translation>die Datei %1</translation></message>
    <message><source>%1
It holds the whole of %2 as it was being saved. Its folder cannot be reached now, or the folder at its path is not proven the one it was saved in (its disk is not connected, another disk is there, or the folder was moved or removed). Every start looks for it again: where it is found, the save is finished, or the file is kept and told.</source><translation>%1
Sie enthält %2 vollständig, im Stand der Sicherung. Ihr Ordner ist jetzt nicht erreichbar, oder vom Ordner an seinem Pfad ist nicht erwiesen, dass sie darin gesichert wurde (sein Datenträger ist nicht angeschlossen, ein anderer Datenträger ist dort, oder der Ordner wurde verschoben oder gelöscht). Jeder Start sucht sie erneut: Wo sie gefunden wird, wird die Sicherung abgeschlossen oder die Datei aufbewahrt und genannt.</translation></message>
    <message><source>%1
It holds the whole of %2 as it was being saved.</source><translation>%1
Sie enthält %2 vollständig, im Stand der Sicherung.</translation></message>
    <message><source>The job's file %1 is empty: put the hidden file in its place to keep the job.</source><translation>Die Jobdatei %1 ist leer: Legen Sie die versteckte Datei an ihre Stelle, um den Job zu behalten.</translation></message>
    <message><source>The file %1 is empty: put the hidden file in its place to keep what was saved.</source><translation>Die Datei %1 ist leer: Legen Sie die versteckte Datei an ihre Stelle, um das Gesicherte zu behalten.</translation></message>
    <message><source>A copy of it is kept at %1, and stays there when this note ends.</source><translation>Eine Kopie davon liegt unter %1 und bleibt dort, wenn dieser Hinweis beendet wird.</translation></message>
    <message><source>END NOTE</source><translation>HINWEIS BEENDEN</translation></message>
    <message><source>The jobs folder "%1" cannot be made: %2. Jobs and sets cannot be saved until it can.</source><translation>Der Jobordner „%1“ kann nicht angelegt werden: %2. Jobs und Sets lassen sich erst sichern, wenn er angelegt werden kann.</translation></message>
    <message><source>Sample Job Not Installed</source><translation>Beispieljob nicht installiert</translation></message>
    <message><source>The sample job cannot be installed: %1. It will be installed at the next start that can.</source><translation>Der Beispieljob kann nicht installiert werden: %1. Er wird beim nächsten Start installiert, bei dem das möglich ist.</translation></message>
    <message><source>the program's sample files cannot be read</source><translation>die Beispieldateien des Programms lassen sich nicht lesen</translation></message>
    <message><source>another program was writing the sample's files at the same moment</source><translation>ein anderes Programm schrieb im selben Moment die Beispieldateien</translation></message>
    <message><source>the chart template &quot;%1&quot; cannot be read; move it elsewhere so that the program's own can be installed</source><translation>die Chartvorlage „%1“ lässt sich nicht lesen; verschieben Sie sie an einen anderen Ort, damit die des Programms installiert werden kann</translation></message>
    <message><source>the file &quot;%1&quot; is in the way of a folder the sample needs; move or rename that file</source><translation>die Datei „%1“ ist einem Ordner im Weg, den das Beispiel braucht; verschieben Sie diese Datei oder benennen Sie sie um</translation></message>
    <message><source>the file &quot;%1&quot; is empty and holds the name of one of the sample's files; remove it</source><translation>die Datei „%1“ ist leer und belegt den Namen einer der Beispieldateien; entfernen Sie sie</translation></message>
    <message><source>the folder &quot;%1&quot; cannot be made: %2</source><translation>der Ordner „%1“ kann nicht angelegt werden: %2</translation></message>
    <message><source>Sets Not Listed</source><translation>Sets nicht aufgeführt</translation></message>
    <message><source>These files in the sets folder cannot be read as sets and are not listed:
%1

A set cannot be saved under the name of such a file while it is there: move the file out of the folder or rename it to use the name.</source><translation>Diese Dateien im Setordner lassen sich nicht als Sets lesen und werden nicht aufgeführt:
%1

Solange eine solche Datei da ist, kann unter ihrem Namen kein Set gesichert werden: Verschieben Sie die Datei aus dem Ordner oder benennen Sie sie um, um den Namen zu verwenden.</translation></message>
    <message><source>Jobs Not Listed</source><translation>Jobs nicht aufgeführt</translation></message>
    <message><source>These files in the jobs folder cannot be read as jobs and are not listed:
%1

A job cannot be saved under the name of such a file while it is there: move the file out of the folder or rename it to use the name.</source><translation>Diese Dateien im Jobordner lassen sich nicht als Jobs lesen und werden nicht aufgeführt:
%1

Solange eine solche Datei da ist, kann unter ihrem Namen kein Job gesichert werden: Verschieben Sie die Datei aus dem Ordner oder benennen Sie sie um, um den Namen zu verwenden.</translation></message>
    <message><source>it holds no job</source><translation>sie enthält keinen Job</translation></message>
    <message><source>it is empty</source><translation>sie ist leer</translation></message>
    <message><source>it is the mark a save of this program puts at a name while it saves, and no save waits for it</source><translation>sie ist die Markierung, die eine Sicherung dieses Programms an einen Namen setzt, solange sie sichert, und keine Sicherung wartet auf sie</translation></message>
    <message><source>it holds the name for an earlier save of this program that waits to be finished: leave it; the next start puts what the hidden file %1 holds here</source><translation>sie hält den Namen für eine frühere Sicherung dieses Programms, die darauf wartet, abgeschlossen zu werden: Lassen Sie sie, wo sie ist; der nächste Start legt hier ab, was die versteckte Datei %1 enthält</translation></message>
    <message><source>its name is only spaces: rename the file to list the set</source><translation>ihr Name besteht nur aus Leerzeichen: Benennen Sie die Datei um, damit das Set aufgeführt wird</translation></message>
    <message><source>its name cannot be a set's: rename the file to list the set</source><translation>ihr Name kann nicht der eines Sets sein: Benennen Sie die Datei um, damit das Set aufgeführt wird</translation></message>
    <message><source>The name "%1" is held by an earlier save of this program that could not finish: the hidden file %2 holds what it saved, and the next start puts that at this name. Save under another name now, or save again after the next start.</source><translation>Der Name „%1“ wird von einer früheren Sicherung dieses Programms gehalten, die nicht abgeschlossen werden konnte: Die versteckte Datei %2 enthält, was sie gesichert hat, und der nächste Start legt es unter diesem Namen ab. Sichern Sie jetzt unter einem anderen Namen oder sichern Sie nach dem nächsten Start erneut.</translation></message>
    <message><source>it cannot be read</source><translation>sie lässt sich nicht lesen</translation></message>
    <message><source>it is a link to a file that is not there</source><translation>sie ist eine Verknüpfung auf eine Datei, die nicht da ist</translation></message>
    <message><source>it is a link to a file outside the data folder: %1</source><translation>sie ist eine Verknüpfung auf eine Datei außerhalb des Datenordners: %1</translation></message>
    <message><source>its name is not valid UTF-8 text, the encoding of file names here, so the program cannot open it: rename the file to use it</source><translation>ihr Name ist kein gültiger UTF-8-Text, die Kodierung der Dateinamen hier, daher kann das Programm sie nicht öffnen: Benennen Sie die Datei um, um sie zu verwenden</translation></message>
    <message><source>it is a folder</source><translation>sie ist ein Ordner</translation></message>
    <message><source>it is not a regular file (a pipe)</source><translation>sie ist keine gewöhnliche Datei (eine Pipe)</translation></message>
    <message><source>it is not a regular file (a device)</source><translation>sie ist keine gewöhnliche Datei (ein Gerät)</translation></message>
    <message><source>it is not a regular file (a socket)</source><translation>sie ist keine gewöhnliche Datei (ein Socket)</translation></message>
    <message><source>it is not a regular file</source><translation>sie ist keine gewöhnliche Datei</translation></message>
    <message><source>it cannot be read: permission denied</source><translation>sie lässt sich nicht lesen: Zugriff verweigert</translation></message>
    <message><source>it cannot be read: %1</source><translation>sie lässt sich nicht lesen: %1</translation></message>
    <message><source>it is too large to be a job (%1)</source><translation>sie ist zu groß, um ein Job zu sein (%1)</translation></message>
    <message><source>it is too large to be a set (%1)</source><translation>sie ist zu groß, um ein Set zu sein (%1)</translation></message>
    <message><source>The name "%1" is held by %2. A job cannot be saved under the name while it is there: move it out of the jobs folder or rename it to use the name, or save under another name.</source><translation>Der Name „%1“ ist belegt: %2. Solange das da ist, kann unter dem Namen kein Job gesichert werden: Verschieben Sie es aus dem Jobordner oder benennen Sie es um, um den Namen zu verwenden, oder sichern Sie unter einem anderen Namen.</translation></message>
    <message><source>The name "%1" is held by %2. A set cannot be saved under the name while it is there: move it out of the sets folder or rename it to use the name, or save under another name.</source><translation>Der Name „%1“ ist belegt: %2. Solange das da ist, kann unter dem Namen kein Set gesichert werden: Verschieben Sie es aus dem Setordner oder benennen Sie es um, um den Namen zu verwenden, oder sichern Sie unter einem anderen Namen.</translation></message>
    <message><source>it holds no set</source><translation>sie enthält kein Set</translation></message>
    <message><source>The file "%1" cannot be read as a set: %2.</source><translation>Die Datei „%1“ lässt sich nicht als Set lesen: %2.</translation></message>
    <message><source>&quot;%1&quot; is there already and is not the sample job; move or rename it</source><translation>„%1“ ist bereits vorhanden und ist nicht der Beispieljob; verschieben Sie es oder benennen Sie es um</translation></message>
    <message><source>The folder "%1" cannot be made: %2.</source><translation>Der Ordner „%1“ kann nicht angelegt werden: %2.</translation></message>
    <message><source>The name "%1" is too long: a file name can hold at most %2 bytes, with ".xml" at its end.</source><translation>Der Name „%1“ ist zu lang: Ein Dateiname kann höchstens %2 Bytes lang sein, mit „.xml“ am Ende.</translation></message>
    <message><source>Folder not shown</source><translation>Ordner nicht angezeigt</translation></message>
    <message><source>The desktop could not show the folder that holds '%1': no file manager answered.</source><translation>Die Arbeitsumgebung konnte den Ordner von „%1“ nicht anzeigen: Kein Dateimanager hat geantwortet.</translation></message>
    <message><source>File not opened</source><translation>Datei nicht geöffnet</translation></message>
    <message><source>The desktop could not open '%1': no program for it answered. Open the file with a program of your choice.</source><translation>Die Arbeitsumgebung konnte „%1“ nicht öffnen: Kein Programm dafür hat geantwortet. Öffnen Sie die Datei mit einem Programm Ihrer Wahl.</translation></message>
    <message><source>Manual not found</source><translation>Handbuch nicht gefunden</translation></message>
    <message><source>The manual was not found in the folder '%1'.</source><translation>Das Handbuch wurde im Ordner „%1“ nicht gefunden.</translation></message>
    <message><source>Manual not opened</source><translation>Handbuch nicht geöffnet</translation></message>
    <message><source>Profile name not taken</source><translation>Profilname nicht übernommen</translation></message>
    <message><source>The profile name given with -outputName is empty.</source><translation>Der mit -outputName angegebene Profilname ist leer.</translation></message>
    <message><source>The profile name '%1' given with -outputName cannot be a file name.</source><translation>Der mit -outputName angegebene Profilname „%1“ kann kein Dateiname sein.</translation></message>
    <message><source>The profile is named as usual; the name can be changed on the grid page.</source><translation>Das Profil wird wie üblich benannt; der Name lässt sich auf der Rasterseite ändern.</translation></message>
    <message><source>Help page not opened</source><translation>Hilfeseite nicht geöffnet</translation></message>
    <message><source>The desktop could not open the help page '%1': no web browser answered. Open the address in a browser of your choice.</source><translation>Der Desktop konnte die Hilfeseite „%1“ nicht öffnen: Kein Webbrowser hat geantwortet. Öffnen Sie die Adresse in einem Browser Ihrer Wahl.</translation></message>
</context>
<context>
    <name>UserFolders</name>
    <message><source>a file of that name is in the way</source><translation>eine Datei dieses Namens ist im Weg</translation></message>
    <message><source>the file &quot;%1&quot; is in the way</source><translation>die Datei „%1“ ist im Weg</translation></message>
</context>
</TS>
