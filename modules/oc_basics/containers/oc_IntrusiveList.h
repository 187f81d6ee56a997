#pragma once

#include "oc_basics/diagnostic/oc_OrvaException.h"

#include <cstddef>
#include <iterator>

namespace oc
{

struct ListDefaultTag
{
};

template <typename T, typename Tag> class List;

// The links of one list. An element derives from one node per tag, so it can sit in several lists at once.
// Copying an element never copies its links.
template <typename Tag = ListDefaultTag> class ListNode
{
public:
    ListNode() noexcept = default;
    ListNode(const ListNode&) noexcept {}
    ListNode& operator=(const ListNode&) noexcept { return *this; }

    bool isLinked() const noexcept { return next != nullptr; }

private:
    template <typename, typename> friend class List;

    ListNode* prev = nullptr;
    ListNode* next = nullptr;
};

// Intrusive doubly linked list with a sentinel node and an element count. It never owns its elements.
template <typename T, typename Tag = ListDefaultTag> class List
{
public:
    using Node = ListNode<Tag>;

    List() noexcept { sentinel.prev = sentinel.next = &sentinel; }
    ~List() { clear(); }

    List(const List&) = delete;
    List& operator=(const List&) = delete;

    size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }

    T* front() const { return element(first()); }
    T* back() const { return element(last()); }

    T* pop_front()
    {
        T* e = front();
        remove(e);
        return e;
    }

    T* pop_back()
    {
        T* e = back();
        remove(e);
        return e;
    }

    void push_front(T* e) noexcept { linkAfter(&sentinel, node(e)); }
    void push_back(T* e) noexcept { linkAfter(sentinel.prev, node(e)); }

    // O(1); the element must be in this list.
    void remove(T* e) noexcept
    {
        Node* n = node(e);
        n->prev->next = n->next;
        n->next->prev = n->prev;
        n->prev = n->next = nullptr;
        --count;
    }

    // Unlinks every element; the elements themselves are left alone.
    void clear() noexcept
    {
        while (count > 0)
            remove(element(sentinel.next));
    }

    class iterator
    {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = T*;
        using reference = T&;

        explicit iterator(Node* n = nullptr) noexcept : current(n) {}
        T& operator*() const noexcept { return *element(current); }
        T* operator->() const noexcept { return element(current); }
        iterator& operator++() noexcept
        {
            current = current->next;
            return *this;
        }
        iterator operator++(int) noexcept
        {
            iterator before = *this;
            current = current->next;
            return before;
        }
        iterator& operator--() noexcept
        {
            current = current->prev;
            return *this;
        }
        bool operator==(const iterator& other) const noexcept { return current == other.current; }
        bool operator!=(const iterator& other) const noexcept { return current != other.current; }

    private:
        friend class List;
        Node* current;
    };

    // Links e before position; end() links it at the back.
    void insert(iterator position, T* e) noexcept { linkAfter(position.current->prev, node(e)); }

    // The position of an element of this list.
    static iterator iteratorTo(T* e) noexcept { return iterator(node(e)); }

    iterator begin() const noexcept { return iterator(sentinel.next); }
    iterator end() const noexcept { return iterator(const_cast<Node*>(&sentinel)); }

private:
    static Node* node(T* e) noexcept { return static_cast<Node*>(e); }
    static T* element(Node* n) noexcept { return static_cast<T*>(n); }

    Node* first() const
    {
        throwIfEmpty();
        return sentinel.next;
    }

    Node* last() const
    {
        throwIfEmpty();
        return sentinel.prev;
    }

    void throwIfEmpty() const
    {
        if (count == 0)
            OC_THROW("No more data");
    }

    void linkAfter(Node* position, Node* n) noexcept
    {
        n->prev = position;
        n->next = position->next;
        position->next->prev = n;
        position->next = n;
        ++count;
    }

    Node sentinel;
    size_t count = 0;
};

} // namespace oc
