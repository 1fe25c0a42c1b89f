<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>pelmora::batchRunner</name>
    <message>
        <source>an unexpected failure ended the batch</source>
        <translation>un fallo inesperado ha terminado el lote</translation>
    </message>
    <message>
        <source>The batch ran to its end, but these copies could not be written: %1 (%2)</source>
        <translation>El lote ha llegado al final, pero no se han podido escribir estas copias: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>pelmora::fontChoice</name>
    <message>
        <source>The font of the text</source>
        <translation>La fuente del texto</translation>
    </message>
    <message>
        <source>Bold sans</source>
        <translation>Sans serif negrita</translation>
    </message>
</context>
<context>
    <name>pelmora::marginField</name>
    <message>
        <source>% of the shorter side</source>
        <translation>% del lado más corto</translation>
    </message>
    <message>
        <source>pixels</source>
        <translation>píxeles</translation>
    </message>
</context>
<context>
    <name>pelmora::markLookControls</name>
    <message>
        <source>Fit inside</source>
        <translation>Encajar dentro</translation>
    </message>
    <message>
        <source>Shorter side</source>
        <translation>Lado más corto</translation>
    </message>
    <message>
        <source>Longer side</source>
        <translation>Lado más largo</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Anchura</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Altura</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Multiply</source>
        <translation>Multiplicar</translation>
    </message>
    <message>
        <source>Screen</source>
        <translation>Trama</translation>
    </message>
    <message>
        <source>Overlay</source>
        <translation>Superponer</translation>
    </message>
    <message>
        <source>Look alike on every picture</source>
        <translation>Igual en todas las imágenes</translation>
    </message>
    <message>
        <source>Which side of the picture the size is a share of; the shorter or longer side gives landscape and portrait pictures the same mark</source>
        <translation>De qué lado de la imagen es una parte el tamaño; el lado más corto o más largo da la misma marca a las imágenes horizontales y verticales</translation>
    </message>
    <message>
        <source>Multiply darkens (white leaves the picture as it is), screen lightens; a watermark without transparency is then opaque</source>
        <translation>Multiplicar oscurece (el blanco deja la imagen como está), trama aclara; una marca de agua sin transparencia es entonces opaca</translation>
    </message>
    <message>
        <source>Degrees counter-clockwise; tiles turn as one pattern</source>
        <translation>Grados en sentido antihorario; los mosaicos giran como un solo patrón</translation>
    </message>
    <message>
        <source>As the sides</source>
        <translation>Como los lados</translation>
    </message>
    <message>
        <source> %</source>
        <translation> %</translation>
    </message>
    <message>
        <source>The margin at the top and bottom, in % of the shorter side</source>
        <translation>El margen arriba y abajo, en % del lado más corto</translation>
    </message>
    <message>
        <source>One margin</source>
        <translation>Un margen</translation>
    </message>
    <message>
        <source>The gap between tiles in % of the watermark&apos;s width across and height down</source>
        <translation>La separación entre mosaicos en % de la anchura de la marca de agua a lo ancho y de su altura hacia abajo</translation>
    </message>
    <message>
        <source>Stagger rows</source>
        <translation>Escalonar filas</translation>
    </message>
    <message>
        <source>Size by:</source>
        <translation>Tamaño según:</translation>
    </message>
    <message>
        <source>Blend:</source>
        <translation>Fusión:</translation>
    </message>
    <message>
        <source>Rotation:</source>
        <translation>Rotación:</translation>
    </message>
    <message>
        <source>Top, bottom:</source>
        <translation>Arriba, abajo:</translation>
    </message>
    <message>
        <source>Tile gap:</source>
        <translation>Separación:</translation>
    </message>
    <message>
        <source>Colour marks on grey pictures</source>
        <translation>Marcas en color sobre imágenes grises</translation>
    </message>
    <message>
        <source>A grey or black-and-white picture becomes a colour one under a colour watermark; otherwise the watermark turns grey on it</source>
        <translation>Una imagen gris o en blanco y negro pasa a color bajo una marca de agua en color; si no, la marca de agua se vuelve gris sobre ella</translation>
    </message>
    <message>
        <source> px</source>
        <translation> px</translation>
    </message>
    <message>
        <source>The margin at the top and bottom, in pixels</source>
        <translation>El margen arriba y abajo, en píxeles</translation>
    </message>
