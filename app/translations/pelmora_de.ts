<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>pelmora::batchRunner</name>
    <message>
        <source>an unexpected failure ended the batch</source>
        <translation>ein unerwarteter Fehler hat den Durchlauf beendet</translation>
    </message>
    <message>
        <source>The batch ran to its end, but these copies could not be written: %1 (%2)</source>
        <translation>Der Durchlauf ist zu Ende gelaufen, aber diese Kopien konnten nicht geschrieben werden: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>pelmora::fontChoice</name>
    <message>
        <source>The font of the text</source>
        <translation>Die Schrift des Textes</translation>
    </message>
    <message>
        <source>Bold sans</source>
        <translation>Fette serifenlose Schrift</translation>
    </message>
</context>
<context>
    <name>pelmora::marginField</name>
    <message>
        <source>% of the shorter side</source>
        <translation>% der kürzeren Seite</translation>
    </message>
    <message>
        <source>pixels</source>
        <translation>Pixel</translation>
    </message>
</context>
<context>
    <name>pelmora::markLookControls</name>
    <message>
        <source>Fit inside</source>
        <translation>Einpassen</translation>
    </message>
    <message>
        <source>Shorter side</source>
        <translation>Kürzere Seite</translation>
    </message>
    <message>
        <source>Longer side</source>
        <translation>Längere Seite</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Höhe</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Multiply</source>
        <translation>Multiplizieren</translation>
    </message>
    <message>
        <source>Screen</source>
        <translation>Negativ multiplizieren</translation>
    </message>
    <message>
        <source>Overlay</source>
        <translation>Überlagern</translation>
    </message>
    <message>
        <source>Look alike on every picture</source>
        <translation>Auf jedem Bild gleich aussehen</translation>
    </message>
    <message>
        <source>Which side of the picture the size is a share of; the shorter or longer side gives landscape and portrait pictures the same mark</source>
        <translation>Von welcher Bildseite die Größe ein Anteil ist; die kürzere oder längere Seite gibt Quer- und Hochformatbildern dasselbe Wasserzeichen</translation>
    </message>
    <message>
        <source>Multiply darkens (white leaves the picture as it is), screen lightens; a watermark without transparency is then opaque</source>
        <translation>Multiplizieren dunkelt ab (Weiß lässt das Bild, wie es ist), Negativ multiplizieren hellt auf; ein Wasserzeichen ohne Transparenz ist dann deckend</translation>
    </message>
    <message>
        <source>Degrees counter-clockwise; tiles turn as one pattern</source>
        <translation>Grad gegen den Uhrzeigersinn; Kacheln drehen sich als ein Muster</translation>
    </message>
    <message>
        <source>As the sides</source>
        <translation>Wie die Seiten</translation>
    </message>
    <message>
        <source> %</source>
        <translation> %</translation>
    </message>
    <message>
        <source>The margin at the top and bottom, in % of the shorter side</source>
        <translation>Der Rand oben und unten, in % der kürzeren Seite</translation>
    </message>
    <message>
        <source>One margin</source>
        <translation>Ein Rand</translation>
    </message>
    <message>
        <source>The gap between tiles in % of the watermark&apos;s width across and height down</source>
        <translation>Der Abstand zwischen Kacheln in % der Breite des Wasserzeichens quer und seiner Höhe nach unten</translation>
    </message>
    <message>
        <source>Stagger rows</source>
        <translation>Reihen versetzen</translation>
    </message>
    <message>
        <source>Size by:</source>
        <translation>Größe nach:</translation>
    </message>
    <message>
        <source>Blend:</source>
        <translation>Mischen:</translation>
    </message>
    <message>
        <source>Rotation:</source>
        <translation>Drehung:</translation>
    </message>
    <message>
        <source>Top, bottom:</source>
        <translation>Oben, unten:</translation>
    </message>
    <message>
        <source>Tile gap:</source>
        <translation>Kachelabstand:</translation>
    </message>
    <message>
        <source>Colour marks on grey pictures</source>
        <translation>Farbige Zeichen auf grauen Bildern</translation>
    </message>
    <message>
        <source>A grey or black-and-white picture becomes a colour one under a colour watermark; otherwise the watermark turns grey on it</source>
        <translation>Ein graues oder schwarzweißes Bild wird unter einem farbigen Wasserzeichen farbig; sonst wird das Wasserzeichen darauf grau</translation>
    </message>
    <message>
        <source> px</source>
        <translation> px</translation>
    </message>
    <message>
        <source>The margin at the top and bottom, in pixels</source>
        <translation>Der Rand oben und unten, in Pixeln</translation>
    </message>
