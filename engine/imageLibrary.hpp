#pragma once

#include <string>

namespace pelmora {

// Starts libvips once per process; every engine entry point calls it, so callers need not.
void startImageLibrary();

// `text` on one line: trailing line ends and spaces dropped, the lines between joined by "; ".
// libvips stacks one line per failing operation; a message reads better on one.
std::string oneLine(std::string text);

// libvips's error log on one line, and the log cleared; empty when it held nothing.
std::string takeImageLibraryError();

}  // namespace pelmora
