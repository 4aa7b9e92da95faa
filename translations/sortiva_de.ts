<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CameraSummary</name>
    <message>
        <source>Camara Settings</source>
        <extracomment>The labels end in the blanks and the &quot;: &quot; that stand before the value.</extracomment>
        <translation>Kameraeinstellungen</translation>
    </message>
    <message>
        <source>Make / Model : </source>
        <translation>Hersteller / Modell : </translation>
    </message>
    <message>
        <source>Date Time Original  : </source>
        <translation>Aufnahmedatum  : </translation>
    </message>
    <message>
        <source>Exposure Time  : </source>
        <translation>Belichtungszeit  : </translation>
    </message>
    <message>
        <source>FNumber   : </source>
        <translation>Blende   : </translation>
    </message>
    <message>
        <source>focal length  : </source>
        <translation>Brennweite  : </translation>
    </message>
    <message>
        <source>Flash   : </source>
        <translation>Blitz   : </translation>
    </message>
    <message>
        <source>Exposure Bias Value: </source>
        <translation>Belichtungskorrektur: </translation>
    </message>
    <message>
        <source>Metering Mode  : </source>
        <translation>Belichtungsmessung  : </translation>
    </message>
    <message>
        <source>Picture Data</source>
        <translation>Bilddaten</translation>
    </message>
    <message>
        <source>Size   : </source>
        <translation>Größe   : </translation>
    </message>
    <message>
        <source>XResolution  : </source>
        <translation>X-Auflösung  : </translation>
    </message>
    <message>
        <source>YResolution  : </source>
        <translation>Y-Auflösung  : </translation>
    </message>
    <message>
        <source>Comression  : </source>
        <translation>Kompression  : </translation>
    </message>
    <message>
        <source>Color Space: : </source>
        <translation>Farbraum  : </translation>
    </message>
</context>
<context>
    <name>PictureNames</name>
    <message>
        <source>no JPEG files directly inside this folder</source>
        <translation>keine JPEG-Dateien direkt in diesem Ordner</translation>
    </message>
    <message>
        <source>no such file or folder</source>
        <translation>nicht vorhanden</translation>
    </message>
    <message>
        <source>neither a file nor a folder</source>
        <translation>weder Datei noch Ordner</translation>
    </message>
</context>
<context>
    <name>RunGuarded</name>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>
This window does not remember its list.</source>
        <translation>
Dieses Fenster merkt sich seine Liste nicht.</translation>
    </message>
    <message>
        <source>cannot open %1: %2</source>
        <translation>%1 lässt sich nicht öffnen: %2</translation>
    </message>
    <message>
        <source>cannot listen on %1: %2</source>
        <translation>%1 lässt sich nicht für Anfragen öffnen: %2</translation>
    </message>
    <message>
        <source>Sortiva runs already but did not answer within %1 s; the names were not handed over.</source>
        <translation>Sortiva läuft bereits, hat aber nicht innerhalb von %1 s geantwortet; die Namen wurden nicht übergeben.</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Compress JPG after copy</source>
        <translation>Kopien komprimieren</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>View all picture</source>
        <translation>Alle Bilder zeigen</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Nummer</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Change Pict. height</source>
        <translation>Bildhöhe ändern</translation>
    </message>
    <message>
        <source>width</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>Clear all</source>
        <translation>Alle entfernen</translation>
    </message>
    <message>
        <source>Clear selected only</source>
        <translation>Nur Auswahl aufheben</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Nummer</translation>
    </message>
    <message>
        <source>EXIF-Info</source>
        <translation>EXIF-Info</translation>
    </message>
    <message>
        <source>More Exif Infos</source>
        <translation>Mehr EXIF-Infos</translation>
    </message>
    <message>
        <source>View picture external</source>
        <translation>Bild extern anzeigen</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Select the target folder!</source>
        <translation>Zielordner auswählen</translation>
    </message>
    <message>
        <source>Copy finish</source>
        <translation>Kopieren beendet</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>All picture</source>
        <translation>Alle Bilder</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>%1 %2: number your photographs 1 to 6 and copy them into numbered folders.</source>
        <translation>%1 %2: Nummerieren Sie Ihre Fotos von 1 bis 6 und kopieren Sie sie in nummerierte Ordner.</translation>
    </message>
    <message>
        <source>Compress take a little while<byte value="xd"/>
Change Picture height and width 0 --&gt; disabled</source>
        <translation>Das Komprimieren dauert eine Weile.<byte value="xd"/>
Bildhöhe und -breite 0 --&gt; Größe bleibt unverändert</translation>
    </message>
    <message>
        <source>numbers are locked while copying</source>
        <translation>Nummern sind während des Kopierens gesperrt</translation>
    </message>
    <message>
        <source>All picture - %1</source>
        <translation>Alle Bilder - %1</translation>
    </message>
    <message>
        <source>Sortiva cannot keep its list in %1
It goes on, but will not remember the list.</source>
        <translation>Sortiva kann seine Liste nicht ablegen in %1
