#pragma once

#include <string>
#include <string_view>

namespace pelmora {

// The XMP property a result written in a format other than PNG carries to say which source it
// was made from, as PNG results carry a text chunk: pelmora:resultOf="<mark>".
inline constexpr std::string_view resultMarkProperty = "pelmora:resultOf";

// `xmp` (a kept packet, or empty) with a description holding the property: a packet of its own
// when there is none, else one more rdf:Description in the packet's rdf:RDF. `mark` must be XML
// text already (no quotes, ampersands or angle brackets). A packet without rdf:RDF comes back as
// it was, unmarked.
std::string withResultMark(std::string xmp, std::string_view mark);

}  // namespace pelmora
