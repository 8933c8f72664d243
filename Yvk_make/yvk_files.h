// File helpers shared by the readers and writers of Yvk_make. Every file is
// named relative to the current folder; all values on disk are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace sq5 {

// Outcome of reading a block of bytes.
enum class ReadOutcome { Complete, Short, StreamError };

// An open file; closed when the object goes.
class YvkFile {
public:
    YvkFile() = default;
    ~YvkFile() { Close(); }
    YvkFile(const YvkFile&) = delete;
    YvkFile& operator=(const YvkFile&) = delete;

    bool OpenForReading(const std::string& name);
    // Opening for writing truncates an existing file.
    bool OpenForWriting(const std::string& name);
    bool IsOpen() const { return file_ != nullptr; }

    ReadOutcome ReadBlock(void* target, std::size_t byteCount);
    // Skips forward by reading; a skip past the end is Short.
    ReadOutcome Skip(std::int64_t byteCount);
    // Bytes left between the read position and the end of a regular file, or
    // -1 when that cannot be told.
    std::int64_t BytesLeft();

    bool Write(const void* data, std::size_t byteCount);
    // Flushes and closes; false when any write failed.
    bool Finish();
    void Close();

private:
    std::FILE* file_ = nullptr;
    std::string name_;  // as opened, for BytesLeft
    bool writeFailed_ = false;
};

// Little-endian int16 buffers.
void AppendInt16(std::vector<std::uint8_t>& out, std::int16_t value);
std::int16_t Int16At(const std::uint8_t* bytes);

// Reads count int16 values in blocks of at most blockValues values.
ReadOutcome ReadInt16Run(YvkFile& file, std::int16_t* target, std::size_t count,
                         std::size_t blockValues);

} // namespace sq5
