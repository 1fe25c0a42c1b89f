// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace pelmora {

// `xmp` with `description` (one whole rdf:Description element) added to its RDF, or, where `xmp`
// is empty, a packet holding only it. A packet with no RDF to add to stays as it is.
std::string withXmpDescription(std::string xmp, std::string_view description);

}  // namespace pelmora
