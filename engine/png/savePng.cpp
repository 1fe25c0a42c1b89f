#include "png/savePng.hpp"

#include "imageLibrary.hpp"
#include "pelmoraError.hpp"
#include "png/atomicFile.hpp"

namespace pelmora {

void savePng(const vips::VImage& image, const std::filesystem::path& target, const std::filesystem::path& source,
             std::vector<pngText> texts, pngMetadata metadata) {
    atomicFile file(target);
    pngOptions options;
    options.texts = std::move(texts);
    options.metadata = std::move(metadata);
    try {
        // libvips 8.14 can meet a read error in a picture's last rows, paste black rows and still
        // report success; only the loader's message left in the error log tells.
        checkingTheLog([&] { writePng(image, file.descriptor(), options); });
    } catch (const vips::VError& error) {
        vips_error_clear();
        if (isOutOfMemory(error.what())) throw cannotWrite(target, "not enough memory");
        throw cannotRead(source, "damaged picture (" + oneLine(error.what()) + ")");
    } catch (const pelmoraError& error) {
        throw cannotWrite(target, error.what());
    }
    file.commit();
}

}  // namespace pelmora
