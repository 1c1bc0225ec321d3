#include "linestore.h"

#include <algorithm>

namespace {

// Characters per shared block (64 KiB). A longer line gets a block of its own.
constexpr qsizetype kBlockChars = qsizetype{32} * 1024;

}  // namespace

LineStore::Span LineStore::Store(QStringView text)
{
    const qsizetype length = text.size();
    if (length > kBlockChars) {
        blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(static_cast<size_t>(length)));
        std::copy(text.utf16(), text.utf16() + length, blocks_.back().get());
        return {static_cast<quint32>(blocks_.size() - 1), 0, static_cast<quint32>(length)};
    }
    if (current_ < 0 || used_ + length > kBlockChars) {
        blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(kBlockChars));
        current_ = static_cast<qsizetype>(blocks_.size() - 1);
        used_ = 0;
    }
    std::copy(text.utf16(), text.utf16() + length,
              blocks_[static_cast<size_t>(current_)].get() + used_);
    const Span span{static_cast<quint32>(current_), static_cast<quint32>(used_),
                    static_cast<quint32>(length)};
    used_ += length;
    return span;
}

void LineStore::Insert(qsizetype position, QStringView text)
{
    position = std::clamp<qsizetype>(position, 0, size());
    const Span span = Store(text);
    if (position == 0)
        spans_.push_front(span);
    else
        spans_.insert(spans_.begin() + position, span);
}

void LineStore::Clear()
{
    spans_.clear();
    spans_.shrink_to_fit();
    blocks_.clear();
    blocks_.shrink_to_fit();
    current_ = -1;
    used_ = 0;
}

QStringView LineStore::At(qsizetype position) const
{
    const Span &span = spans_[static_cast<size_t>(position)];
    return QStringView(blocks_[span.block].get() + span.offset, span.length);
}
