// SPDX-FileCopyrightText: 2026 Ostrevin
// SPDX-License-Identifier: MIT
#pragma once

#include "pelmora.hpp"

#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace pelmora {

// What one render gave: the picture watermarked at preview size, or the engine's words.
struct previewResult {
    QImage image;
    QList<QRect> marks;  // where a sized watermark lands, in the image's pixels
    QString problem;
    qint64 renderMicroseconds = 0;
};

// Renders previews on a worker thread, one at a time. The picture is decoded and shrunk once when
// named; every request after that only watermarks the kept small picture. Requests made while one
// renders are folded into one: only the newest is rendered next.
class previewRenderer : public QObject {
    Q_OBJECT

public:
    previewRenderer();
    // Waits for the render in hand: it holds the engine's picture.
    ~previewRenderer() override;

    // The picture to preview, shrunk to fit `box`; an empty path shows nothing.
    // `position` is its place in the listing, that {n} fills in.
    void setPicture(const std::filesystem::path& picture, QSize box, std::size_t position = 1);
    // Every mark laid on in order, the first with its watermark file.
    void request(std::vector<markRequest> marks);
    // From a request until its result (or the newest after it) has been reported.
    bool isRendering() const;

signals:
    // On the window's thread.
    void rendered(const pelmora::previewResult& result);

private:
    struct job {
        std::filesystem::path picture;
        QSize box;
        std::size_t position;
        std::vector<markRequest> marks;
    };

    void startNext();
    void reportRendered();
    // The picture as the engine keeps it, or why it could not be read.
    struct keptPicture {
        std::optional<picturePreview> preview;
        QString problem;
    };
    static previewResult render(const job& work, keptPicture& kept, bool pictureChanged);

    std::optional<job> pending;
    std::filesystem::path picture;
    QSize box;
    std::size_t position = 1;
    bool pictureChanged = true;
    bool busy = false;
    // Held by the worker while it renders; only ever used by one thread at a time.
    std::shared_ptr<keptPicture> kept = std::make_shared<keptPicture>();
    QFutureWatcher<previewResult> watcher;
};

}  // namespace pelmora
