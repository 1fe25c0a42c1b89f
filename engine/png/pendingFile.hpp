// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "png/atomicFile.hpp"
#include "png/pngWriter.hpp"

#include <cstddef>
#include <exception>
#include <filesystem>
#include <memory>

namespace pelmora {

// A file whose contents are all decided but which is not yet under its name: written in full, or
// a PNG whose last strips still compress on the pool. A batch goes on to its next picture
// meanwhile and names its files in listing order; one never committed leaves no trace.
class pendingFile {
public:
    explicit pendingFile(std::unique_ptr<atomicFile> file, std::unique_ptr<pngTail> tail = nullptr);
    pendingFile(const pendingFile&) = delete;
    pendingFile& operator=(const pendingFile&) = delete;

    // Writes what is compressed without waiting. A failure waits for commit(), so that the files
    // before this one are still named first.
    void writeReady() noexcept;
    // Waits for the rest and writes it, without naming the file; a failure waits for commit().
    void finishWriting() noexcept;
    // Strips this file still holds in memory.
    std::size_t stripsHeld() const;
    // Nothing more to wait for: written in full, or failed (commit() says how).
    bool finished() const { return !tail_ || failure_; }
    // Finishes the file and gives it its name. Throws pelmoraError "cannot write <target>: <why>".
    void commit();

    const std::filesystem::path& target() const { return file_->target(); }

private:
    std::unique_ptr<atomicFile> file_;
    std::unique_ptr<pngTail> tail_;  // after the file: it goes first, its strips write into the file
    std::exception_ptr failure_;
};

}  // namespace pelmora