</context>
<context>
    <name>pelmora::marksList</name>
    <message>
        <source>Each mark is laid on after those above it; choose one to edit it below</source>
        <translation>Cada marca se coloca después de las anteriores; elija una para editarla abajo</translation>
    </message>
    <message>
        <source>Add a text mark</source>
        <translation>Añadir una marca de texto</translation>
    </message>
    <message>
        <source>Add a picture mark...</source>
        <translation>Añadir una marca de imagen...</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Quitar</translation>
    </message>
    <message>
        <source>Text: %1</source>
        <translation>Texto: %1</translation>
    </message>
    <message>
        <source>The watermark file</source>
        <translation>El archivo de la marca de agua</translation>
    </message>
    <message>
        <source>Picture: %1</source>
        <translation>Imagen: %1</translation>
    </message>
</context>
<context>
    <name>pelmora::optionsDialog</name>
    <message>
        <source>Top left</source>
        <translation>Arriba a la izquierda</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Arriba</translation>
    </message>
    <message>
        <source>Top right</source>
        <translation>Arriba a la derecha</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Izquierda</translation>
    </message>
    <message>
        <source>Centre</source>
        <translation>Centro</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Derecha</translation>
    </message>
    <message>
        <source>Bottom left</source>
        <translation>Abajo a la izquierda</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>Abajo</translation>
    </message>
    <message>
        <source>Bottom right</source>
        <translation>Abajo a la derecha</translation>
    </message>
    <message>
        <source>For each picture, the corner with the least detail</source>
        <translation>Para cada imagen, la esquina con menos detalle</translation>
    </message>
    <message>
        <source>PNG</source>
        <translation>PNG</translation>
    </message>
    <message>
        <source>Same as source</source>
        <translation>Igual que el original</translation>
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
        <translation>Opciones de la marca de agua</translation>
    </message>
    <message>
        <source>Restore defaults</source>
        <translation>Restablecer valores predeterminados</translation>
    </message>
    <message>
        <source>Watermark</source>
        <translation>Marca de agua</translation>
    </message>
    <message>
        <source>Margin:</source>
        <translation>Margen:</translation>
    </message>
    <message>
        <source>Opacity:</source>
        <translation>Opacidad:</translation>
    </message>
    <message>
        <source>Tile over the whole picture</source>
        <translation>Repetir en mosaico por toda la imagen</translation>
    </message>
    <message>
        <source>Instead of the watermark file</source>
        <translation>En lugar del archivo de marca de agua</translation>
    </message>
    <message>
        <source>The colour of the text</source>
        <translation>El color del texto</translation>
    </message>
    <message>
        <source>Text:</source>
        <translation>Texto:</translation>
    </message>
    <message>
        <source>Stretch over the picture</source>
        <translation>Estirar sobre la imagen</translation>
    </message>
    <message>
        <source>Fit inside</source>
        <translation>Encajar dentro</translation>
    </message>
    <message>
        <source>The largest size, keeping its shape, that fits this share of the picture&apos;s width and height</source>
        <translation>El mayor tamaño, manteniendo su forma, que cabe en esta parte de la anchura y la altura de la imagen</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Tamaño:</translation>
    </message>
    <message>
        <source>Position:</source>
        <translation>Posición:</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Salida</translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>Formato:</translation>
    </message>
    <message>
        <source>For JPEG, WebP and AVIF results</source>
        <translation>Para resultados JPEG, WebP y AVIF</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Calidad:</translation>
    </message>
    <message>
        <source>Make PNG copies in the base directory</source>
        <translation>Hacer copias PNG en el directorio base</translation>
    </message>
    <message>
        <source>Include sub-folders</source>
        <translation>Incluir subcarpetas</translation>
    </message>
    <message>
        <source>Keep metadata</source>
        <translation>Conservar los metadatos</translation>
    </message>
    <message>
        <source>EXIF, XMP and IPTC: copyright, description, camera</source>
        <translation>EXIF, XMP e IPTC: derechos de autor, descripción, cámara</translation>
    </message>
    <message>
        <source>Leave out the GPS location</source>
        <translation>Omitir la ubicación GPS</translation>
    </message>
    <message>
        <source>Keep watching the base directory</source>
        <translation>Seguir vigilando el directorio base</translation>
    </message>
    <message>
        <source>After the batch, watermark each picture that arrives, until Stop</source>
        <translation>Después del lote, marcar cada imagen que llegue, hasta Detener</translation>
    </message>
    <message>
        <source>Go on past pictures that cannot be read</source>
        <translation>Continuar tras las imágenes que no se pueden leer</translation>
    </message>
    <message>
        <source>Each is named when the batch ends, which then counts as failed</source>
        <translation>Cada una se nombra al terminar el lote, que entonces cuenta como fallido</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vista previa</translation>
    </message>
    <message>
        <source>Choose a base directory to see a preview.</source>
        <translation>Elija un directorio base para ver una vista previa.</translation>
    </message>
    <message>
        <source>No pictures in the base directory to preview.</source>
        <translation>No hay imágenes en el directorio base para la vista previa.</translation>
    </message>
    <message>
        <source>Opening %1...</source>
        <translation>Abriendo %1...</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>Fields fill in from each picture: {name}, {n}, {exif:Artist}, {date:%Y}...</source>
        <translation>Los campos se rellenan desde cada imagen: {name}, {n}, {exif:Artist}, {date:%Y}...</translation>
    </message>
