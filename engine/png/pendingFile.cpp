// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "png/pendingFile.hpp"

#include "pelmoraError.hpp"

namespace pelmora {

// Errors from the tail are kept in failure_ instead of thrown, the first one stopping further
// writes, until commit() rethrows it in place of naming the file.
pendingFile::pendingFile(std::unique_ptr<atomicFile> file, std::unique_ptr<pngTail> tail)
    : file_(std::move(file)), tail_(std::move(tail)) {}

void pendingFile::writeReady() noexcept {
    if (!tail_ || failure_) return;
    try {
        tail_->writeReady();
    } catch (const pelmoraError& error) {
        failure_ = std::make_exception_ptr(cannotWrite(file_->target(), error.what()));
    } catch (...) {
        failure_ = std::current_exception();
    }
}

void pendingFile::finishWriting() noexcept {
    if (!tail_ || failure_) return;
    try {
        tail_->finish();
        // Dropped only once finish() has succeeded, so commit() after an earlier finishWriting()
        // does not write the end of the file twice.
        tail_.reset();
    } catch (const pelmoraError& error) {
        failure_ = std::make_exception_ptr(cannotWrite(file_->target(), error.what()));
    } catch (...) {
        failure_ = std::current_exception();
    }
}

// A failure leaves the tail in place, so it is still asked for its count.
std::size_t pendingFile::stripsHeld() const { return tail_ ? tail_->stripsHeld() : 0; }

void pendingFile::commit() {
    finishWriting();
    if (failure_) std::rethrow_exception(failure_);
    file_->commit();
}

}  // namespace pelmora
