<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>ProxyDialog</name>
    <message>
        <location filename="../ProxyDialog.ui" line="9"/>
        <source>Proxy-Server Konfiguration</source>
        <translation>Proxy Server Configuration</translation>
    </message>
    <message>
        <location filename="../ProxyDialog.ui" line="17"/>
        <source>Adresse:</source>
        <translation>Address:</translation>
    </message>
    <message>
        <location filename="../ProxyDialog.ui" line="22"/>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <location filename="../ProxyDialog.ui" line="40"/>
        <source>Typ:</source>
        <translation>Type:</translation>
    </message>
    <message>
        <location filename="../ProxyDialog.ui" line="53"/>
        <source>Kennwort für Proxy-Server erforderlich</source>
        <translation>Proxy server requires a password</translation>
    </message>
    <message>
        <location filename="../ProxyDialog.ui" line="57"/>
        <source>Benutzername:</source>
        <translation>User name:</translation>
    </message>
    <message>
        <location filename="../ProxyDialog.ui" line="65"/>
        <source>Kennwort:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <location filename="../ProxyDialog.ui" line="75"/>
        <source>Kein Schlüsselbund aktiv: das Kennwort gilt nur bis zum Programmende.</source>
        <translation>No secret store is running: the password is kept until the program ends.</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <location filename="../UpdateDialog.ui" line="8"/>
        <source>Nach Updates suchen...</source>
        <translation>Search for Updates...</translation>
    </message>
    <message>
        <location filename="../UpdateDialog.ui" line="19"/>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <location filename="../UpdateDialog.ui" line="30"/>
        <source>Suche nach Updates...</source>
        <translation>Searching for updates...</translation>
    </message>
    <message>
        <location filename="../UpdateDialog.ui" line="39"/>
        <source>Automatisch nach Updates suchen</source>
        <translation>Search for updates automatically</translation>
    </message>
    <message>
        <location filename="../UpdateDialog.ui" line="44"/>
        <source>Proxy Server Konfiguration</source>
        <translation>Proxy server configuration</translation>
    </message>
    <message>
        <location filename="../UpdateDialog.cpp" line="69"/>
        <source>No update service is configured.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../UpdateDialog.cpp" line="110"/>
        <source>A newer version of %1 %2&lt;br&gt;is available:&lt;br&gt;Installed version: %3&lt;br&gt;&lt;b&gt;Latest version: %4&lt;br&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../UpdateDialog.cpp" line="116"/>
        <source>Download version %1 now&amp;hellip;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../UpdateDialog.cpp" line="145"/>
        <source>%1 %2 is up-to-date.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../UpdateDialog.cpp" line="148"/>
        <source>rErrParse</source>
        <translation>The update service sent an answer that could not be read.</translation>
    </message>
    <message>
        <location filename="../UpdateDialog.cpp" line="150"/>
        <source>rTimeout</source>
        <translation>The update service did not answer in time.</translation>
    </message>
    <message>
        <location filename="../UpdateDialog.cpp" line="152"/>
        <source>rErrUnknown</source>
        <translation>The update service could not be reached.</translation>
    </message>
</context>
<context>
    <name>AboutDialog</name>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Vendor Product</source>
        <translation>Vendor Product</translation>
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
        <translation>Profiler version: </translation>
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
        <translation>For Support-Requests please contact %1&lt;br&gt;&lt;br&gt;by E-Mail: &lt;a href=&quot;%3&quot;&gt;%2&lt;/a&gt;%4&lt;br&gt;&lt;br&gt;providing the following information:&lt;br&gt;Product: %1 %5&lt;br&gt;Version: %6, build %7 %9&lt;br&gt;Profiler version: %8&lt;br&gt;OS Version: %11</translation>
    </message>
    <message>
        <location filename="../SupportDialog.ui" line="58"/>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <location filename="../SupportDialog.cpp" line="62"/>
        <source>&lt;br&gt;or by Phone: %1</source>
        <translation>&lt;br&gt;or by Phone: %1</translation>
    </message>
    <message>
        <source>Mail not started</source>
        <translation>Mail not started</translation>
    </message>
    <message>
        <source>No mail program answered the link. Please write to %1 with the mail program of your choice, giving the information shown in the support window.</source>
        <translation>No mail program answered the link. Please write to %1 with the mail program of your choice, giving the information shown in the support window.</translation>
    </message>
</context>
</TS>