</context>
<context>
    <name>pelmora::presetRow</name>
    <message>
        <source>Save as preset...</source>
        <translation>Guardar como ajuste...</translation>
    </message>
    <message>
        <source>Rename...</source>
        <translation>Cambiar nombre...</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Presets</source>
        <translation>Ajustes guardados</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Ajuste</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nombre:</translation>
    </message>
    <message>
        <source>A preset&apos;s name cannot be empty, start with a dot or hold a /.</source>
        <translation>El nombre de un ajuste no puede estar vacío, empezar por un punto ni contener /.</translation>
    </message>
    <message>
        <source>Save as preset</source>
        <translation>Guardar como ajuste</translation>
    </message>
    <message>
        <source>Rename preset</source>
        <translation>Cambiar nombre del ajuste</translation>
    </message>
    <message>
        <source>There is already a preset of that name.</source>
        <translation>Ya existe un ajuste con ese nombre.</translation>
    </message>
</context>
<context>
    <name>pelmora::previewRenderer</name>
    <message>
        <source>the preview could not be made</source>
        <translation>no se ha podido crear la vista previa</translation>
    </message>
</context>
<context>
    <name>pelmora::publishingRows</name>
    <message>
        <source>Full size</source>
        <translation>Tamaño completo</translation>
    </message>
    <message>
        <source> px</source>
        <translation> px</translation>
    </message>
    <message>
        <source>Results are shrunk, never enlarged, so that their longer side fits; copies keep their size</source>
        <translation>Los resultados se reducen, nunca se amplían, para que su lado más largo quepa; las copias conservan su tamaño</translation>
    </message>
    <message>
        <source>Sharpen</source>
        <translation>Enfocar</translation>
    </message>
    <message>
        <source>Longest side:</source>
        <translation>Lado más largo:</translation>
    </message>
    <message>
        <source>As the source</source>
        <translation>Como el original</translation>
    </message>
    <message>
        <source>{name}, {stem}, {ext}, {n}, {width}, {height}, {date:%Y-%m-%d} ... e.g. {stem}-web.{ext}</source>
        <translation>{name}, {stem}, {ext}, {n}, {width}, {height}, {date:%Y-%m-%d} ... p. ej. {stem}-web.{ext}</translation>
    </message>
    <message>
        <source>File names:</source>
        <translation>Nombres de archivo:</translation>
    </message>
    <message>
        <source>Where a file that Pelmora did not make from the same picture already has the name</source>
        <translation>Cuando un archivo que Pelmora no hizo a partir de la misma imagen ya tiene el nombre</translation>
    </message>
    <message>
        <source>Names taken:</source>
        <translation>Nombres ocupados:</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Reemplazar</translation>
    </message>
    <message>
        <source>Keep both</source>
        <translation>Conservar ambos</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Omitir</translation>
    </message>
    <message>
        <source>None, e.g. 2048, 1024, 400</source>
        <translation>Ninguna, p. ej. 2048, 1024, 400</translation>
    </message>
    <message>
        <source>Each result at each size (longer side, or WxH), in sub-folders of the output directory named after it; instead of the longest side</source>
        <translation>Cada resultado en cada tamaño (lado más largo, o AxA), en subcarpetas del directorio de salida con su nombre; en lugar del lado más largo</translation>
    </message>
    <message>
        <source>Renditions:</source>
        <translation>Versiones:</translation>
    </message>
