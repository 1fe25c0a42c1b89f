/*
 * Writes a picture as PNG through an atomicFile, whose commit() is reached only after writePng()
 * has returned without throwing. The exception type decides whether the source or the target is
 * blamed.
 */
#include "pngOutput.hpp"

#include "atomicFile.hpp"
#include "pelmoraError.hpp"

namespace pelmora {

void savePng(const vips::VImage& image, const std::filesystem::path& target, const std::filesystem::path& source,
             std::vector<pngText> texts) {
    atomicFile file(target);
    pngOptions options;
    options.texts = std::move(texts);
    try {
        writePng(image, file.descriptor(), options);
    } catch (const vips::VError& error) {
        std::string cause = error.what();
        while (!cause.empty() && (cause.back() == '\n' || cause.back() == ' ')) cause.pop_back();
        // libvips gathers messages in a shared error buffer; left there, this one could show up in
        // a later picture's error.
        vips_error_clear();
        throw pelmoraError("cannot read " + displayPath(source) + ": damaged picture (" + cause + ")");
    } catch (const pelmoraError& error) {
        throw pelmoraError("cannot write " + displayPath(target) + ": " + error.what());
    }
    file.commit();
}

}  // namespace pelmora
