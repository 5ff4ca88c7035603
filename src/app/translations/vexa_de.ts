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
</TS>
