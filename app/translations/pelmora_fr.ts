<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>pelmora::batchRunner</name>
    <message>
        <source>an unexpected failure ended the batch</source>
        <translation>une erreur inattendue a interrompu le traitement</translation>
    </message>
    <message>
        <source>The batch ran to its end, but these copies could not be written: %1 (%2)</source>
        <translation>Le traitement est allé jusqu’au bout, mais ces copies n’ont pas pu être écrites&#xa0;: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>pelmora::fontChoice</name>
    <message>
        <source>The font of the text</source>
        <translation>La police du texte</translation>
    </message>
    <message>
        <source>Bold sans</source>
        <translation>Sans empattement grasse</translation>
    </message>
</context>
<context>
    <name>pelmora::marginField</name>
    <message>
        <source>% of the shorter side</source>
        <translation>% du côté le plus court</translation>
    </message>
    <message>
        <source>pixels</source>
        <translation>pixels</translation>
    </message>
</context>
<context>
    <name>pelmora::markLookControls</name>
    <message>
        <source>Fit inside</source>
        <translation>Ajuster dans</translation>
    </message>
    <message>
        <source>Shorter side</source>
        <translation>Côté le plus court</translation>
    </message>
    <message>
        <source>Longer side</source>
        <translation>Côté le plus long</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Largeur</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Hauteur</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Multiply</source>
        <translation>Produit</translation>
    </message>
    <message>
        <source>Screen</source>
        <translation>Superposition claire</translation>
    </message>
    <message>
        <source>Overlay</source>
        <translation>Incrustation</translation>
    </message>
    <message>
        <source>Look alike on every picture</source>
        <translation>Même aspect sur chaque image</translation>
    </message>
    <message>
        <source>Which side of the picture the size is a share of; the shorter or longer side gives landscape and portrait pictures the same mark</source>
        <translation>Le côté de l’image dont la taille est une part&#xa0;; le côté le plus court ou le plus long donne la même marque aux images en paysage et en portrait</translation>
    </message>
    <message>
        <source>Multiply darkens (white leaves the picture as it is), screen lightens; a watermark without transparency is then opaque</source>
        <translation>Produit assombrit (le blanc laisse l’image telle quelle), superposition claire éclaircit&#xa0;; un filigrane sans transparence est alors opaque</translation>
    </message>
    <message>
        <source>Degrees counter-clockwise; tiles turn as one pattern</source>
        <translation>Degrés dans le sens antihoraire&#xa0;; les tuiles tournent comme un seul motif</translation>
    </message>
    <message>
        <source>As the sides</source>
        <translation>Comme les côtés</translation>
    </message>
    <message>
        <source> %</source>
        <translation>&#xa0;%</translation>
    </message>
    <message>
        <source>The margin at the top and bottom, in % of the shorter side</source>
        <translation>La marge en haut et en bas, en % du côté le plus court</translation>
    </message>
    <message>
        <source>One margin</source>
        <translation>Une marge</translation>
    </message>
    <message>
        <source>The gap between tiles in % of the watermark&apos;s width across and height down</source>
        <translation>L’écart entre les tuiles en % de la largeur du filigrane en travers et de sa hauteur vers le bas</translation>
    </message>
    <message>
        <source>Stagger rows</source>
        <translation>Décaler les rangées</translation>
    </message>
    <message>
        <source>Size by:</source>
        <translation>Taille selon&#xa0;:</translation>
    </message>
    <message>
        <source>Blend:</source>
        <translation>Fusion&#xa0;:</translation>
    </message>
    <message>
        <source>Rotation:</source>
        <translation>Rotation&#xa0;:</translation>
    </message>
    <message>
        <source>Top, bottom:</source>
        <translation>Haut, bas&#xa0;:</translation>
    </message>
    <message>
        <source>Tile gap:</source>
        <translation>Écart des tuiles&#xa0;:</translation>
    </message>
    <message>
        <source>Colour marks on grey pictures</source>
        <translation>Marques en couleur sur les images grises</translation>
    </message>
    <message>
        <source>A grey or black-and-white picture becomes a colour one under a colour watermark; otherwise the watermark turns grey on it</source>
        <translation>Une image grise ou en noir et blanc devient en couleur sous un filigrane en couleur&#xa0;; sinon le filigrane y devient gris</translation>
    </message>
    <message>
        <source> px</source>
        <translation>&#xa0;px</translation>
    </message>
    <message>
        <source>The margin at the top and bottom, in pixels</source>
        <translation>La marge en haut et en bas, en pixels</translation>
    </message>
