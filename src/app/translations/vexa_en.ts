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
</TS>
