<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Bursts</name>
    <message>
        <source>%1th</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>%1st</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>%1nd</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>%1rd</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>burst %1 of %2 - sharpest</source>
        <translation>Serie %1 von %2 - schärfstes Bild</translation>
    </message>
    <message>
        <source>burst %1 of %2 - %3 of %4</source>
        <translation>Serie %1 von %2 - %3 von %4</translation>
    </message>
    <message>
        <source>burst %1 of %2</source>
        <translation>Serie %1 von %2</translation>
    </message>
</context>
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
    <name>CopyJournal</name>
    <message>
        <source>It is a link, not a regular file</source>
        <translation>Es ist ein Verweis, keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>the record of earlier copies is not used, every picture is copied anew: %1</source>
        <translation>das Verzeichnis früherer Kopien wird nicht verwendet, jedes Bild wird neu kopiert: %1</translation>
    </message>
</context>
<context>
    <name>CopyRun</name>
    <message>
        <source>the file changed while it was copied</source>
        <translation>die Datei hat sich beim Kopieren geändert</translation>
    </message>
    <message>
        <source>cannot open: %1</source>
        <translation>lässt sich nicht öffnen: %1</translation>
    </message>
    <message>
        <source>cannot read: %1</source>
        <translation>lässt sich nicht lesen: %1</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>cannot write: %1</source>
        <translation>lässt sich nicht schreiben: %1</translation>
    </message>
    <message>
        <source>copy failed: %1</source>
        <translation>Kopieren fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>not recompressed: a picture of %1 megapixels that must be turned upright is more than %2 megapixels can be turned; the plain copy is kept</source>
        <translation>nicht neu komprimiert: ein Bild von %1 Megapixeln, das aufgerichtet werden muss, ist größer als die %2 Megapixel, die sich drehen lassen; die einfache Kopie bleibt</translation>
    </message>
    <message>
        <source>damaged picture data; the plain copy is kept</source>
        <translation>beschädigte Bilddaten; die einfache Kopie bleibt</translation>
    </message>
    <message>
        <source>not scaled: negative picture size</source>
        <translation>nicht skaliert: negative Bildgröße</translation>
    </message>
    <message>
        <source>scaling failed: %1; the recompressed copy is kept</source>
        <translation>Skalieren fehlgeschlagen: %1; die neu komprimierte Kopie bleibt</translation>
    </message>
    <message>
        <source>the folder &quot;%1&quot; was moved or replaced during the copy; not copied</source>
        <translation>der Ordner „%1“ wurde während des Kopierens verschoben oder ersetzt; nicht kopiert</translation>
    </message>
    <message>
        <source>the destination is the file itself; not copied</source>
        <translation>das Ziel ist die Datei selbst; nicht kopiert</translation>
    </message>
    <message>
        <source>not copied with its picture: %1</source>
        <translation>nicht mit seinem Bild kopiert: %1</translation>
    </message>
    <message>
        <source>not copied: its picture %1 was not copied</source>
        <translation>nicht kopiert: sein Bild %1 wurde nicht kopiert</translation>
    </message>
    <message>
        <source>not recompressed: the file is larger than %1 MiB; the plain copy is kept</source>
        <translation>nicht neu komprimiert: die Datei ist größer als %1 MiB; die einfache Kopie bleibt</translation>
    </message>
    <message>
        <source>recompression failed: %1; the plain copy is kept</source>
        <translation>Neukomprimierung fehlgeschlagen: %1; die einfache Kopie bleibt</translation>
    </message>
    <message>
        <source>copied as %1 (a different picture of that name was there)</source>
        <translation>kopiert als %1 (ein anderes Bild dieses Namens war schon da)</translation>
    </message>
    <message>
        <source>copied as %1 (a different file was there under a companion&apos;s name)</source>
        <translation>kopiert als %1 (unter dem Namen einer Begleitdatei war schon eine andere Datei da)</translation>
    </message>
    <message>
        <source>copied as %1 (a different file of that name was there)</source>
        <translation>kopiert als %1 (eine andere Datei dieses Namens war schon da)</translation>
    </message>
    <message>
        <source>The picture height and width must not be negative (height %1, width %2). Nothing was copied.</source>
        <translation>Bildhöhe und -breite dürfen nicht negativ sein (Höhe %1, Breite %2). Es wurde nichts kopiert.</translation>
    </message>
    <message>
        <source>The target folder &quot;%1&quot; does not exist</source>
        <translation>Der Zielordner „%1“ existiert nicht</translation>
    </message>
    <message>
        <source>Cannot use the target folder &quot;%1&quot;: %2</source>
        <translation>Der Zielordner „%1“ lässt sich nicht verwenden: %2</translation>
    </message>
    <message>
        <source>The target &quot;%1&quot; is not a folder</source>
        <translation>Das Ziel „%1“ ist kein Ordner</translation>
    </message>
    <message>
        <source>invalid number &quot;%1&quot;</source>
        <translation>ungültige Nummer „%1“</translation>
    </message>
    <message>
        <source>Cannot create folder &quot;%1&quot;: %2</source>
        <translation>Der Ordner „%1“ lässt sich nicht anlegen: %2</translation>
    </message>
    <message>
        <source>not a file name</source>
        <translation>kein Dateiname</translation>
    </message>
    <message>
        <source>the folder could not be flushed to the disk: %1</source>
        <translation>der Ordner ließ sich nicht auf die Platte schreiben: %1</translation>
    </message>
    <message>
        <source>Copy finish</source>
        <translation>Kopieren beendet</translation>
    </message>
    <message>
        <source>Copy stopped: %1 of %2 pictures copied</source>
        <translation>Kopieren abgebrochen: %1 von %2 Bildern kopiert</translation>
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
    <message>
        <source>no sidecar could be made for its number: %1</source>
        <translation>für seine Nummer konnte keine Sidecar-Datei angelegt werden: %1</translation>
    </message>
    <message>
        <source>the number was not written into this sidecar, which is not XMP (%1); it was copied as it is</source>
        <translation>die Nummer wurde nicht in diese Sidecar-Datei geschrieben, die kein XMP ist (%1); sie wurde unverändert kopiert</translation>
    </message>
