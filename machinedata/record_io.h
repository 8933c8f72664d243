// Byte streams the machine-data codecs write into and read from: records
// are appended to a growing buffer and read from a bounded span, so a
// truncated input can never be read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class RecordSink {
 public:
  void Put(uint8_t a, uint8_t b) {
    bytes_.push_back(static_cast<char>(a));
    bytes_.push_back(static_cast<char>(b));
  }
  void PutByte(uint8_t a) { bytes_.push_back(static_cast<char>(a)); }
  void PutText(const std::string& text) { bytes_ += text; }
  void Append(const std::string& bytes) { bytes_ += bytes; }
  std::string& bytes() { return bytes_; }
  size_t size() const { return bytes_.size(); }
  void Reserve(size_t n) { bytes_.reserve(n); }

 private:
  std::string bytes_;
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
