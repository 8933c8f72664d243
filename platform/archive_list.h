// The typed pointer list that documents keep their elements in: a doubly
// linked list of object pointers addressed by positions. A position stays
// valid until its own entry is removed. The list does not own what it
// points to. Its entries are made in blocks (a pattern's lists hold
// hundreds of thousands of them): a removed entry's room is taken by the
// next one added, and emptying the list frees the blocks at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace sq5 {
struct ListPosition {};
}  // namespace sq5
using POSITION = sq5::ListPosition*;

template <class T>
class CTypedPtrList {
 public:
  CTypedPtrList() = default;
  CTypedPtrList(const CTypedPtrList&) = delete;
  CTypedPtrList& operator=(const CTypedPtrList&) = delete;
  ~CTypedPtrList() { RemoveAll(); }

  ptrdiff_t GetCount() const { return count_; }
  ptrdiff_t GetSize() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }

  POSITION GetHeadPosition() const { return ToPos(At(head_)); }
  POSITION GetTailPosition() const { return ToPos(At(tail_)); }
  T& GetHead() { return At(head_)->data; }
  T& GetTail() { return At(tail_)->data; }
  // Returns the entry at pos and moves pos to the next (previous) one, null
  // past the end.
  T& GetNext(POSITION& pos) const {
    Node* node = ToNode(pos);
    pos = ToPos(At(node->next));
    return node->data;
  }
  T& GetPrev(POSITION& pos) const {
    Node* node = ToNode(pos);
    pos = ToPos(At(node->prev));
    return node->data;
  }
  T& GetAt(POSITION pos) const { return ToNode(pos)->data; }
  void SetAt(POSITION pos, T value) { ToNode(pos)->data = value; }

  POSITION AddHead(T value) { return Link(value, 0, head_); }
  POSITION AddTail(T value) { return Link(value, tail_, 0); }
  // A null position inserts before the head (InsertBefore) or after the
  // tail (InsertAfter).
  POSITION InsertBefore(POSITION pos, T value) {
    if (pos == nullptr) return AddHead(value);
    Node* next = ToNode(pos);
    return Link(value, next->prev, NumberOf(next));
  }
  POSITION InsertAfter(POSITION pos, T value) {
    if (pos == nullptr) return AddTail(value);
    Node* prev = ToNode(pos);
    return Link(value, NumberOf(prev), prev->next);
  }
  T RemoveHead() {
    T value = At(head_)->data;
    RemoveAt(GetHeadPosition());
    return value;
  }
  T RemoveTail() {
    T value = At(tail_)->data;
    RemoveAt(GetTailPosition());
    return value;
  }
  void RemoveAt(POSITION pos) {
    Node* node = ToNode(pos);
    const uint32_t number = NumberOf(node);
    (node->prev != 0 ? At(node->prev)->next : head_) = node->next;
    (node->next != 0 ? At(node->next)->prev : tail_) = node->prev;
    node->next = free_;
    free_ = number;
    --count_;
  }
  void RemoveAll() {
    blocks_.clear();
    free_ = used_ = made_ = 0;
    head_ = tail_ = 0;
    count_ = 0;
  }
  // Position of the first entry equal to value at or after startAfter (null:
  // from the head), or null.
  POSITION Find(T value, POSITION startAfter = nullptr) const {
    Node* node = At(startAfter != nullptr ? ToNode(startAfter)->next : head_);
    for (; node != nullptr; node = At(node->next))
      if (node->data == value) return ToPos(node);
    return nullptr;
  }
  // Position of the index-th entry (from 0), or null.
  POSITION FindIndex(ptrdiff_t index) const {
    if (index < 0 || index >= count_) return nullptr;
    Node* node = At(head_);
    while (index-- > 0) node = At(node->next);
    return ToPos(node);
  }

  // Range-for over the entries, head to tail.
  class Iterator;
  Iterator begin() const { return Iterator(this, At(head_)); }
  Iterator end() const { return Iterator(this, nullptr); }

 private:
  // An entry refers to its neighbours by their numbers (1 + the order in
  // which their rooms were made; 0: none): 16 bytes an entry, where two
  // pointers made it 24 (a plot's stroke is an entry in two lists).
  struct Node : sq5::ListPosition {
    T data;
    uint32_t prev;
    uint32_t next;
  };
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  static_assert(sizeof(T) > 8 || sizeof(Node) <= 16);
  // The blocks hold 8, 16, ..., 2,048 entries, then 4,096 each.
  static constexpr uint32_t kFirstBlock = 8;
  static constexpr uint32_t kLargestBlock = 4096;
  static constexpr uint32_t kGrowingBlocks = 9;                               // 8 .. 2,048
  static constexpr uint32_t kInGrowingBlocks = kLargestBlock - kFirstBlock;  // their entries

  // The entry numbered `number`, null for 0.
  Node* At(uint32_t number) const {
    if (number == 0) return nullptr;
    const uint32_t i = number - 1;
    if (i >= kInGrowingBlocks) {
      const uint32_t beyond = i - kInGrowingBlocks;
      return &blocks_[kGrowingBlocks + beyond / kLargestBlock][beyond % kLargestBlock].node;
    }
    // Block b (< kGrowingBlocks) holds entries 8 (2^b - 1) to 8 (2^(b+1) - 1) - 1.
    const uint32_t b = 31 - uint32_t(__builtin_clz(i / kFirstBlock + 1));
    return &blocks_[b][i - kFirstBlock * ((1u << b) - 1)].node;
  }
  // An entry's own number, from its neighbours (or the list's ends).
  uint32_t NumberOf(const Node* node) const {
    if (node->next != 0) return At(node->next)->prev;
    return tail_;
  }
  // Room for an entry: a removed one's, else the next in the blocks.
  uint32_t NewNumber() {
    if (free_ != 0) {
      const uint32_t number = free_;
      free_ = At(number)->next;
      return number;
    }
    if (used_ == UINT32_MAX) throw std::length_error("CTypedPtrList: too many entries");
    if (used_ == made_) {
      const size_t b = blocks_.size();
      const uint32_t size = b < kGrowingBlocks ? kFirstBlock << b : kLargestBlock;
      blocks_.push_back(std::make_unique<Room[]>(size));
      made_ += size;
    }
    return ++used_;
  }
  static Node* ToNode(POSITION pos) { return static_cast<Node*>(pos); }
  static POSITION ToPos(Node* node) { return node; }
  // A new entry between the entries numbered prev and next (neighbours, or
  // 0 for the list's ends).
  POSITION Link(T value, uint32_t prev, uint32_t next) {
    const uint32_t number = NewNumber();
    Node* node = At(number);
    node->data = value;
    node->prev = prev;
    node->next = next;
    (prev != 0 ? At(prev)->next : head_) = number;
    (next != 0 ? At(next)->prev : tail_) = number;
    ++count_;
    return ToPos(node);
  }

  union Room {
    Room() {}
    Node node;
  };
  std::vector<std::unique_ptr<Room[]>> blocks_;
  ptrdiff_t count_ = 0;
  uint32_t head_ = 0, tail_ = 0;  // entry numbers
  uint32_t used_ = 0;             // entry numbers given out
  uint32_t made_ = 0;             // entries the blocks have room for
  uint32_t free_ = 0;             // removed entries, linked through next

 public:
  class Iterator {
   public:
    Iterator(const CTypedPtrList* list, Node* node) : list_(list), node_(node) {}
    T& operator*() const { return node_->data; }
    Iterator& operator++() {
      node_ = list_->At(node_->next);
      return *this;
    }
    bool operator!=(const Iterator& other) const { return node_ != other.node_; }
    bool operator==(const Iterator& other) const { return node_ == other.node_; }

   private:
    const CTypedPtrList* list_;
    Node* node_;
  };
};
