// Byte streams the machine-data codecs write into and read from: records
// are written into a buffer sized ahead and read from a bounded span, so a
// truncated input can never be read past its end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class RecordSink {
 public:
  void Put(uint8_t a, uint8_t b) {
    char* at = Room(2);
    at[0] = static_cast<char>(a);
    at[1] = static_cast<char>(b);
  }
  void PutByte(uint8_t a) { *Room(1) = static_cast<char>(a); }
  void PutText(const std::string& text) { Write(text.data(), text.size()); }
  void Append(const std::string& bytes) { Write(bytes.data(), bytes.size()); }
  void Append(const RecordSink& other) { Write(other.bytes_.get(), other.size_); }
  // The bytes written copied to `to` (room for size() bytes).
  void CopyTo(char* to) const {
    if (size_ > 0) std::memcpy(to, bytes_.get(), size_);
  }
  void Clear() { size_ = 0; }
  // Forgets the bytes from `size` on.
  void Truncate(size_t size) { size_ = std::min(size_, size); }
  // A copy of the bytes written so far.
  std::string bytes() const { return std::string(view()); }
  // The bytes written, valid until the next change of the sink.
  std::string_view view() const { return std::string_view(bytes_.get(), size_); }
  // The bytes written, handed over; the sink is empty after.
  std::string Take() {
    std::string bytes(view());
    size_ = 0;
    return bytes;
  }
  size_t size() const { return size_; }
  void Reserve(size_t n) {
    if (capacity_ < n) Reallocate(n);
  }
  // Room for n more bytes, counted as written: the caller fills them all.
  // The records are written into a buffer sized ahead (grown by doubling),
  // not appended byte by byte to a string; the room is not cleared first
  // (a large pattern's data are megabytes, each byte written once).
  // The check is all a record costs where the room is there (inlined at
  // every record); growing is out of line.
  char* Room(size_t n) {
    if (__builtin_expect(capacity_ - size_ < n, 0)) Grow(n);
    char* at = bytes_.get() + size_;
    size_ += n;
    return at;
  }

 private:
  __attribute__((noinline)) void Grow(size_t n) { Reallocate(std::max(2 * capacity_, size_ + n + 256)); }
  // A buffer of `capacity` bytes (left uninitialized) holding the bytes written.
  void Reallocate(size_t capacity) {
    std::unique_ptr<char[]> bytes(new char[capacity]);
    if (size_ > 0) std::memcpy(bytes.get(), bytes_.get(), size_);
    bytes_ = std::move(bytes);
    capacity_ = capacity;
  }
  void Write(const char* data, size_t n) {
    if (n > 0) std::memcpy(Room(n), data, n);
  }

  std::unique_ptr<char[]> bytes_;  // bytes_[0, size_) written; up to capacity_ is room
  size_t capacity_ = 0;
  size_t size_ = 0;
};

class RecordSource {
 public:
  RecordSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  explicit RecordSource(const std::string& bytes)
      : RecordSource(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) {}
  // The bytes must outlive the source.
  explicit RecordSource(std::string&&) = delete;
  // The next 2-byte record; false at the end (a lone last byte included).
  bool Next(uint8_t* a, uint8_t* b) {
    if (size_ - pos_ < 2) return false;
    *a = data_[pos_];
    *b = data_[pos_ + 1];
    pos_ += 2;
    return true;
  }
  bool NextByte(uint8_t* a) {
    if (pos_ >= size_) return false;
    *a = data_[pos_++];
    return true;
  }
  // The first byte of the next record without reading it; -1 at the end.
  int PeekFirst() const { return size_ - pos_ >= 2 ? data_[pos_] : -1; }
  size_t position() const { return pos_; }
  void Seek(size_t pos) { pos_ = pos <= size_ ? pos : size_; }
  size_t size() const { return size_; }
  const uint8_t* data() const { return data_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};
