// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "saving/xmpPacket.hpp"

namespace pelmora {

// The description is inserted unchecked, so it must declare each prefix it uses besides rdf, the
// only one the fresh packet binds around it.
std::string withXmpDescription(std::string xmp, std::string_view description) {
    if (xmp.empty())
        return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
               "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">" +
               std::string(description) + "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
    // Searching from the end makes the new description the last one.
    const std::size_t end = xmp.rfind("</rdf:RDF>");
    if (end != std::string::npos) xmp.insert(end, description);
    return xmp;
}

}  // namespace pelmora
