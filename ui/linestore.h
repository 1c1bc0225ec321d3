#pragma once

#include <QStringView>
#include <deque>
#include <memory>
#include <vector>

// Text lines kept compactly, for a log that may grow to millions of lines.
//
// The characters of all lines sit one after another in large blocks; each
// line is only a 12-byte reference into them, kept in display order. A line
// is inserted at any position (at the front in constant time) and lines are
// removed only all at once.
class LineStore {
public:
    void Insert(qsizetype position, QStringView text);
    void Clear();
    qsizetype size() const { return static_cast<qsizetype>(spans_.size()); }
    // The line at a position in [0, size()); valid until the next Clear.
    QStringView At(qsizetype position) const;

private:
    struct Span {
        quint32 block;
        quint32 offset;
        quint32 length;
    };
    Span Store(QStringView text);

    std::vector<std::unique_ptr<char16_t[]>> blocks_;
    // The block short lines are appended to, and how much of it is used.
    qsizetype current_ = -1;
    qsizetype used_ = 0;
    std::deque<Span> spans_;
};