</context>
<context>
    <name>pelmora::marksList</name>
    <message>
        <source>Each mark is laid on after those above it; choose one to edit it below</source>
        <translation>Jedes Zeichen wird nach den vorigen aufgelegt; wählen Sie eines, um es unten zu bearbeiten</translation>
    </message>
    <message>
        <source>Add a text mark</source>
        <translation>Textzeichen hinzufügen</translation>
    </message>
    <message>
        <source>Add a picture mark...</source>
        <translation>Bildzeichen hinzufügen...</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Text: %1</source>
        <translation>Text: %1</translation>
    </message>
    <message>
        <source>The watermark file</source>
        <translation>Die Wasserzeichen-Datei</translation>
    </message>
    <message>
        <source>Picture: %1</source>
        <translation>Bild: %1</translation>
    </message>
</context>
<context>
    <name>pelmora::optionsDialog</name>
    <message>
        <source>Top left</source>
        <translation>Oben links</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Oben</translation>
    </message>
    <message>
        <source>Top right</source>
        <translation>Oben rechts</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Centre</source>
        <translation>Mitte</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>Bottom left</source>
        <translation>Unten links</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>Unten</translation>
    </message>
    <message>
        <source>Bottom right</source>
        <translation>Unten rechts</translation>
    </message>
    <message>
        <source>For each picture, the corner with the least detail</source>
        <translation>Für jedes Bild die Ecke mit den wenigsten Details</translation>
    </message>
    <message>
        <source>PNG</source>
        <translation>PNG</translation>
    </message>
    <message>
        <source>Same as source</source>
        <translation>Wie die Quelle</translation>
    </message>
    <message>
        <source>JPEG</source>
        <translation>JPEG</translation>
    </message>
    <message>
        <source>WebP</source>
        <translation>WebP</translation>
    </message>
    <message>
        <source>AVIF</source>
        <translation>AVIF</translation>
    </message>
    <message>
        <source>Watermark options</source>
        <translation>Wasserzeichen-Optionen</translation>
    </message>
    <message>
        <source>Restore defaults</source>
        <translation>Standard wiederherstellen</translation>
    </message>
    <message>
        <source>Watermark</source>
        <translation>Wasserzeichen</translation>
    </message>
    <message>
        <source>Margin:</source>
        <translation>Rand:</translation>
    </message>
    <message>
        <source>Opacity:</source>
        <translation>Deckkraft:</translation>
    </message>
    <message>
        <source>Tile over the whole picture</source>
        <translation>Über das ganze Bild kacheln</translation>
    </message>
    <message>
        <source>Instead of the watermark file</source>
        <translation>Statt der Wasserzeichen-Datei</translation>
    </message>
    <message>
        <source>The colour of the text</source>
        <translation>Die Farbe des Textes</translation>
    </message>
    <message>
        <source>Text:</source>
        <translation>Text:</translation>
    </message>
    <message>
        <source>Stretch over the picture</source>
        <translation>Über das Bild strecken</translation>
    </message>
    <message>
        <source>Fit inside</source>
        <translation>Einpassen</translation>
    </message>
    <message>
        <source>The largest size, keeping its shape, that fits this share of the picture&apos;s width and height</source>
        <translation>Die größte Größe, bei gleicher Form, die in diesen Anteil von Breite und Höhe des Bildes passt</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>Position:</source>
        <translation>Position:</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Ausgabe</translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>Format:</translation>
    </message>
    <message>
        <source>For JPEG, WebP and AVIF results</source>
        <translation>Für JPEG-, WebP- und AVIF-Ergebnisse</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Qualität:</translation>
    </message>
    <message>
        <source>Make PNG copies in the base directory</source>
        <translation>PNG-Kopien im Basisverzeichnis anlegen</translation>
    </message>
    <message>
        <source>Include sub-folders</source>
        <translation>Unterordner einbeziehen</translation>
    </message>
    <message>
        <source>Keep metadata</source>
        <translation>Metadaten behalten</translation>
    </message>
    <message>
        <source>EXIF, XMP and IPTC: copyright, description, camera</source>
        <translation>EXIF, XMP und IPTC: Urheberrecht, Beschreibung, Kamera</translation>
    </message>
    <message>
        <source>Leave out the GPS location</source>
        <translation>GPS-Standort weglassen</translation>
    </message>
    <message>
        <source>Keep watching the base directory</source>
        <translation>Basisverzeichnis weiter beobachten</translation>
    </message>
    <message>
        <source>After the batch, watermark each picture that arrives, until Stop</source>
        <translation>Nach dem Durchlauf jedes neu ankommende Bild mit Wasserzeichen versehen, bis Stopp</translation>
    </message>
    <message>
        <source>Go on past pictures that cannot be read</source>
        <translation>Bei unlesbaren Bildern weitermachen</translation>
    </message>
    <message>
        <source>Each is named when the batch ends, which then counts as failed</source>
        <translation>Jedes wird am Ende des Durchlaufs genannt, der dann als fehlgeschlagen gilt</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Choose a base directory to see a preview.</source>
        <translation>Wählen Sie ein Basisverzeichnis, um eine Vorschau zu sehen.</translation>
    </message>
    <message>
        <source>No pictures in the base directory to preview.</source>
        <translation>Keine Bilder im Basisverzeichnis für die Vorschau.</translation>
    </message>
    <message>
        <source>Opening %1...</source>
        <translation>%1 wird geöffnet...</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>Fields fill in from each picture: {name}, {n}, {exif:Artist}, {date:%Y}...</source>
        <translation>Felder werden aus jedem Bild gefüllt: {name}, {n}, {exif:Artist}, {date:%Y}...</translation>
    </message>
