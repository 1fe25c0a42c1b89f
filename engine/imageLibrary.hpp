#pragma once

namespace pelmora {

// Starts libvips once per process; every engine entry point calls it, so callers need not.
void startImageLibrary();

}  // namespace pelmora
