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
    <message><source>english</source><translation>English</translation></message>
    <message><source>german</source><translation>German</translation></message>
    <message><source>ENGLISH: The changed language will take effect after the next start of the program.</source><translation>The changed language will take effect after the next start of the program.</translation></message>
</context>
<context>
    <name>vx_Report</name>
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
    <message><source>The PDF file "%1" could not be written.</source><translation>The PDF file "%1" could not be written.</translation></message>
</context>
</TS>
