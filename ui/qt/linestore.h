#pragma once

#include <QString>
#include <QStringView>
#include <deque>
#include <memory>
#include <vector>

// Text lines kept compactly, for a log that may grow long: newest first,
// added only at the front and removed only all at once.
//
// The lines are stored as UTF-8, oldest first, one after another in blocks
// of 64 KiB that never move; a line longer than a block gets a block of its
// own. For each line the store keeps only where it starts in its block (two
// bytes), and for each block the first line it holds, so a line is found
// by a binary search over the blocks and ends where the next one starts.
// A line keeps only its text before the first NUL.
class LineStore {
public:
    // Adds a line at position 0.
    void Prepend(QStringView text);
    void Clear();
    qsizetype size() const { return static_cast<qsizetype>(starts_.size()); }
    // The line at a position in [0, size()).
    QString At(qsizetype position) const;

private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        qsizetype used = 0;
        qsizetype capacity = 0;
        qsizetype firstLine = 0;  // in storage order, oldest first
    };
    Block &BlockFor(qsizetype bytes);

    std::vector<Block> blocks_;
    std::deque<quint16> starts_;
};