</context>
<context>
    <name>pelmora::takenNamesQuestion</name>
    <message>
        <source>Names taken</source>
        <translation>Nombres ocupados</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Reemplazar</translation>
    </message>
    <message>
        <source>Keep both</source>
        <translation>Conservar ambos</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Omitir</translation>
    </message>
    <message>
        <source>1 file in the output directory already has the name of a result, and is not marked as Pelmora&apos;s result of the same picture.</source>
        <translation>1 archivo del directorio de salida ya tiene el nombre de un resultado y no está marcado como resultado de Pelmora de la misma imagen.</translation>
    </message>
    <message>
        <source>%1 files in the output directory already have the names of results, and are not marked as Pelmora&apos;s results of the same pictures.</source>
        <translation>%1 archivos del directorio de salida ya tienen los nombres de resultados y no están marcados como resultados de Pelmora de las mismas imágenes.</translation>
    </message>
    <message>
        <source>Replace them, keep both (the results get numbered names such as &quot;photo (2).png&quot;), or skip those pictures? Some results an earlier batch wrote with Replace carry no such mark and are counted too.</source>
        <translation>¿Reemplazarlos, conservar ambos (los resultados reciben nombres numerados como «photo (2).png») u omitir esas imágenes? Algunos resultados que un lote anterior escribió con Reemplazar no llevan esa marca y también se cuentan.</translation>
    </message>
</context>
<context>
    <name>pelmora::textLookControls</name>
    <message>
        <source>As chosen</source>
        <translation>Como se eligió</translation>
    </message>
    <message>
        <source>White or black, by each picture</source>
        <translation>Blanco o negro, según cada imagen</translation>
    </message>
    <message>
        <source>The colour or its complement, by each picture</source>
        <translation>El color o su complementario, según cada imagen</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Izquierda</translation>
    </message>
    <message>
        <source>Centre</source>
        <translation>Centro</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Derecha</translation>
    </message>
    <message>
        <source>Readable on any picture</source>
        <translation>Legible en cualquier imagen</translation>
    </message>
    <message>
        <source>Chosen for each picture so that the text stands out from what lies under it (a contrast of at least 3:1)</source>
        <translation>Elegido para cada imagen de modo que el texto destaque sobre lo que hay debajo (un contraste de al menos 3:1)</translation>
    </message>
    <message>
        <source>Thin</source>
        <translation>Fino</translation>
    </message>
    <message>
        <source> % of a line</source>
        <translation> % de una línea</translation>
    </message>
    <message>
        <source>The width of the outline around the glyphs; 0 for none</source>
        <translation>El ancho del contorno alrededor de los caracteres; 0 para ninguno</translation>
    </message>
    <message>
        <source>After the position</source>
        <translation>Según la posición</translation>
    </message>
    <message>
        <source>How the lines of a text of several lines line up</source>
        <translation>Cómo se alinean las líneas de un texto de varias líneas</translation>
    </message>
    <message>
        <source>Shadow</source>
        <translation>Sombra</translation>
    </message>
    <message>
        <source>Plate behind</source>
        <translation>Placa detrás</translation>
    </message>
    <message>
        <source>Colour:</source>
        <translation>Color:</translation>
    </message>
    <message>
        <source>Outline:</source>
        <translation>Contorno:</translation>
    </message>
    <message>
        <source>Lines:</source>
        <translation>Líneas:</translation>
    </message>