</context>
<context>
    <name>pelmora::presetRow</name>
    <message>
        <source>Save as preset...</source>
        <translation>Als Vorlage speichern...</translation>
    </message>
    <message>
        <source>Rename...</source>
        <translation>Umbenennen...</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Presets</source>
        <translation>Vorlagen</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Vorlage</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>A preset&apos;s name cannot be empty, start with a dot or hold a /.</source>
        <translation>Der Name einer Vorlage darf nicht leer sein, nicht mit einem Punkt beginnen und keinen / enthalten.</translation>
    </message>
    <message>
        <source>Save as preset</source>
        <translation>Als Vorlage speichern</translation>
    </message>
    <message>
        <source>Rename preset</source>
        <translation>Vorlage umbenennen</translation>
    </message>
    <message>
        <source>There is already a preset of that name.</source>
        <translation>Es gibt bereits eine Vorlage mit diesem Namen.</translation>
    </message>
</context>
<context>
    <name>pelmora::previewRenderer</name>
    <message>
        <source>the preview could not be made</source>
        <translation>die Vorschau konnte nicht erstellt werden</translation>
    </message>
</context>
<context>
    <name>pelmora::publishingRows</name>
    <message>
        <source>Full size</source>
        <translation>Volle Größe</translation>
    </message>
    <message>
        <source> px</source>
        <translation> px</translation>
    </message>
    <message>
        <source>Results are shrunk, never enlarged, so that their longer side fits; copies keep their size</source>
        <translation>Ergebnisse werden verkleinert, nie vergrößert, sodass ihre längere Seite passt; Kopien behalten ihre Größe</translation>
    </message>
    <message>
        <source>Sharpen</source>
        <translation>Schärfen</translation>
    </message>
    <message>
        <source>Longest side:</source>
        <translation>Längste Seite:</translation>
    </message>
    <message>
        <source>As the source</source>
        <translation>Wie die Quelle</translation>
    </message>
    <message>
        <source>{name}, {stem}, {ext}, {n}, {width}, {height}, {date:%Y-%m-%d} ... e.g. {stem}-web.{ext}</source>
        <translation>{name}, {stem}, {ext}, {n}, {width}, {height}, {date:%Y-%m-%d} ... z. B. {stem}-web.{ext}</translation>
    </message>
    <message>
        <source>File names:</source>
        <translation>Dateinamen:</translation>
    </message>
    <message>
        <source>Where a file that Pelmora did not make from the same picture already has the name</source>
        <translation>Wenn eine Datei, die Pelmora nicht aus demselben Bild gemacht hat, den Namen schon trägt</translation>
    </message>
    <message>
        <source>Names taken:</source>
        <translation>Vergebene Namen:</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Keep both</source>
        <translation>Beide behalten</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Überspringen</translation>
    </message>
    <message>
        <source>None, e.g. 2048, 1024, 400</source>
        <translation>Keine, z. B. 2048, 1024, 400</translation>
    </message>
    <message>
        <source>Each result at each size (longer side, or WxH), in sub-folders of the output directory named after it; instead of the longest side</source>
        <translation>Jedes Ergebnis in jeder Größe (längere Seite oder BxH), in danach benannten Unterordnern des Ausgabeverzeichnisses; statt der längsten Seite</translation>
    </message>
    <message>
        <source>Renditions:</source>
        <translation>Fassungen:</translation>
    </message>
