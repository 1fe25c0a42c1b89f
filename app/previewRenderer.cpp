// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#include "previewRenderer.hpp"

#include <QElapsedTimer>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

namespace pelmora {

previewRenderer::previewRenderer() {
    connect(&watcher, &QFutureWatcher<previewResult>::finished, this, &previewRenderer::reportRendered);
}

previewRenderer::~previewRenderer() { watcher.waitForFinished(); }

// Only notes the picture; nothing is opened or rendered until request() is called, which copies
// these values into its job.
void previewRenderer::setPicture(const std::filesystem::path& newPicture, QSize newBox, std::size_t newPosition) {
    picture = newPicture;
    box = newBox;
    position = newPosition;
    pictureChanged = true;
}

// Overwrites any job still waiting: with A rendering, requests B and then C leave only C to run
// after A.
void previewRenderer::request(std::vector<markRequest> marks) {
    pending = job{picture, box, position, std::move(marks)};
    if (!busy) startNext();
}

bool previewRenderer::isRendering() const { return busy; }

void previewRenderer::startNext() {
    if (!pending) return;
    const job work = std::move(*pending);
    pending.reset();
    // The flag is used up by this job, so later jobs reuse the kept picture until setPicture() is
    // called again.
    const bool reopen = pictureChanged;
    pictureChanged = false;
    busy = true;
    watcher.setFuture(QtConcurrent::run([work, kept = kept, reopen] { return render(work, *kept, reopen); }));
}

void previewRenderer::reportRendered() {
    // The result has to be copied out before startNext(), which may give the watcher a new future.
    const previewResult result = watcher.result();
    busy = false;
    // A newer request is rendered at once; the one just done is still shown meanwhile.
    startNext();
    emit rendered(result);
}

previewResult previewRenderer::render(const job& work, keptPicture& kept, bool pictureChanged) {
    // Every failure becomes words under the preview: nothing may escape into the thread pool.
    try {
        if (pictureChanged) {
            // The old picture is dropped first, so if opening the new one throws, no preview is
            // left and the stored problem answers later requests without another attempt.
            kept = {};
            if (!work.picture.empty()) kept.preview.emplace(work.picture, work.box.width(), work.box.height());
        }
        if (!kept.preview) return {{}, {}, kept.problem, 0};
        QElapsedTimer clock;
        clock.start();
        kept.preview->setPosition(work.position);
        const previewPixels pixels = kept.preview->render(work.marks);
        previewResult result;
        // This QImage constructor only wraps the buffer, so copy() is needed for the image to
        // outlive `pixels`. Rows are packed at 4 bytes a pixel: 300 pixels make a stride of 1200.
        result.image =
            QImage(pixels.rgba.data(), pixels.width, pixels.height, qsizetype(pixels.width) * 4, QImage::Format_RGBA8888).copy();
        for (const pixelRectangle& mark : pixels.marks) {
            result.marks.append(QRect(mark.x, mark.y, mark.width, mark.height));
        }
        result.renderMicroseconds = clock.nsecsElapsed() / 1000;
        return result;
    } catch (const std::exception& failure) {
        const QString problem = QString::fromLocal8Bit(failure.what());
        // Only a failure to open is remembered. When a preview exists, the failure belongs to this
        // request alone and the next one may succeed.
        if (!kept.preview) kept.problem = problem;
        return {{}, {}, problem, 0};
    } catch (...) {
        return {{}, {}, tr("the preview could not be made"), 0};
    }
}

}  // namespace pelmora
