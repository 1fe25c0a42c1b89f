// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "pixels/markGeometry.hpp"
#include "watermarkPlacement.hpp"

#include <vector>

namespace pelmora {

// Where the tiles of a tiled mark of `mark` size go on `picture`, each rectangle the size of the
// mark's turned box. The pattern starts with a tile at the margins (x, y) and repeats with gaps of
// one margin, or of `tileGap` % of the mark's width across and of its height down; with
// `tileStagger` every other row is shifted by half a step. It reaches past the picture in every
// direction, so turned by `rotation` about the picture's centre as a whole it still covers every
// corner; every tile that touches the picture is listed.
std::vector<markRect> tilePattern(const watermarkPlacement& placement, markSize picture, markSize mark,
                                  markMargins margins);

}  // namespace pelmora