</context>
<context>
    <name>pelmora::watermarkGUI</name>
    <message>
        <source>Base directory:</source>
        <translation>Directorio base:</translation>
    </message>
    <message>
        <source>Watermark directory:</source>
        <translation>Marca de agua:</translation>
    </message>
    <message>
        <source>Output directory:</source>
        <translation>Directorio de salida:</translation>
    </message>
    <message>
        <source>Options...</source>
        <translation>Opciones...</translation>
    </message>
    <message>
        <source>Donate!</source>
        <translation>¡Donar!</translation>
    </message>
    <message>
        <source>Watermark!</source>
        <translation>¡Marcar!</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Pelmora by Ostrevin</source>
        <translation>Pelmora de Ostrevin</translation>
    </message>
    <message>
        <source>%1 as the base directory</source>
        <translation>%1 como directorio base</translation>
    </message>
    <message>
        <source>%1 as the watermark</source>
        <translation>%1 como marca de agua</translation>
    </message>
    <message>
        <source>Taken: %1</source>
        <translation>Tomado: %1</translation>
    </message>
    <message>
        <source>%1; 1 other item left out</source>
        <translation>%1; 1 elemento más sin usar</translation>
    </message>
    <message>
        <source>%1; %2 other items left out</source>
        <translation>%1; %2 elementos más sin usar</translation>
    </message>
    <message>
        <source>Options (changed)...</source>
        <translation>Opciones (cambiadas)...</translation>
    </message>
    <message>
        <source>Stopping: the finished pictures are kept...</source>
        <translation>Deteniendo: se conservan las imágenes terminadas...</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>Making PNG copies of the other pictures...</source>
        <translation>Haciendo copias PNG de las demás imágenes...</translation>
    </message>
    <message>
        <source>Copying %1 of %2: %3</source>
        <translation>Copiando %1 de %2: %3</translation>
    </message>
    <message>
        <source>0 of %1</source>
        <translation>0 de %1</translation>
    </message>
    <message>
        <source>%1 of %2: %3</source>
        <translation>%1 de %2: %3</translation>
    </message>
    <message>
        <source>Done!</source>
        <translation>¡Hecho!</translation>
    </message>
    <message>
        <source>Your pictures are now watermarked!</source>
        <translation>¡Sus imágenes ya tienen marca de agua!</translation>
    </message>
    <message>
        <source>Watermarking failed</source>
        <translation>Ha fallado la marca de agua</translation>
    </message>
    <message>
        <source>%1, %2, %3</source>
        <translation>%1, %2, %3</translation>
    </message>
    <message>
        <source>1 picture watermarked</source>
        <translation>1 imagen marcada</translation>
    </message>
    <message>
        <source>%1 pictures watermarked</source>
        <translation>%1 imágenes marcadas</translation>
    </message>
    <message>
        <source>1 copy made</source>
        <translation>1 copia hecha</translation>
    </message>
    <message>
        <source>%1 copies made</source>
        <translation>%1 copias hechas</translation>
    </message>
    <message>
        <source>1 entry skipped</source>
        <translation>1 entrada omitida</translation>
    </message>
    <message>
        <source>%1 entries skipped</source>
        <translation>%1 entradas omitidas</translation>
    </message>
    <message>
        <source>Stopped while making copies (%1 of %2 looked at); no pictures watermarked</source>
        <translation>Detenido al hacer copias (%1 de %2 revisadas); ninguna imagen marcada</translation>
    </message>
    <message>
        <source>Stopped: %1 of %2 pictures watermarked</source>
        <translation>Detenido: %1 de %2 imágenes marcadas</translation>
    </message>
</context>
</TS>