</context>
<context>
    <name>pelmora::marksList</name>
    <message>
        <source>Each mark is laid on after those above it; choose one to edit it below</source>
        <translation>Chaque marque est posée après les précédentes ; choisissez-en une pour la modifier ci-dessous</translation>
    </message>
    <message>
        <source>Add a text mark</source>
        <translation>Ajouter une marque texte</translation>
    </message>
    <message>
        <source>Add a picture mark...</source>
        <translation>Ajouter une marque image...</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>Text: %1</source>
        <translation>Texte : %1</translation>
    </message>
    <message>
        <source>The watermark file</source>
        <translation>Le fichier du filigrane</translation>
    </message>
    <message>
        <source>Picture: %1</source>
        <translation>Image : %1</translation>
    </message>
</context>
<context>
    <name>pelmora::optionsDialog</name>
    <message>
        <source>Top left</source>
        <translation>En haut à gauche</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>En haut</translation>
    </message>
    <message>
        <source>Top right</source>
        <translation>En haut à droite</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>À gauche</translation>
    </message>
    <message>
        <source>Centre</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>À droite</translation>
    </message>
    <message>
        <source>Bottom left</source>
        <translation>En bas à gauche</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>En bas</translation>
    </message>
    <message>
        <source>Bottom right</source>
        <translation>En bas à droite</translation>
    </message>
    <message>
        <source>For each picture, the corner with the least detail</source>
        <translation>Pour chaque image, le coin le moins détaillé</translation>
    </message>
    <message>
        <source>PNG</source>
        <translation>PNG</translation>
    </message>
    <message>
        <source>Same as source</source>
        <translation>Comme la source</translation>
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
        <translation>Options du filigrane</translation>
    </message>
    <message>
        <source>Restore defaults</source>
        <translation>Rétablir les valeurs par défaut</translation>
    </message>
    <message>
        <source>Watermark</source>
        <translation>Filigrane</translation>
    </message>
    <message>
        <source>Margin:</source>
        <translation>Marge&#xa0;:</translation>
    </message>
    <message>
        <source>Opacity:</source>
        <translation>Opacité&#xa0;:</translation>
    </message>
    <message>
        <source>Tile over the whole picture</source>
        <translation>Répéter sur toute l’image</translation>
    </message>
    <message>
        <source>Instead of the watermark file</source>
        <translation>Au lieu du fichier de filigrane</translation>
    </message>
    <message>
        <source>The colour of the text</source>
        <translation>La couleur du texte</translation>
    </message>
    <message>
        <source>Text:</source>
        <translation>Texte&#xa0;:</translation>
    </message>
    <message>
        <source>Stretch over the picture</source>
        <translation>Étirer sur l’image</translation>
    </message>
    <message>
        <source>Fit inside</source>
        <translation>Ajuster dans</translation>
    </message>
    <message>
        <source>The largest size, keeping its shape, that fits this share of the picture&apos;s width and height</source>
        <translation>La plus grande taille, forme conservée, qui tient dans cette part de la largeur et de la hauteur de l’image</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Taille&#xa0;:</translation>
    </message>
    <message>
        <source>Position:</source>
        <translation>Position&#xa0;:</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Sortie</translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>Format&#xa0;:</translation>
    </message>
    <message>
        <source>For JPEG, WebP and AVIF results</source>
        <translation>Pour les résultats JPEG, WebP et AVIF</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Qualité&#xa0;:</translation>
    </message>
    <message>
        <source>Make PNG copies in the base directory</source>
        <translation>Faire des copies PNG dans le dossier de base</translation>
    </message>
    <message>
        <source>Include sub-folders</source>
        <translation>Inclure les sous-dossiers</translation>
    </message>
    <message>
        <source>Keep metadata</source>
        <translation>Conserver les métadonnées</translation>
    </message>
    <message>
        <source>EXIF, XMP and IPTC: copyright, description, camera</source>
        <translation>EXIF, XMP et IPTC&#xa0;: droits d’auteur, description, appareil</translation>
    </message>
    <message>
        <source>Leave out the GPS location</source>
        <translation>Omettre la position GPS</translation>
    </message>
    <message>
        <source>Keep watching the base directory</source>
        <translation>Continuer à surveiller le dossier de base</translation>
    </message>
    <message>
        <source>After the batch, watermark each picture that arrives, until Stop</source>
        <translation>Après le traitement, filigraner chaque image qui arrive, jusqu’à Arrêter</translation>
    </message>
    <message>
        <source>Go on past pictures that cannot be read</source>
        <translation>Continuer après les images illisibles</translation>
    </message>
    <message>
        <source>Each is named when the batch ends, which then counts as failed</source>
        <translation>Chacune est nommée à la fin du traitement, qui compte alors comme échoué</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Aperçu</translation>
    </message>
    <message>
        <source>Choose a base directory to see a preview.</source>
        <translation>Choisissez un dossier de base pour voir un aperçu.</translation>
    </message>
    <message>
        <source>No pictures in the base directory to preview.</source>
        <translation>Aucune image à prévisualiser dans le dossier de base.</translation>
    </message>
    <message>
        <source>Opening %1...</source>
        <translation>Ouverture de %1...</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1&#xa0;%</translation>
    </message>
    <message>
        <source>Fields fill in from each picture: {name}, {n}, {exif:Artist}, {date:%Y}...</source>
        <translation>Les champs se remplissent depuis chaque image : {name}, {n}, {exif:Artist}, {date:%Y}...</translation>
    </message>