Es läuft weiter, merkt sich die Liste aber nicht.</translation>
    </message>
    <message>
        <source>a folder of its own: no home folder is known</source>
        <translation>einem eigenen Ordner: kein persönlicher Ordner bekannt</translation>
    </message>
    <message>
        <source>the last list could not be read (%1)%2</source>
        <translation>die letzte Liste ließ sich nicht lesen (%1)%2</translation>
    </message>
    <message>
        <source> and is kept as list.bad</source>
        <translation> und wurde als list.bad beiseitegelegt</translation>
    </message>
    <message>
        <source>1 picture of the last list is not here (kept until it comes back)</source>
        <translation>1 Bild der letzten Liste fehlt (bleibt vorgemerkt, bis es wieder da ist)</translation>
    </message>
    <message>
        <source>%1 pictures of the last list are not here (kept until they come back)</source>
        <translation>%1 Bilder der letzten Liste fehlen (bleiben vorgemerkt, bis sie wieder da sind)</translation>
    </message>
    <message>
        <source>not a local file</source>
        <translation>keine lokale Datei</translation>
    </message>
    <message>
        <source>1 picture was already in the list and is not added again.</source>
        <extracomment>End with a full stop: the main window&apos;s caption shows the sentence without its last character.</extracomment>
        <translation>1 Bild war schon in der Liste und wird nicht noch einmal hinzugefügt.</translation>
    </message>
    <message>
        <source>%1 pictures were already in the list and are not added again.</source>
        <translation>%1 Bilder waren schon in der Liste und werden nicht noch einmal hinzugefügt.</translation>
    </message>
    <message>
        <source>Not added to the list:
</source>
        <translation>Nicht zur Liste hinzugefügt:
</translation>
    </message>
    <message>
        <source>ERROR</source>
        <translation>FEHLER</translation>
    </message>
    <message>
        <source>Can not preview picture. Is not a EXIF JPG</source>
        <translation>Keine Vorschau möglich: Das Bild ist kein JPG mit EXIF-Daten.</translation>
    </message>
    <message>
        <source>No program could open these pictures:
</source>
        <translation>Kein Programm konnte diese Bilder öffnen:
</translation>
    </message>
    <message>
        <source>Copy stopped: %1 of %2 pictures copied</source>
        <translation>Kopieren abgebrochen: %1 von %2 Bildern kopiert</translation>
    </message>
    <message>
        <source>... and %1 more (the whole list is in the details)</source>
        <translation>... und %1 weitere (die ganze Liste steht in den Details)</translation>
    </message>
    <message>
        <source>Copy RAW and sidecar files too</source>
        <translation>RAW- und Sidecar-Dateien mitkopieren</translation>
    </message>
    <message>
        <source>1 RAW file</source>
        <translation>1 RAW-Datei</translation>
    </message>
    <message>
        <source>%1 RAW files</source>
        <translation>%1 RAW-Dateien</translation>
    </message>
    <message>
        <source>1 sidecar</source>
        <translation>1 Sidecar-Datei</translation>
    </message>
    <message>
        <source>%1 sidecars</source>
        <translation>%1 Sidecar-Dateien</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 und %2</translation>
    </message>
    <message>
        <source>%1 copied with their pictures</source>
        <translation>%1 mit ihren Bildern kopiert</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>View</source>
        <translation>Ansicht</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>View - %1 - %2 of %3 - number %4</source>
        <translation>Ansicht - %1 - %2 von %3 - Nummer %4</translation>
    </message>
    <message>
        <source> - numbers are locked while copying</source>
        <translation> - Nummern sind während des Kopierens gesperrt</translation>
    </message>
    <message>
        <source>%1 + RAW</source>
        <translation>%1 + RAW</translation>
    </message>
    <message>
        <source> | %1 - %2 of %3 - number %4</source>
        <translation> | %1 - %2 von %3 - Nummer %4</translation>
    </message>
    <message>
        <source> - %1 %</source>
        <translation> - %1 %</translation>
    </message>
</context>
<context>
    <name>TForm3</name>
    <message>
        <source>More EXIF Infos</source>
        <translation>Mehr EXIF-Infos</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TForm4</name>
    <message>
        <source>All picture</source>
        <translation>Alle Bilder</translation>
    </message>
</context>
<context>
    <name>TPictureLoader</name>
    <message>
        <source>The picture holds no pixels</source>
        <translation>Das Bild enthält keine Pixel</translation>
    </message>
    <message>
        <source>Out of memory for the picture</source>
        <translation>Nicht genug Speicher für das Bild</translation>
    </message>
    <message>
        <source>Cannot load picture &quot;%1&quot;. %2</source>
        <translation>Das Bild „%1“ lässt sich nicht laden. %2</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
</context>
<context>
    <name>TThumbView</name>
    <message>
        <source>No picture</source>
        <translation>Kein Bild</translation>
    </message>
    <message>
        <source>RAW</source>
        <translation>RAW</translation>
    </message>
</context>
</TS>
