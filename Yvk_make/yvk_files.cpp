/*
 * Wraps a C stream so that callers get outcome codes instead of stream state, and converts between
 * int16 values and little-endian bytes. Reads tell a short file from a stream error. A failed
 * write is remembered until Finish, which has to be called to learn whether the data was written
 * in full. Opening closes the previous file first, and reading, skipping and writing need an open
 * one.
 */
#include "yvk_files.h"

#include <filesystem>
#include <system_error>

namespace sq5 {

bool YvkFile::OpenForReading(const std::string& name)
{
    Close();
    file_ = std::fopen(name.c_str(), "rb");
    if (file_ != nullptr)
        name_ = name;
    return file_ != nullptr;
}

bool YvkFile::OpenForWriting(const std::string& name)
{
    Close();
    writeFailed_ = false;
    file_ = std::fopen(name.c_str(), "wb");
    if (file_ != nullptr)
        name_ = name;
    return file_ != nullptr;
}

ReadOutcome YvkFile::ReadBlock(void* target, std::size_t byteCount)
{
    if (byteCount == 0)
        return ReadOutcome::Complete;
    const std::size_t got = std::fread(target, 1, byteCount, file_);
    if (got == byteCount)
        return ReadOutcome::Complete;
    return std::ferror(file_) ? ReadOutcome::StreamError : ReadOutcome::Short;
}

ReadOutcome YvkFile::Skip(std::int64_t byteCount)
{
    if (byteCount < 0)
        return ReadOutcome::Short;
    std::uint8_t scratch[4096];
    // Reading through the bytes notices the end of the file, where fseek could move past it and
    // still report success. A skip of 10000 bytes takes steps of 4096, 4096 and 1808.
    while (byteCount > 0) {
        const std::size_t step = byteCount > static_cast<std::int64_t>(sizeof scratch)
                                     ? sizeof scratch
                                     : static_cast<std::size_t>(byteCount);
        const ReadOutcome outcome = ReadBlock(scratch, step);
        if (outcome != ReadOutcome::Complete)
            return outcome;
        byteCount -= static_cast<std::int64_t>(step);
    }
    return ReadOutcome::Complete;
}

std::int64_t YvkFile::BytesLeft()
{
    std::error_code error;
    if (name_.empty() || !std::filesystem::is_regular_file(name_, error))
        return -1;
    const std::uintmax_t size = std::filesystem::file_size(name_, error);
    if (error)
        return -1;
    const long position = std::ftell(file_);
    if (position < 0)
        return -1;
    const std::int64_t left = static_cast<std::int64_t>(size) - position;
    // A file that has shrunk below the read position has 0 bytes left, which is distinct from the
    // -1 for unknown.
    return left < 0 ? 0 : left;
}

bool YvkFile::Write(const void* data, std::size_t byteCount)
{
    // The failure stays set, so a later write that succeeds still returns false.
    if (byteCount != 0 && std::fwrite(data, 1, byteCount, file_) != byteCount)
        writeFailed_ = true;
    return !writeFailed_;
}

bool YvkFile::Finish()
{
    if (file_ == nullptr)
        return false;
    // Buffered data may leave the program only here, so errors of fflush and fclose count as
    // failed writes. The stream is gone even when fclose fails, so file_ is cleared to keep the
    // destructor from closing it again.
    if (std::fflush(file_) != 0)
        writeFailed_ = true;
    if (std::fclose(file_) != 0)
        writeFailed_ = true;
    file_ = nullptr;
    name_.clear();
    return !writeFailed_;
}

void YvkFile::Close()
{
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = nullptr;
    name_.clear();
}

void AppendInt16(std::vector<std::uint8_t>& out, std::int16_t value)
{
    // The shift works on the unsigned bit pattern: -2 becomes 0xFFFE and is stored as FE FF.
    const auto bits = static_cast<std::uint16_t>(value);
    out.push_back(static_cast<std::uint8_t>(bits & 0xFF));
    out.push_back(static_cast<std::uint8_t>(bits >> 8));
}

std::int16_t Int16At(const std::uint8_t* bytes)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)));
}

ReadOutcome ReadInt16Run(YvkFile& file, std::int16_t* target, std::size_t count,
                         std::size_t blockValues)
{
    std::vector<std::uint8_t> block;
    std::size_t done = 0;
    while (done < count) {
        // blockValues has to be above 0, or step would be 0 and done would never advance.
        const std::size_t step = count - done < blockValues ? count - done : blockValues;
        block.resize(step * 2);
        const ReadOutcome outcome = file.ReadBlock(block.data(), block.size());
        if (outcome != ReadOutcome::Complete)
            return outcome;
        for (std::size_t i = 0; i < step; ++i)
            target[done + i] = Int16At(&block[i * 2]);
        done += step;
    }
    return ReadOutcome::Complete;
}

} // namespace sq5