</context>
<context>
    <name>pelmora::takenNamesQuestion</name>
    <message>
        <source>Names taken</source>
        <translation>Vergebene Namen</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Keep both</source>
        <translation>Beide behalten</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Überspringen</translation>
    </message>
    <message>
        <source>1 file in the output directory already has the name of a result, and is not marked as Pelmora&apos;s result of the same picture.</source>
        <translation>1 Datei im Ausgabeverzeichnis trägt schon den Namen eines Ergebnisses und ist nicht als Pelmoras Ergebnis desselben Bildes gekennzeichnet.</translation>
    </message>
    <message>
        <source>%1 files in the output directory already have the names of results, and are not marked as Pelmora&apos;s results of the same pictures.</source>
        <translation>%1 Dateien im Ausgabeverzeichnis tragen schon die Namen von Ergebnissen und sind nicht als Pelmoras Ergebnisse derselben Bilder gekennzeichnet.</translation>
    </message>
    <message>
        <source>Replace them, keep both (the results get numbered names such as &quot;photo (2).png&quot;), or skip those pictures? Some results an earlier batch wrote with Replace carry no such mark and are counted too.</source>
        <translation>Ersetzen, beide behalten (die Ergebnisse bekommen nummerierte Namen wie „photo (2).png“) oder diese Bilder überspringen? Manche Ergebnisse, die ein früherer Durchlauf mit Ersetzen schrieb, tragen kein solches Zeichen und werden mitgezählt.</translation>
    </message>
</context>
<context>
    <name>pelmora::textLookControls</name>
    <message>
        <source>As chosen</source>
        <translation>Wie gewählt</translation>
    </message>
    <message>
        <source>White or black, by each picture</source>
        <translation>Weiß oder Schwarz, je nach Bild</translation>
    </message>
    <message>
        <source>The colour or its complement, by each picture</source>
        <translation>Die Farbe oder ihre Komplementärfarbe, je nach Bild</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Centre</source>
        <translation>Mitte</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>Readable on any picture</source>
        <translation>Auf jedem Bild lesbar</translation>
    </message>
    <message>
        <source>Chosen for each picture so that the text stands out from what lies under it (a contrast of at least 3:1)</source>
        <translation>Für jedes Bild so gewählt, dass sich der Text von dem abhebt, was darunter liegt (ein Kontrast von mindestens 3:1)</translation>
    </message>
    <message>
        <source>Thin</source>
        <translation>Dünn</translation>
    </message>
    <message>
        <source> % of a line</source>
        <translation> % einer Zeile</translation>
    </message>
    <message>
        <source>The width of the outline around the glyphs; 0 for none</source>
        <translation>Die Breite der Kontur um die Zeichen; 0 für keine</translation>
    </message>
    <message>
        <source>After the position</source>
        <translation>Nach der Position</translation>
    </message>
    <message>
        <source>How the lines of a text of several lines line up</source>
        <translation>Wie sich die Zeilen eines mehrzeiligen Textes ausrichten</translation>
    </message>
    <message>
        <source>Shadow</source>
        <translation>Schatten</translation>
    </message>
    <message>
        <source>Plate behind</source>
        <translation>Unterlage dahinter</translation>
    </message>
    <message>
        <source>Colour:</source>
        <translation>Farbe:</translation>
    </message>
    <message>
        <source>Outline:</source>
        <translation>Kontur:</translation>
    </message>
    <message>
        <source>Lines:</source>
        <translation>Zeilen:</translation>
    </message>
