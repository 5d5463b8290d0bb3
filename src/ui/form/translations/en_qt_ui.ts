<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>MainWindow</name>
    <message>
        <source>Velmor - Zeitnahme für Alpine Skirennen</source>
        <translation>Velmor - Timing for Alpine Ski Races</translation>
    </message>
    <message>
        <source>&amp;Programm</source>
        <translation>&amp;Program</translation>
    </message>
    <message>
        <source>&amp;Wettkampfvorbereitungen</source>
        <translation>&amp;Race Preparation</translation>
    </message>
    <message>
        <source>&amp;Zeitnahme</source>
        <translation>&amp;Timing</translation>
    </message>
    <message>
        <source>&amp;Auswertung</source>
        <translation>&amp;Evaluation</translation>
    </message>
    <message>
        <source>Daten&amp;bank</source>
        <translation>Data&amp;base</translation>
    </message>
    <message>
        <source>Ansich&amp;t</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>&amp;Hilfe</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>Startseite</source>
        <translation>Start Page</translation>
    </message>
    <message>
        <source>Datei &amp;öffnen (Datenbank löschen und durch Backup ersetzen)...</source>
        <translation>&amp;Open File (delete the database and replace it by a backup)...</translation>
    </message>
    <message>
        <source>Datei speichern (Datenbank-&amp;Backup in Datei schreiben)</source>
        <translation>Save File (write a database &amp;backup to a file)</translation>
    </message>
    <message>
        <source>Neue Datei (Datenbank &amp;löschen und neu initialisieren)...</source>
        <translation>New File (&amp;delete and reinitialise the database)...</translation>
    </message>
    <message>
        <source>&amp;Einstellungen</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>&amp;Beenden</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>&amp;Veranstaltungen</source>
        <translation>&amp;Events</translation>
    </message>
    <message>
        <source>&amp;Teilnehmer / Altersklassen / Startliste</source>
        <translation>&amp;Participants / Age Groups / Start List</translation>
    </message>
    <message>
        <source>Punktelisten</source>
        <translation>Points Lists</translation>
    </message>
    <message>
        <source>&amp;Quistor</source>
        <translation>&amp;Quistor</translation>
    </message>
    <message>
        <source>&amp;Ergebnisliste</source>
        <translation>&amp;Result List</translation>
    </message>
    <message>
        <source>&amp;Urkunden</source>
        <translation>&amp;Certificates</translation>
    </message>
    <message>
        <source>Datenbank &amp;anzeigen</source>
        <translation>&amp;Show Database</translation>
    </message>
    <message>
        <source>&amp;SQL-Abfrage ausführen</source>
        <translation>Run &amp;SQL Query</translation>
    </message>
    <message>
        <source>Datenbank-Schema &amp;überprüfen</source>
        <translation>&amp;Check Database Schema</translation>
    </message>
    <message>
        <source>Hell - normaler Kontrast</source>
        <translation>Light - normal contrast</translation>
    </message>
    <message>
        <source>Hell - extremer Kontrast</source>
        <translation>Light - high contrast</translation>
    </message>
    <message>
        <source>Dunkel - normaler Kontrast</source>
        <translation>Dark - normal contrast</translation>
    </message>
    <message>
        <source>Dunkel - extremer Kontrast</source>
        <translation>Dark - high contrast</translation>
    </message>
    <message>
        <source>Über Velmor</source>
        <translation>About Velmor</translation>
    </message>
    <message>
        <source>Release Notes</source>
        <translation>Release Notes</translation>
    </message>
    <message>
        <source>Herzlich Willkommen bei Velmor, der RennZeitnahmeSoftware</source>
        <translation>Welcome to Velmor, the race timing software</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;h3&gt;Programmablauf&lt;/h3&gt;&lt;h4&gt;Veranstaltungen&lt;/h4&gt;&lt;p&gt;Lege zuerst unter &lt;a href=&quot;/wkv/veranstaltungen&quot;&gt;&lt;span style=&quot; text-decoration: underline; color: rgb(0, 0, 128);&quot;&gt;Wettkampfvorbereitungen → Veranstaltungen&lt;/span&gt;&lt;/a&gt; die Veranstaltung an. Eine Veranstaltung umfasst ein oder mehrere Rennen, die sich auch über mehrere Tage erstrecken können. Wenn du das LiveTiming von Startwerk nutzen willst, trage dort auch die Bewerbsnummer der Veranstaltung ein.&lt;/p&gt;&lt;p&gt;&lt;span style=&quot; font-size:medium; font-weight:700;&quot;&gt;Rennen&lt;/span&gt;&lt;/p&gt;&lt;p&gt;Lege zu jeder Veranstaltung mindestens ein Rennen an. Ein Rennen hat Optionen, etwa ob und wie die Teilnehmer in Kategorien (meist nach Geschlecht) und Klassen (meist Altersklassen) eingeteilt werden. Bei Firmen- oder Skischulrennen ordnet das Feld &quot;Verband&quot; die Teilnehmer Gruppen zu.&lt;/p&gt;&lt;h4&gt;Teilnehmer&lt;/h4&gt;&lt;p&gt;Danach kannst du &lt;a href=&quot;/wkv/teilnehmer&quot;&gt;&lt;span style=&quot; text-decoration: underline; color: rgb(0, 0, 128);&quot;&gt;Teilnehmer hinzufügen&lt;/span&gt;&lt;/a&gt;: durch den Import einer CSV-, XLS-, ODS- oder TXT-Datei, durch den Abruf von einer Online-Anmeldeplattform wie Startwerk oder durch den Import der Rennen-Datei (.mdb) aus dem Pistenbuch. Teilnehmer gehören zu einer &lt;i&gt;Veranstaltung&lt;/i&gt; und werden im nächsten Schritt den einzelnen Rennen zugeordnet.&lt;/p&gt;&lt;h4&gt;Altersklassen&lt;/h4&gt;&lt;p&gt;Füge dem Rennen die Altersklassen aus einer Vorlage hinzu (meist IWO/DWO), sofern das nicht schon der Import einer Rennen-Datei erledigt hat. Für eigene Altersklassen-Systeme kannst du eigene Vorlagen anlegen.&lt;/p&gt;&lt;h4&gt;Teilnehmer/Altersklassen&lt;/h4&gt;&lt;p&gt;Im nächsten Reiter &lt;a href=&quot;/wkv/ak&quot;&gt;&lt;span style=&quot; text-decoration: underline; color: rgb(0, 0, 128);&quot;&gt;Altersklassen&lt;/span&gt;&lt;/a&gt; wählst du die Teilnehmer aus, die im gewählten Rennen starten, und die Altersklassen, die darin gelten. Damit ist alles für die Auslosung bereit.&lt;/p&gt;&lt;h4&gt;Auslosung/Startliste&lt;/h4&gt;&lt;p&gt;Im folgenden Reiter erstellst du die &lt;a href=&quot;/wkv/startliste&quot;&gt;&lt;span style=&quot; text-decoration: underline; color: rgb(0, 0, 128);&quot;&gt;Startliste&lt;/span&gt;&lt;/a&gt;. Beachte rechts die Optionen für die Startreihenfolge. Nach dem ersten Lauf erstellst du hier auch die Startliste des zweiten Laufs.&lt;/p&gt;&lt;h4&gt;Zeitnahme&lt;/h4&gt;&lt;p&gt;Jetzt kann das Rennen beginnen: Prüfe im &lt;a href=&quot;/quistor/system&quot;&gt;&lt;span style=&quot; text-decoration: underline; color: rgb(0, 0, 128);&quot;&gt;Quistor System&lt;/span&gt;&lt;/a&gt;-Tab, ob die Verbindung zur Zeitnahme steht und die Synchronisation erfolgt ist, wähle das aktuelle Rennen und den Lauf und wechsle dann in den Reiter Zeitnahme, um das Rennen durchzuführen.&lt;/p&gt;&lt;h4&gt;Ergebnislisten/Urkunden&lt;/h4&gt;&lt;p&gt;Über das Menü &lt;i&gt;Auswertung&lt;/i&gt; erreichst du die Seiten, auf denen du die &lt;a href=&quot;/auswertung/ergebnislisten&quot;&gt;&lt;span style=&quot; text-decoration: underline; color: rgb(0, 0, 128);&quot;&gt;Ergebnislisten&lt;/span&gt;&lt;/a&gt; und die &lt;a href=&quot;/auswertung/urkunden&quot;&gt;&lt;span style=&quot; text-decoration: underline; color: rgb(0, 0, 128);&quot;&gt;Urkunden&lt;/span&gt;&lt;/a&gt; erstellst.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Versionshinweise / Release Notes</source>
        <translation>&amp;Release Notes</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Dies ist der Tooltip-Text. Klicke hier und drücke danach Shift + F1 für mehr Hilfetext.&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hier erscheint der Hinweistext in der Statusleiste. Klicke auf das Element und drücke danach Shift + F1 für mehr Hilfetext.</source>
        <translation>The hint text appears here in the status bar. Click the element and then press Shift + F1 for more help.</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;Dies ist ein ausführlicherer Hilfetext, der mit Shift + F1 aufgerufen werden kann,&lt;br/&gt;wenn der Fokus auf einem Element liegt (also wenn es mit der Maus angeklickt&lt;br/&gt;oder mit der Tastatur ausgewählt wurde).&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hier Tooltip-Funktion ausprobieren!</source>
        <translation>Try the tooltip function here!</translation>
    </message>
    <message>
        <source>direkt zur Zeitnahme</source>
        <translation>straight to timing</translation>
    </message>
</context>
</TS>
