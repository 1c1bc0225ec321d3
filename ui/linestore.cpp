#include "linestore.h"

#include <cstring>

namespace {

// Bytes per shared block. A longer line gets a block of its own.
constexpr qsizetype kBlockBytes = qsizetype{64} * 1024;

}  // namespace

char *LineStore::NewBlock(qsizetype bytes)
{
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(static_cast<size_t>(bytes)));
    return blocks_.back().get();
}

char *LineStore::Reserve(qsizetype bytes)
{
    // A long line gets a block of its own; the shared block stays current.
    if (bytes > kBlockBytes) return NewBlock(bytes);
    if (bytes > left_) {
        next_ = NewBlock(kBlockBytes);
        left_ = kBlockBytes;
    }
    char *start = next_;
    next_ += bytes;
    left_ -= bytes;
    return start;
}

void LineStore::Prepend(QStringView text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    const QByteArray utf8 = (nul < 0 ? text : text.left(nul)).toUtf8();
    char *line = Reserve(utf8.size() + 1);
    std::memcpy(line, utf8.constData(), static_cast<size_t>(utf8.size()) + 1);
    lines_.push_front(line);
}

void LineStore::Clear()
{
    lines_.clear();
    lines_.shrink_to_fit();
    blocks_.clear();
    blocks_.shrink_to_fit();
    next_ = nullptr;
    left_ = 0;
}

QString LineStore::At(qsizetype position) const
{
    return QString::fromUtf8(lines_[static_cast<size_t>(position)]);
}
