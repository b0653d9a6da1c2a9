// A doubly linked list that owns its nodes. The nodes are records made
// with make_owned (or new_record), linked through their own `prev` and
// `next` members, so that walking the list costs no more than following
// plain pointers. A head node that holds nothing comes before the first
// node, so that every node has a predecessor; the tail is the last node,
// or the head itself while the list is empty.
#pragma once

#include <memory>

namespace kox {

template <class Node>
class OwningList {
 public:
  OwningList() = default;
  OwningList(const OwningList&) = delete;
  OwningList& operator=(const OwningList&) = delete;
  ~OwningList() {
    // From the tail back: no recursion, however long the list.
    while (tail_ != &head_) {
      Node* prev = tail_->prev;
      delete tail_;
      tail_ = prev;
    }
  }

  const Node* head() const { return &head_; }
  Node* first() const { return head_.next; }  // null while empty
  Node* tail() const { return tail_; }
  bool empty() const { return tail_ == &head_; }

  void append(std::unique_ptr<Node> node) {
    node->prev = tail_;
    node->next = nullptr;
    tail_->next = node.get();
    tail_ = node.release();
  }
  // `before` always has a predecessor, at worst the head, so the tail
  // stays as it is.
  void insert_before(Node& before, std::unique_ptr<Node> node) {
    node->prev = before.prev;
    node->next = &before;
    before.prev->next = node.get();
    before.prev = node.release();
  }
  // Unlinks `node` and releases it.
  void remove(Node& node) {
    node.prev->next = node.next;
    if (node.next != nullptr) {
      node.next->prev = node.prev;
    } else {
      tail_ = node.prev;
    }
    delete &node;
  }

 private:
  Node head_{};
  Node* tail_ = &head_;
};

}  // namespace kox
