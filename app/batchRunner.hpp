// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "pelmora.hpp"

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace pelmora {

struct batchOutcome {
    enum class kind { done, failed, stopped };
    kind result = kind::done;
    QString message;  // the engine's words when the batch failed
    int watermarked = 0;
    int copies = 0;
    // Why each skipped entry was skipped, in the engine's words (which name the entry), escaped.
    QStringList skips;
};

// Runs one batch at a time on a worker thread. Its signals are emitted there, so connections to
// widgets are queued and arrive on the window's thread in the order the engine reported them.
class batchRunner : public QObject {
    Q_OBJECT

public:
    using batchFunction = std::function<void(const directoryManager& job, batchObserver& observer)>;

    explicit batchRunner(batchFunction runBatch);
    // Stops the batch after its current picture and waits for it, so no file is left half written.
    ~batchRunner() override;

    void start(directoryManager job);
    void requestStop();
    bool isRunning() const;

signals:
    void copiesCounted(int total);
    void copyStarted(const QString& name);
    void picturesCounted(int total);
    void pictureStarted(const QString& name);
    void pictureDone(const QString& name);
    // On the window's thread, once the worker has returned.
    void finished(const pelmora::batchOutcome& outcome);

private:
    class forwardingObserver : public batchObserver {
    public:
        explicit forwardingObserver(batchRunner& runner) : runner(runner) {}
        void conversionStarted(std::size_t entries) override;
        void copyStarted(const std::filesystem::path& name) override;
        void copyMade(const std::filesystem::path& source, const std::filesystem::path& copy) override;
        void entrySkipped(const std::filesystem::path& name, const std::string& reason) override;
        void watermarkStarted(std::size_t pictures) override;
        void pictureStarted(const std::filesystem::path& name) override;
        void pictureDone(const std::filesystem::path& name) override;
        void copyNotWritten(const std::filesystem::path& copy, const std::string& reason) override;
        bool stopRequested() override;

        // The copies of the batch under way that could not be written, and why the first could not.
        QStringList notWritten;
        QString firstReason;
        // What the batch under way came to so far.
        batchOutcome counts;

    private:
        batchRunner& runner;
    };

    batchOutcome work(const directoryManager& job);
    void reportFinished();

    batchFunction runBatch;
    std::atomic<bool> stopping{false};
    forwardingObserver observer{*this};
    QFutureWatcher<batchOutcome> watcher;
};

}  // namespace pelmora