</context>
<context>
    <name>CopyTarget</name>
    <message>
        <source>the target %1 is inside the folder the pictures come from (%2)</source>
        <translation>das Ziel %1 liegt im Ordner, aus dem die Bilder kommen (%2)</translation>
    </message>
</context>
<context>
    <name>FileBytes</name>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ lässt sich nicht öffnen. %2</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is too large to be shown</source>
        <translation>Die Datei „%1“ ist zu groß zum Anzeigen</translation>
    </message>
    <message>
        <source>Cannot read file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ lässt sich nicht lesen. %2</translation>
    </message>
    <message>
        <source>It is a device, not a regular file</source>
        <translation>Es ist ein Gerät, keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>It is a named pipe, not a regular file</source>
        <translation>Es ist eine benannte Pipe, keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>It is a socket, not a regular file</source>
        <translation>Es ist ein Socket, keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>It is not a regular file</source>
        <translation>Es ist keine gewöhnliche Datei</translation>
    </message>
</context>
<context>
    <name>JpegDecode</name>
    <message>
        <source>Too many scans: the picture has more than %1</source>
        <translation>Zu viele Scans: Das Bild hat mehr als %1</translation>
    </message>
    <message>
        <source>JPEG data ended unexpectedly</source>
        <translation>Die JPEG-Daten enden unerwartet</translation>
    </message>
    <message>
        <source>The picture is too costly to show: %1 x %2 pixels need more than %3 MiB to decode</source>
        <translation>Das Bild ist zu aufwendig zum Anzeigen: %1 x %2 Pixel brauchen zum Dekodieren mehr als %3 MiB</translation>
    </message>
    <message>
        <source>Picture too large: %1 x %2 pixels is more than the limit of %3</source>
        <translation>Bild zu groß: %1 x %2 Pixel sind mehr als die Grenze von %3</translation>
    </message>
    <message>
        <source>The picture is too costly to show: %1 x %2 pixels in %3 scans</source>
        <translation>Das Bild ist zu aufwendig zum Anzeigen: %1 x %2 Pixel in %3 Scans</translation>
    </message>
</context>
<context>
    <name>JpegEncode</name>
    <message>
        <source>Picture too large for JPEG (%1 x %2)</source>
        <translation>Bild zu groß für JPEG (%1 x %2)</translation>
    </message>
</context>
<context>
    <name>ListFile</name>
    <message>
        <source>line %1: %2</source>
        <translation>Zeile %1: %2</translation>
    </message>
    <message>
        <source>the path holds a control byte</source>
        <translation>der Pfad enthält ein Steuerzeichen</translation>
    </message>
    <message>
        <source>the path ends in a lone backslash</source>
        <translation>der Pfad endet mit einem einzelnen Backslash</translation>
    </message>
    <message>
        <source>unknown escape \%1</source>
        <translation>unbekannte Escape-Folge \%1</translation>
    </message>
    <message>
        <source>not a Sortiva list</source>
        <translation>keine Sortiva-Liste</translation>
    </message>
    <message>
        <source>written by a newer version (%1)</source>
        <translation>von einer neueren Version geschrieben (%1)</translation>
    </message>
    <message>
        <source>unknown version line &quot;%1&quot;</source>
        <translation>unbekannte Versionszeile „%1“</translation>
    </message>
    <message>
        <source>unknown sort &quot;%1&quot;</source>
        <translation>unbekannte Sortierung „%1“</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>larger than %1 MiB</source>
        <translation>größer als %1 MiB</translation>
    </message>
    <message>
        <source>the file ends inside a line (cut short?)</source>
        <translation>die Datei endet mitten in einer Zeile (abgeschnitten?)</translation>
    </message>
    <message>
        <source>not a number 1 to 6, a tab and a path</source>
        <translation>keine Nummer 1 bis 6, kein Tabulator und Pfad</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>die Datei ist leer</translation>
    </message>
