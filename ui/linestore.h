#pragma once

#include <QString>
#include <QStringView>
#include <deque>
#include <memory>
#include <vector>

// Text lines kept compactly, for a log that may grow long: newest first,
// added only at the front and removed only all at once.
//
// Each line is stored as UTF-8 ending in a NUL, one after another in large
// blocks that never move, and the store keeps one pointer a line. A line
// keeps only its text before the first NUL, so the terminator is never
// ambiguous.
class LineStore {
public:
    // Adds a line at position 0.
    void Prepend(QStringView text);
    void Clear();
    qsizetype size() const { return static_cast<qsizetype>(lines_.size()); }
    // The line at a position in [0, size()).
    QString At(qsizetype position) const;

private:
    char *Reserve(qsizetype bytes);
    char *NewBlock(qsizetype bytes);

    std::vector<std::unique_ptr<char[]>> blocks_;
    // Where the next short line goes in the current shared block, and how
    // many bytes are left there.
    char *next_ = nullptr;
    qsizetype left_ = 0;
    std::deque<const char *> lines_;
};
