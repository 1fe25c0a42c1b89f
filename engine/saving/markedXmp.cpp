/*
 * Marks an XMP packet by plain string insertion, without parsing XML; an empty packet gets a fresh
 * wrapper instead.
 */
#include "saving/markedXmp.hpp"

namespace pelmora {

namespace {

constexpr std::string_view namespaceUri = "https://ostrevin.org/ns/pelmora/1.0/";

std::string description(std::string_view mark) {
    // The element declares its own namespace prefix, so it does not depend on what the packet
    // around it binds.
    return "<rdf:Description rdf:about=\"\" xmlns:pelmora=\"" + std::string(namespaceUri) + "\" " +
           std::string(resultMarkProperty) + "=\"" + std::string(mark) + "\"/>";
}

}  // namespace

std::string withResultMark(std::string xmp, std::string_view mark) {
    if (xmp.empty())
        return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
               "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">" +
               description(mark) + "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
    // Only this exact spelling matches; an RDF element under another prefix counts as absent.
    const std::size_t end = xmp.rfind("</rdf:RDF>");
    if (end == std::string::npos) return xmp;
    return xmp.insert(end, description(mark));
}

}  // namespace pelmora