</context>
<context>
    <name>PictureFile</name>
    <message>
        <source>Unknown picture file extension (.%1)</source>
        <translation>Unbekannte Bilddatei-Endung (.%1)</translation>
    </message>
    <message>
        <source>Cannot show the Windows metafile &quot;%1&quot;: this system has no reader for .%2 pictures</source>
        <translation>Die Windows-Metadatei „%1“ lässt sich nicht anzeigen: Dieses System kann .%2-Bilder nicht lesen</translation>
    </message>
    <message>
        <source>The RAW file &quot;%1&quot; holds no JPEG preview that can be shown</source>
        <translation>Die RAW-Datei „%1“ enthält keine JPEG-Vorschau, die sich anzeigen lässt</translation>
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
    <message>
        <source>cannot read the folder: %1</source>
        <translation>der Ordner lässt sich nicht lesen: %1</translation>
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
    <message>
        <source>cannot lock %1: %2</source>
        <translation>%1 lässt sich nicht sperren: %2</translation>
    </message>
    <message>
        <source>%1 belongs to another user; the names were not handed over.</source>
        <translation>%1 gehört einem anderen Benutzer; die Namen wurden nicht übergeben.</translation>
    </message>
</context>
<context>
    <name>StartArguments</name>
    <message>
        <source>Usage: sortiva [OPTION]... [FILE|FOLDER]...
Number photographs from 1 to 6 and copy them into numbered folders.

Each FILE is added to the picture list as &quot;Open&quot; adds a chosen file; a
FOLDER adds the JPEG files directly inside it (*.jpg, *.jpeg in any letter
case), not those of its subfolders. Names that add nothing are listed in
one box. Pictures and folders can also be dropped on the list or the strip.

Options:
  -h, --help     show this help and exit
  -v, --version  show the version and exit
  --             end of the options: a name starting with &quot;-&quot; may follow

`man sortiva` says more; sortiva-cli does the same work without windows.
</source>
        <translation>Aufruf: sortiva [OPTION]... [DATEI|ORDNER]...
Fotos von 1 bis 6 nummerieren und in nummerierte Ordner kopieren.

Jede DATEI kommt in die Bilderliste, wie „Öffnen“ eine gewählte Datei
hinzufügt; ein ORDNER fügt die JPEG-Dateien direkt darin hinzu (*.jpg, *.jpeg
in beliebiger Groß- und Kleinschreibung), nicht die seiner Unterordner. Namen,
die nichts hinzufügen, stehen zusammen in einem Fenster. Bilder und Ordner
lassen sich auch auf die Liste oder das Fenster „Alle Bilder“ ziehen.

Optionen:
  -h, --help     diese Hilfe zeigen und beenden
  -v, --version  die Version zeigen und beenden
  --             Ende der Optionen: Ein Name, der mit „-“ beginnt, darf folgen

`man sortiva` sagt mehr; sortiva-cli erledigt dieselbe Arbeit ohne Fenster.
</translation>
    </message>
    <message>
        <source>sortiva: %1
Try &apos;sortiva --help&apos;.
</source>
        <translation>sortiva: %1
„sortiva --help“ gibt weitere Hinweise.
</translation>
    </message>
</context>
<context>
    <name>Stretch</name>
    <message>
        <source>Invalid picture size %1 x %2</source>
        <translation>Ungültige Bildgröße %1 x %2</translation>
    </message>
    <message>
        <source>Picture size too large: %1 x %2</source>
        <translation>Bildgröße zu groß: %1 x %2</translation>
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
        <source>... and %1 more (the whole list is in the details)</source>
        <translation>... und %1 weitere (die ganze Liste steht in den Details)</translation>
    </message>
    <message>
        <source>Copy RAW and sidecar files too</source>
        <translation>RAW- und Sidecar-Dateien mitkopieren</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>... und %1 weitere</translation>
    </message>
    <message>
        <source>Stretch scaled copies to the exact size</source>
        <translation>Verkleinerte Kopien genau auf die Größe strecken</translation>
    </message>
    <message>
        <source>The target %1 is inside the folder the pictures come from (%2).

Copy there anyway?</source>
        <translation>Das Ziel %1 liegt im Ordner, aus dem die Bilder kommen (%2).

Trotzdem dorthin kopieren?</translation>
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
