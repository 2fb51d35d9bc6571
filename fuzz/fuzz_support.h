#pragma once
// Small helpers shared by the fuzz targets: a reader over the fuzzer's bytes, an
// oracle check that stops the run, and a reply whose bytes past its data are
// poisoned, so a decoder that reads its checksum as data is caught by the sanitizer.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sanitizer/asan_interface.h>
#include <vector>

// Stops the run with a message when an oracle does not hold; libFuzzer keeps the input.
#define FUZZ_CHECK(condition, what)                                                        \
    do {                                                                                   \
        if (!(condition)) {                                                                \
            std::fprintf(stderr, "oracle failed: %s (%s:%d)\n", what, __FILE__, __LINE__); \
            std::abort();                                                                  \
        }                                                                                  \
    } while (0)

class FuzzBytes {
public:
    FuzzBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    std::size_t remaining() const { return size_ - pos_; }
    // 0 once the bytes are used up.
    std::uint8_t byte() { return empty() ? 0 : data_[pos_++]; }
    // At most `count` bytes; fewer at the end.
    QByteArray bytes(std::size_t count)
    {
        count = std::min(count, remaining());
        QByteArray out(reinterpret_cast<const char*>(data_ + pos_), qsizetype(count));
        pos_ += count;
        return out;
    }
    QByteArray rest() { return bytes(remaining()); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// A copy of a reply in a buffer of its exact size, seen through a QByteArray that
// does not own it. Bytes from `readableEnd` on are poisoned while it lives.
class GuardedReply {
public:
    GuardedReply(const QByteArray& reply, qsizetype readableEnd)
        : buffer_(reply.begin(), reply.end()), poisonFrom_(std::min(readableEnd, reply.size()))
    {
        // An empty vector has no storage: keep one byte so the view has a pointer.
        if (buffer_.empty())
            buffer_.reserve(1);
        view_ = QByteArray::fromRawData(buffer_.data(), reply.size());
        if (poisonFrom_ < reply.size())
            ASAN_POISON_MEMORY_REGION(buffer_.data() + poisonFrom_, std::size_t(reply.size() - poisonFrom_));
    }
    ~GuardedReply()
    {
        if (poisonFrom_ < view_.size())
            ASAN_UNPOISON_MEMORY_REGION(buffer_.data() + poisonFrom_, std::size_t(view_.size() - poisonFrom_));
    }
    GuardedReply(const GuardedReply&) = delete;
    GuardedReply& operator=(const GuardedReply&) = delete;
    const QByteArray& bytes() const { return view_; }

private:
    std::vector<char> buffer_;
    qsizetype poisonFrom_;
    QByteArray view_;
};

// The bytes of a reply frame a decoder may read: code, length byte and payload, i.e.
// up to the length byte's count less the two checksum bytes, and never past the bytes
// present less two. The code and length byte themselves are always readable.
inline qsizetype replyDataEnd(const QByteArray& reply)
{
    if (reply.size() < 2)
        return reply.size();
    const qsizetype payloadEnd = std::min<qsizetype>(static_cast<std::uint8_t>(reply[1]), reply.size() - 2);
    return std::max<qsizetype>(2, payloadEnd);
}

// Every reply decoder the window's dispatch runs, each on a guarded copy of `reply`.
void decodeEveryWay(const QByteArray& reply);
