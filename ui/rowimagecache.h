#pragma once

#include <QCache>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

// Finished pictures of recently drawn list rows, keyed by their text.
//
// Laying out and drawing a row's text costs far more than copying its
// pixels, and a session's rows repeat: the same few commands are sent again
// and again, a date is answered the same all day, and scrolling or a change
// of focus draws the rows already on screen once more. A row is drawn once
// into a picture of its own, background and text exactly as they would be
// drawn in place, and copied from then on.
//
// The pictures hold only for the look they were drawn with; any change of
// it empties the cache.
class RowImageCache {
public:
    // What a row's picture depends on besides its text.
    struct Look {
        QSize cell;
        qreal pixelRatio = 1;
        QImage::Format format = QImage::Format_Invalid;
        int dotsPerInch = 96;
        QFont font;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QColor background;
        QColor text;
        // Where the text sits: its left margin in the cell, and the
        // alignment flags it is drawn with.
        int margin = 0;
        int flags = 0;
        bool operator==(const Look &) const = default;
    };

    explicit RowImageCache(int capacity) : images_(capacity) {}

    // Forgets every picture when the look has changed since the last call.
    void Use(const Look &look);
    // The row's picture, drawn now if the cache does not hold it: the text
    // within the cell less the left margin, cut off at the cell's edges.
    QImage Row(const QString &text);

private:
    QImage Draw(const QString &text) const;

    Look look_;
    QCache<QString, QImage> images_;
};
