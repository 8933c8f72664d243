// The typed pointer list that documents keep their elements in: a doubly
// linked list of object pointers addressed by positions. A position stays
// valid until its own entry is removed. The list does not own what it
// points to. Its entries are made in blocks (a pattern's lists hold
// hundreds of thousands of them): a removed entry's room is taken by the
// next one added, and emptying the list frees the blocks at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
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

  POSITION GetHeadPosition() const { return ToPos(head_); }
  POSITION GetTailPosition() const { return ToPos(tail_); }
  T& GetHead() { return head_->data; }
  T& GetTail() { return tail_->data; }
  // Returns the entry at pos and moves pos to the next (previous) one, null
  // past the end.
  T& GetNext(POSITION& pos) const {
    Node* node = ToNode(pos);
    pos = ToPos(node->next);
    return node->data;
  }
  T& GetPrev(POSITION& pos) const {
    Node* node = ToNode(pos);
    pos = ToPos(node->prev);
    return node->data;
  }
  T& GetAt(POSITION pos) const { return ToNode(pos)->data; }
  void SetAt(POSITION pos, T value) { ToNode(pos)->data = value; }

  POSITION AddHead(T value) { return InsertBefore(GetHeadPosition(), value); }
  POSITION AddTail(T value) { return InsertAfter(GetTailPosition(), value); }
  // A null position inserts before the head (InsertBefore) or after the
  // tail (InsertAfter).
  POSITION InsertBefore(POSITION pos, T value) {
    Node* next = ToNode(pos);
    Node* prev = next != nullptr ? next->prev : nullptr;
    if (next == nullptr) next = head_;  // null: insert at the head
    return Link(NewNode(value, prev, next));
  }
  POSITION InsertAfter(POSITION pos, T value) {
    Node* prev = ToNode(pos);
    Node* next = prev != nullptr ? prev->next : nullptr;
    if (prev == nullptr) prev = tail_;  // null: insert at the tail
    return Link(NewNode(value, prev, next));
  }
  T RemoveHead() {
    T value = head_->data;
    RemoveAt(GetHeadPosition());
    return value;
  }
  T RemoveTail() {
    T value = tail_->data;
    RemoveAt(GetTailPosition());
    return value;
  }
  void RemoveAt(POSITION pos) {
    Node* node = ToNode(pos);
    (node->prev != nullptr ? node->prev->next : head_) = node->next;
    (node->next != nullptr ? node->next->prev : tail_) = node->prev;
    node->next = free_;
    free_ = node;
    --count_;
  }
  void RemoveAll() {
    blocks_.clear();
    free_ = nullptr;
    blockUsed_ = blockSize_ = 0;
    head_ = tail_ = nullptr;
    count_ = 0;
  }
  // Position of the first entry equal to value at or after startAfter (null:
  // from the head), or null.
  POSITION Find(T value, POSITION startAfter = nullptr) const {
    Node* node = startAfter != nullptr ? ToNode(startAfter)->next : head_;
    for (; node != nullptr; node = node->next)
      if (node->data == value) return ToPos(node);
    return nullptr;
  }
  // Position of the index-th entry (from 0), or null.
  POSITION FindIndex(ptrdiff_t index) const {
    if (index < 0 || index >= count_) return nullptr;
    Node* node = head_;
    while (index-- > 0) node = node->next;
    return ToPos(node);
  }

  // Range-for over the entries, head to tail.
  class Iterator;
  Iterator begin() const { return Iterator(head_); }
  Iterator end() const { return Iterator(nullptr); }

 private:
  struct Node : sq5::ListPosition {
    Node(T d, Node* p, Node* n) : data(d), prev(p), next(n) {}
    T data;
    Node* prev;
    Node* next;
  };
  static_assert(std::is_trivially_destructible_v<T>);
  static constexpr size_t kLargestBlock = 4096;  // entries
  // Room for an entry: a removed one's, else the next of the current block.
  Node* NewNode(T value, Node* prev, Node* next) {
    void* room;
    if (free_ != nullptr) {
      room = free_;
      free_ = free_->next;
    } else {
      if (blockUsed_ == blockSize_) {
        const size_t size = std::min(kLargestBlock, std::max<size_t>(8, 2 * blockSize_));
        blocks_.push_back(std::make_unique_for_overwrite<Room[]>(size));
        blockSize_ = size;
        blockUsed_ = 0;
      }
      room = &blocks_.back()[blockUsed_++];
    }
    return ::new (room) Node(value, prev, next);
  }
  static Node* ToNode(POSITION pos) { return static_cast<Node*>(pos); }
  static POSITION ToPos(Node* node) { return node; }
  POSITION Link(Node* node) {
    (node->prev != nullptr ? node->prev->next : head_) = node;
    (node->next != nullptr ? node->next->prev : tail_) = node;
    ++count_;
    return ToPos(node);
  }

  struct Room {
    alignas(Node) unsigned char bytes[sizeof(Node)];
  };
  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  ptrdiff_t count_ = 0;
  std::vector<std::unique_ptr<Room[]>> blocks_;
  size_t blockSize_ = 0, blockUsed_ = 0;  // of the last block
  Node* free_ = nullptr;  // removed entries, linked through next

 public:
  class Iterator {
   public:
    explicit Iterator(Node* node) : node_(node) {}
    T& operator*() const { return node_->data; }
    Iterator& operator++() {
      node_ = node_->next;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return node_ != other.node_; }
    bool operator==(const Iterator& other) const { return node_ == other.node_; }

   private:
    Node* node_;
  };
};
