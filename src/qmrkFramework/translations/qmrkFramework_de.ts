<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ProxyDialog</name>
    <message>
        <location filename="../ProxyDialog.ui" line="9"/>
        <source>Proxy-Server Konfiguration</source>
        <translation>Proxy-Server-Konfiguration</translation>
    </message>
    <message>
        <location filename="../ProxyDialog.ui" line="17"/>
        <source>Adresse:</source>
        <translation>Adresse:</translation>
    </message>
    <message>
        <location filename="../ProxyDialog.ui" line="22"/>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <location filename="../ProxyDialog.ui" line="40"/>
        <source>Typ:</source>
        <translation>Typ:</translation>
    </message>
    <message>
        <location filename="../ProxyDialog.ui" line="53"/>
        <source>Kennwort für Proxy-Server erforderlich</source>
        <translation>Kennwort für Proxy-Server erforderlich</translation>
    </message>
    <message>
        <location filename="../ProxyDialog.ui" line="57"/>
        <source>Benutzername:</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <location filename="../ProxyDialog.ui" line="65"/>
        <source>Kennwort:</source>
        <translation>Kennwort:</translation>
    </message>
    <message>
        <location filename="../ProxyDialog.ui" line="75"/>
        <source>Kein Schlüsselbund aktiv: das Kennwort gilt nur bis zum Programmende.</source>
        <translation>Kein Schlüsselbund aktiv: Das Kennwort gilt nur bis zum Programmende.</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <location filename="../UpdateDialog.ui" line="8"/>
        <source>Nach Updates suchen...</source>
        <translation>Nach Updates suchen...</translation>
    </message>
    <message>
        <location filename="../UpdateDialog.ui" line="19"/>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../UpdateDialog.ui" line="30"/>
        <source>Suche nach Updates...</source>
        <translation>Suche nach Updates...</translation>
    </message>
    <message>
        <location filename="../UpdateDialog.ui" line="39"/>
        <source>Automatisch nach Updates suchen</source>
        <translation>Automatisch nach Updates suchen</translation>
    </message>
    <message>
        <location filename="../UpdateDialog.ui" line="44"/>
        <source>Proxy Server Konfiguration</source>
        <translation>Proxy-Server-Konfiguration</translation>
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
    <name>AboutDialog</name>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Vendor Product</source>
        <translation>Hersteller Produkt</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>Profiler version: </source>
        <translation>Profiler-Version: </translation>
    </message>
</context>
<context>
    <name>SupportDialog</name>
    <message>
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>For Support-Requests please contact %1&lt;br&gt;&lt;br&gt;by E-Mail: &lt;a href=&quot;%3&quot;&gt;%2&lt;/a&gt;%4&lt;br&gt;&lt;br&gt;providing the following information:&lt;br&gt;Product: %1 %5&lt;br&gt;Version: %6, build %7 %9&lt;br&gt;Profiler version: %8&lt;br&gt;OS Version: %11</source>
        <translation>Für Supportanfragen wenden Sie sich bitte an %1&lt;br&gt;&lt;br&gt;per E-Mail: &lt;a href=&quot;%3&quot;&gt;%2&lt;/a&gt;%4&lt;br&gt;&lt;br&gt;mit den folgenden Angaben:&lt;br&gt;Produkt: %1 %5&lt;br&gt;Version: %6, Build %7 %9&lt;br&gt;Profiler-Version: %8&lt;br&gt;Betriebssystem: %11</translation>
    </message>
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
    <message>
        <source>Mail not started</source>
        <translation>Mail nicht gestartet</translation>
    </message>
    <message>
        <source>No mail program answered the link. Please write to %1 with the mail program of your choice, giving the information shown in the support window.</source>
        <translation>Kein E-Mail-Programm hat den Link angenommen. Bitte schreiben Sie an %1 mit einem E-Mail-Programm Ihrer Wahl und geben Sie die Angaben aus dem Support-Fenster an.</translation>
    </message>
</context>
</TS>
