#include "linestore.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// A line's start within its block must fit in two bytes.
constexpr qsizetype kBlockBytes = qsizetype{64} * 1024;

}  // namespace

LineStore::Block &LineStore::BlockFor(qsizetype bytes)
{
    // A line that does not fit the current block starts a new one; lines
    // of a block follow one another, so each block begins with a line. A
    // full block takes not even an empty line, whose start would be past the
    // last offset two bytes can hold.
    const auto fits = [bytes](const Block &block) {
        return block.used < block.capacity && block.used + bytes <= block.capacity;
    };
    if (blocks_.empty() || !fits(blocks_.back())) {
        const qsizetype capacity = std::max(bytes, kBlockBytes);
        blocks_.push_back({std::make_unique_for_overwrite<char[]>(static_cast<size_t>(capacity)), 0,
                           capacity, size()});
    }
    return blocks_.back();
}

void LineStore::Prepend(QStringView text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    const QByteArray utf8 = (nul < 0 ? text : text.left(nul)).toUtf8();
    Block &block = BlockFor(utf8.size());
    std::memcpy(block.bytes.get() + block.used, utf8.constData(), static_cast<size_t>(utf8.size()));
    starts_.push_back(static_cast<quint16>(block.used));
    block.used += utf8.size();
}

void LineStore::Clear()
{
    starts_.clear();
    starts_.shrink_to_fit();
    blocks_.clear();
    blocks_.shrink_to_fit();
}

QString LineStore::At(qsizetype position) const
{
    const qsizetype line = size() - 1 - position;
    const auto after = std::ranges::upper_bound(blocks_, line, std::less{}, &Block::firstLine);
    const Block &block = *(after - 1);
    const bool lastInBlock =
        after == blocks_.end() ? line == size() - 1 : line + 1 == after->firstLine;
    const qsizetype start = starts_[static_cast<size_t>(line)];
    const qsizetype end = lastInBlock ? block.used : starts_[static_cast<size_t>(line + 1)];
    return QString::fromUtf8(block.bytes.get() + start, end - start);
}
