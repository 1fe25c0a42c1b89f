// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "batchRunner.hpp"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <limits>

namespace pelmora {
namespace {

// Control characters in a name or message show as escapes, as on the terminal.
QString nameForDisplay(const std::filesystem::path& name) {
    // The name's bytes are escaped before they are decoded, so QString gets text that has already
    // been through printableText.
    return QFile::decodeName(QByteArray::fromStdString(printableText(name.native())));
}

int asCount(std::size_t count) {
    // Clamped while still a size_t, before the cast narrows it: with a 32-bit int, 3,000,000,000
    // entries are reported as 2,147,483,647 and not as a negative total.
    return static_cast<int>(std::min(count, static_cast<std::size_t>(std::numeric_limits<int>::max())));
}

}  // namespace

batchRunner::batchRunner(batchFunction runBatch) : runBatch(std::move(runBatch)) {
    connect(&watcher, &QFutureWatcher<batchOutcome>::finished, this, &batchRunner::reportFinished);
}

batchRunner::~batchRunner() {
    // The flag goes up before the wait, or the wait would last for the whole batch. The worker
    // holds a plain pointer to this object, so it must have returned before the members go.
    requestStop();
    watcher.waitForFinished();
}

void batchRunner::start(directoryManager job) {
    // The flag and the observer are shared by successive batches, so a second job is dropped
    // without a signal while one runs.
    if (isRunning()) {
        return;
    }
    // Cleared before the worker starts: a flag left over from the last stop would end the new
    // batch at its first stopRequested.
    stopping = false;
    // The job moves into the closure, which keeps it alive for as long as work refers to it.
    watcher.setFuture(QtConcurrent::run([this, job = std::move(job)] { return work(job); }));
}

void batchRunner::requestStop() { stopping = true; }

bool batchRunner::isRunning() const { return watcher.isRunning(); }

batchOutcome batchRunner::work(const directoryManager& job) {
    // Every failure becomes a message: nothing may escape into the thread pool.
    observer.notWritten.clear();
    observer.counts = {};
    batchOutcome outcome = observer.counts;
    try {
        runBatch(job, observer);
        outcome = observer.counts;
    } catch (const std::exception& failure) {
        outcome.result = batchOutcome::kind::failed;
        outcome.message = QString::fromLocal8Bit(printableText(failure.what()));
        return outcome;
    } catch (...) {
        outcome.result = batchOutcome::kind::failed;
        outcome.message = tr("an unexpected failure ended the batch");
        return outcome;
    }
    // A requested stop outranks copies that could not be written: the outcome is then stopped,
    // without their names.
    if (!observer.notWritten.isEmpty() && !stopping) {
        outcome.result = batchOutcome::kind::failed;
        // Both values go into one arg call, so a "%2" inside a file name is not taken for a
        // placeholder.
        outcome.message = tr("The batch ran to its end, but these copies could not be written: %1 (%2)")
                              .arg(observer.notWritten.join(QStringLiteral(", ")), observer.firstReason);
        return outcome;
    }
    outcome.result = stopping ? batchOutcome::kind::stopped : batchOutcome::kind::done;
    return outcome;
}

// Runs on the watcher's thread through its event loop, not on the worker.
void batchRunner::reportFinished() { emit finished(watcher.result()); }

void batchRunner::forwardingObserver::conversionStarted(std::size_t entries) {
    emit runner.copiesCounted(asCount(entries));
}

void batchRunner::forwardingObserver::copyStarted(const std::filesystem::path& name) {
    emit runner.copyStarted(nameForDisplay(name));
}

void batchRunner::forwardingObserver::copyMade(const std::filesystem::path& /*source*/,
                                               const std::filesystem::path& /*copy*/) {
    ++counts.copies;
}

void batchRunner::forwardingObserver::entrySkipped(const std::filesystem::path& /*name*/, const std::string& reason) {
    counts.skips << QString::fromLocal8Bit(printableText(reason));
}

void batchRunner::forwardingObserver::watermarkStarted(std::size_t pictures) {
    emit runner.picturesCounted(asCount(pictures));
}

void batchRunner::forwardingObserver::pictureStarted(const std::filesystem::path& name) {
    emit runner.pictureStarted(nameForDisplay(name));
}

void batchRunner::forwardingObserver::pictureDone(const std::filesystem::path& name) {
    ++counts.watermarked;
    emit runner.pictureDone(nameForDisplay(name));
}

void batchRunner::forwardingObserver::copyNotWritten(const std::filesystem::path& copy, const std::string& reason) {
    // Tested before the name is added below, so only the first failure of a batch sets the reason.
    if (notWritten.isEmpty()) firstReason = QString::fromLocal8Bit(printableText(reason));
    notWritten << nameForDisplay(copy);
}

// Stopping is cooperative: nothing interrupts the worker, the batch function has to ask here.
bool batchRunner::forwardingObserver::stopRequested() { return runner.stopping; }

}  // namespace pelmora