</context>
<context>
    <name>pelmora::watermarkGUI</name>
    <message>
        <source>Base directory:</source>
        <translation>Basisverzeichnis:</translation>
    </message>
    <message>
        <source>Watermark directory:</source>
        <translation>Wasserzeichen:</translation>
    </message>
    <message>
        <source>Output directory:</source>
        <translation>Ausgabeverzeichnis:</translation>
    </message>
    <message>
        <source>Options...</source>
        <translation>Optionen...</translation>
    </message>
    <message>
        <source>Donate!</source>
        <translation>Spenden!</translation>
    </message>
    <message>
        <source>Watermark!</source>
        <translation>Markieren!</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Pelmora by Ostrevin</source>
        <translation>Pelmora von Ostrevin</translation>
    </message>
    <message>
        <source>%1 as the base directory</source>
        <translation>%1 als Basisverzeichnis</translation>
    </message>
    <message>
        <source>%1 as the watermark</source>
        <translation>%1 als Wasserzeichen</translation>
    </message>
    <message>
        <source>Taken: %1</source>
        <translation>Übernommen: %1</translation>
    </message>
    <message>
        <source>%1; 1 other item left out</source>
        <translation>%1; 1 weiteres Element nicht verwendet</translation>
    </message>
    <message>
        <source>%1; %2 other items left out</source>
        <translation>%1; %2 weitere Elemente nicht verwendet</translation>
    </message>
    <message>
        <source>Options (changed)...</source>
        <translation>Optionen (geändert)...</translation>
    </message>
    <message>
        <source>Stopping: the finished pictures are kept...</source>
        <translation>Wird angehalten: die fertigen Bilder bleiben erhalten...</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Making PNG copies of the other pictures...</source>
        <translation>PNG-Kopien der anderen Bilder werden angelegt...</translation>
    </message>
    <message>
        <source>Copying %1 of %2: %3</source>
        <translation>Kopie %1 von %2: %3</translation>
    </message>
    <message>
        <source>0 of %1</source>
        <translation>0 von %1</translation>
    </message>
    <message>
        <source>%1 of %2: %3</source>
        <translation>%1 von %2: %3</translation>
    </message>
    <message>
        <source>Done!</source>
        <translation>Fertig!</translation>
    </message>
    <message>
        <source>Your pictures are now watermarked!</source>
        <translation>Ihre Bilder haben jetzt ein Wasserzeichen!</translation>
    </message>
    <message>
        <source>Watermarking failed</source>
        <translation>Wasserzeichen fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1, %2, %3</source>
        <translation>%1, %2, %3</translation>
    </message>
    <message>
        <source>1 picture watermarked</source>
        <translation>1 Bild markiert</translation>
    </message>
    <message>
        <source>%1 pictures watermarked</source>
        <translation>%1 Bilder markiert</translation>
    </message>
    <message>
        <source>1 copy made</source>
        <translation>1 Kopie angelegt</translation>
    </message>
    <message>
        <source>%1 copies made</source>
        <translation>%1 Kopien angelegt</translation>
    </message>
    <message>
        <source>1 entry skipped</source>
        <translation>1 Eintrag übersprungen</translation>
    </message>
    <message>
        <source>%1 entries skipped</source>
        <translation>%1 Einträge übersprungen</translation>
    </message>
    <message>
        <source>Stopped while making copies (%1 of %2 looked at); no pictures watermarked</source>
        <translation>Beim Anlegen der Kopien angehalten (%1 von %2 angesehen); keine Bilder markiert</translation>
    </message>
    <message>
        <source>Stopped: %1 of %2 pictures watermarked</source>
        <translation>Angehalten: %1 von %2 Bildern markiert</translation>
    </message>
</context>
</TS>
