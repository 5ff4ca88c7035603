<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ProxyDialog</name>
    <message>
        <location filename="../ProxyDialog.ui" line="9"/>
        <source>Proxy-Server Konfiguration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ProxyDialog.ui" line="17"/>
        <source>Adresse:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ProxyDialog.ui" line="22"/>
        <source>Port:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ProxyDialog.ui" line="40"/>
        <source>Typ:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ProxyDialog.ui" line="53"/>
        <source>Kennwort für Proxy-Server erforderlich</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ProxyDialog.ui" line="57"/>
        <source>Benutzername:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ProxyDialog.ui" line="65"/>
        <source>Kennwort:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../ProxyDialog.ui" line="75"/>
        <source>Kein Schlüsselbund aktiv: das Kennwort gilt nur bis zum Programmende.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <location filename="../UpdateDialog.ui" line="8"/>
        <source>Nach Updates suchen...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../UpdateDialog.ui" line="19"/>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../UpdateDialog.ui" line="30"/>
        <source>Suche nach Updates...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../UpdateDialog.ui" line="39"/>
        <source>Automatisch nach Updates suchen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../UpdateDialog.ui" line="44"/>
        <source>Proxy Server Konfiguration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../UpdateDialog.cpp" line="69"/>
        <source>No update service is configured.</source>
        <translation>Es ist kein Update-Dienst eingerichtet.</translation>
    </message>
    <message>
        <location filename="../UpdateDialog.cpp" line="110"/>
        <source>A newer version of %1 %2&lt;br&gt;is available:&lt;br&gt;Installed version: %3&lt;br&gt;&lt;b&gt;Latest version: %4&lt;br&gt;</source>
        <translation>Eine neuere Version von %1 %2&lt;br&gt;ist verfügbar:&lt;br&gt;Installierte Version: %3&lt;br&gt;&lt;b&gt;Neueste Version: %4&lt;br&gt;</translation>
    </message>
    <message>
        <location filename="../UpdateDialog.cpp" line="116"/>
        <source>Download version %1 now&amp;hellip;</source>
        <translation>Version %1 jetzt laden&amp;hellip;</translation>
    </message>
    <message>
        <location filename="../UpdateDialog.cpp" line="145"/>
        <source>%1 %2 is up-to-date.</source>
        <translation>%1 %2 ist auf dem neuesten Stand.</translation>
    </message>
    <message>
        <location filename="../UpdateDialog.cpp" line="148"/>
        <source>rErrParse</source>
        <translation>Die Antwort des Update-Dienstes ist nicht lesbar.</translation>
    </message>
    <message>
        <location filename="../UpdateDialog.cpp" line="150"/>
        <source>rTimeout</source>
        <translation>Der Update-Dienst hat nicht rechtzeitig geantwortet.</translation>
    </message>
    <message>
        <location filename="../UpdateDialog.cpp" line="152"/>
        <source>rErrUnknown</source>
        <translation>Der Update-Dienst ist nicht erreichbar.</translation>
    </message>
</context>
<context>
    <name>SupportDialog</name>
    <message>
        <location filename="../SupportDialog.ui" line="58"/>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <location filename="../SupportDialog.cpp" line="62"/>
        <source>&lt;br&gt;or by Phone: %1</source>
        <translation>&lt;br&gt;oder per Telefon: %1</translation>
    </message>
</context>
</TS>
