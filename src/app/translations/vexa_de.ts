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
    <message><source>english</source><translation>Englisch</translation></message>
    <message><source>german</source><translation>Deutsch</translation></message>
    <message><source>GERMAN: Die Spracheinstellungen werden beim nächsten Programmstart übernommen.</source><translation>Die Spracheinstellungen werden beim nächsten Programmstart übernommen.</translation></message>
</context>
<context>
    <name>vx_Report</name>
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
    <message><source>The PDF file "%1" could not be written.</source><translation>Die PDF-Datei „%1“ konnte nicht geschrieben werden.</translation></message>
</context>
</TS>