</context>
<context>
    <name>pelmora::presetRow</name>
    <message>
        <source>Save as preset...</source>
        <translation>Enregistrer comme préréglage...</translation>
    </message>
    <message>
        <source>Rename...</source>
        <translation>Renommer...</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Presets</source>
        <translation>Préréglages</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Préréglage</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nom&#xa0;:</translation>
    </message>
    <message>
        <source>A preset&apos;s name cannot be empty, start with a dot or hold a /.</source>
        <translation>Le nom d’un préréglage ne peut pas être vide, commencer par un point ni contenir de /.</translation>
    </message>
    <message>
        <source>Save as preset</source>
        <translation>Enregistrer comme préréglage</translation>
    </message>
    <message>
        <source>Rename preset</source>
        <translation>Renommer le préréglage</translation>
    </message>
    <message>
        <source>There is already a preset of that name.</source>
        <translation>Un préréglage de ce nom existe déjà.</translation>
    </message>
</context>
<context>
    <name>pelmora::previewRenderer</name>
    <message>
        <source>the preview could not be made</source>
        <translation>l’aperçu n’a pas pu être créé</translation>
    </message>
</context>
<context>
    <name>pelmora::publishingRows</name>
    <message>
        <source>Full size</source>
        <translation>Taille réelle</translation>
    </message>
    <message>
        <source> px</source>
        <translation>&#xa0;px</translation>
    </message>
    <message>
        <source>Results are shrunk, never enlarged, so that their longer side fits; copies keep their size</source>
        <translation>Les résultats sont réduits, jamais agrandis, pour que leur côté le plus long tienne&#xa0;; les copies gardent leur taille</translation>
    </message>
    <message>
        <source>Sharpen</source>
        <translation>Accentuer la netteté</translation>
    </message>
    <message>
        <source>Longest side:</source>
        <translation>Côté le plus long&#xa0;:</translation>
    </message>
    <message>
        <source>As the source</source>
        <translation>Comme la source</translation>
    </message>
    <message>
        <source>{name}, {stem}, {ext}, {n}, {width}, {height}, {date:%Y-%m-%d} ... e.g. {stem}-web.{ext}</source>
        <translation>{name}, {stem}, {ext}, {n}, {width}, {height}, {date:%Y-%m-%d} ... p. ex. {stem}-web.{ext}</translation>
    </message>
    <message>
        <source>File names:</source>
        <translation>Noms de fichier&#xa0;:</translation>
    </message>
    <message>
        <source>Where a file that Pelmora did not make from the same picture already has the name</source>
        <translation>Quand un fichier que Pelmora n’a pas fait à partir de la même image porte déjà ce nom</translation>
    </message>
    <message>
        <source>Names taken:</source>
        <translation>Noms déjà pris&#xa0;:</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Remplacer</translation>
    </message>
    <message>
        <source>Keep both</source>
        <translation>Garder les deux</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Ignorer</translation>
    </message>
    <message>
        <source>None, e.g. 2048, 1024, 400</source>
        <translation>Aucune, p. ex. 2048, 1024, 400</translation>
    </message>
    <message>
        <source>Each result at each size (longer side, or WxH), in sub-folders of the output directory named after it; instead of the longest side</source>
        <translation>Chaque résultat à chaque taille (côté le plus long, ou LxH), dans des sous-dossiers du dossier de sortie nommés d’après elle&#xa0;; au lieu du côté le plus long</translation>
    </message>
    <message>
        <source>Renditions:</source>
        <translation>Déclinaisons&#xa0;:</translation>
    </message>
</context>
<context>
    <name>pelmora::takenNamesQuestion</name>
    <message>
        <source>Names taken</source>
        <translation>Noms déjà pris</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Remplacer</translation>
    </message>
    <message>
        <source>Keep both</source>
        <translation>Garder les deux</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Ignorer</translation>
    </message>
    <message>
        <source>1 file in the output directory already has the name of a result, and is not marked as Pelmora&apos;s result of the same picture.</source>
        <translation>1 fichier du dossier de sortie porte déjà le nom d’un résultat et n’est pas marqué comme résultat de Pelmora de la même image.</translation>
    </message>
    <message>
        <source>%1 files in the output directory already have the names of results, and are not marked as Pelmora&apos;s results of the same pictures.</source>
        <translation>%1 fichiers du dossier de sortie portent déjà le nom de résultats et ne sont pas marqués comme résultats de Pelmora des mêmes images.</translation>
    </message>
    <message>
        <source>Replace them, keep both (the results get numbered names such as &quot;photo (2).png&quot;), or skip those pictures? Some results an earlier batch wrote with Replace carry no such mark and are counted too.</source>
        <translation>Les remplacer, garder les deux (les résultats reçoivent des noms numérotés comme «&#xa0;photo (2).png&#xa0;») ou ignorer ces images&#xa0;? Certains résultats écrits par un traitement précédent avec Remplacer ne portent pas cette marque et sont comptés aussi.</translation>
    </message>
</context>
<context>
    <name>pelmora::textLookControls</name>
    <message>
        <source>As chosen</source>
        <translation>Telle que choisie</translation>
    </message>
    <message>
        <source>White or black, by each picture</source>
        <translation>Blanc ou noir, selon chaque image</translation>
    </message>
    <message>
        <source>The colour or its complement, by each picture</source>
        <translation>La couleur ou sa complémentaire, selon chaque image</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Gauche</translation>
    </message>
    <message>
        <source>Centre</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Droite</translation>
    </message>
    <message>
        <source>Readable on any picture</source>
        <translation>Lisible sur toute image</translation>
    </message>
    <message>
        <source>Chosen for each picture so that the text stands out from what lies under it (a contrast of at least 3:1)</source>
        <translation>Choisie pour chaque image afin que le texte se détache de ce qui est dessous (un contraste d&apos;au moins 3:1)</translation>
    </message>
    <message>
        <source>Thin</source>
        <translation>Fin</translation>
    </message>
    <message>
        <source> % of a line</source>
        <translation> % d&apos;une ligne</translation>
    </message>
    <message>
        <source>The width of the outline around the glyphs; 0 for none</source>
        <translation>La largeur du contour autour des caractères ; 0 pour aucun</translation>
    </message>
    <message>
        <source>After the position</source>
        <translation>Selon la position</translation>
    </message>
    <message>
        <source>How the lines of a text of several lines line up</source>
        <translation>Comment s&apos;alignent les lignes d&apos;un texte de plusieurs lignes</translation>
    </message>
    <message>
        <source>Shadow</source>
        <translation>Ombre</translation>
    </message>
    <message>
        <source>Plate behind</source>
        <translation>Plaque derrière</translation>
    </message>
    <message>
        <source>Colour:</source>
        <translation>Couleur :</translation>
    </message>
    <message>
        <source>Outline:</source>
        <translation>Contour :</translation>
    </message>
    <message>
        <source>Lines:</source>
        <translation>Lignes :</translation>
    </message>
</context>
<context>
    <name>pelmora::watermarkGUI</name>
    <message>
        <source>Base directory:</source>
        <translation>Dossier de base&#xa0;:</translation>
    </message>
    <message>
        <source>Watermark directory:</source>
        <translation>Filigrane&#xa0;:</translation>
    </message>
    <message>
        <source>Output directory:</source>
        <translation>Dossier de sortie&#xa0;:</translation>
    </message>
    <message>
        <source>Options...</source>
        <translation>Options...</translation>
    </message>
    <message>
        <source>Donate!</source>
        <translation>Faire un don&#xa0;!</translation>
    </message>
    <message>
        <source>Watermark!</source>
        <translation>Filigraner&#xa0;!</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Pelmora by Ostrevin</source>
        <translation>Pelmora par Ostrevin</translation>
    </message>
    <message>
        <source>%1 as the base directory</source>
        <translation>%1 comme dossier de base</translation>
    </message>
    <message>
        <source>%1 as the watermark</source>
        <translation>%1 comme filigrane</translation>
    </message>
    <message>
        <source>Taken: %1</source>
        <translation>Pris&#xa0;: %1</translation>
    </message>
    <message>
        <source>%1; 1 other item left out</source>
        <translation>%1&#xa0;; 1 autre élément laissé de côté</translation>
    </message>
    <message>
        <source>%1; %2 other items left out</source>
        <translation>%1&#xa0;; %2 autres éléments laissés de côté</translation>
    </message>
    <message>
        <source>Options (changed)...</source>
        <translation>Options (modifiées)...</translation>
    </message>
    <message>
        <source>Stopping: the finished pictures are kept...</source>
        <translation>Arrêt en cours&#xa0;: les images terminées sont conservées...</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Making PNG copies of the other pictures...</source>
        <translation>Copies PNG des autres images en cours...</translation>
    </message>
    <message>
        <source>Copying %1 of %2: %3</source>
        <translation>Copie %1 sur %2&#xa0;: %3</translation>
    </message>
    <message>
        <source>0 of %1</source>
        <translation>0 sur %1</translation>
    </message>
    <message>
        <source>%1 of %2: %3</source>
        <translation>%1 sur %2&#xa0;: %3</translation>
    </message>
    <message>
        <source>Done!</source>
        <translation>Terminé&#xa0;!</translation>
    </message>
    <message>
        <source>Your pictures are now watermarked!</source>
        <translation>Vos images sont maintenant filigranées&#xa0;!</translation>
    </message>
    <message>
        <source>Watermarking failed</source>
        <translation>Échec du filigrane</translation>
    </message>
    <message>
        <source>%1, %2, %3</source>
        <translation>%1, %2, %3</translation>
    </message>
    <message>
        <source>1 picture watermarked</source>
        <translation>1 image filigranée</translation>
    </message>
    <message>
        <source>%1 pictures watermarked</source>
        <translation>%1 images filigranées</translation>
    </message>
    <message>
        <source>1 copy made</source>
        <translation>1 copie faite</translation>
    </message>
    <message>
        <source>%1 copies made</source>
        <translation>%1 copies faites</translation>
    </message>
    <message>
        <source>1 entry skipped</source>
        <translation>1 entrée ignorée</translation>
    </message>
    <message>
        <source>%1 entries skipped</source>
        <translation>%1 entrées ignorées</translation>
    </message>
    <message>
        <source>Stopped while making copies (%1 of %2 looked at); no pictures watermarked</source>
        <translation>Arrêté pendant les copies (%1 sur %2 examinées)&#xa0;; aucune image filigranée</translation>
    </message>
    <message>
        <source>Stopped: %1 of %2 pictures watermarked</source>
        <translation>Arrêté&#xa0;: %1 images filigranées sur %2</translation>
    </message>
</context>
</TS>
