#pragma once
// List: a doubly linked list with a built-in cursor, as the widget lists use
// it. New values go to the front. Callers walk with goToFirst / goToNext (or
// goToLast / goToPrev) while `current` is not null.
//
// Deferred deletion: removeCurrent takes the cursor's node out of the chain
// but keeps it allocated in `removedNode`, with its own links intact, so a walk
// standing on it can still step to its neighbours. The node is deleted by the
// next removeCurrent or by clear. removeCurrent is called at most once before
// the cursor moves on.
//
// The list owns its nodes, never what the values point to.

template <typename T>
struct ListNode {
    ListNode* prev;
    ListNode* next;
    T value;
};

template <typename T>
struct List {
    typedef ListNode<T> Node;

    Node* first = nullptr;
    Node* last = nullptr;
    Node* current = nullptr;
    Node* removedNode = nullptr;
    unsigned count = 0;

    List() = default;
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    ~List() { clear(); }

    Node* addFirst(const T& value) {
        Node* node = new Node{nullptr, first, value};
        linkFirst(node);
        count++;
        return node;
    }

    void moveCurrentToFront() {
        if (current == nullptr) return;
        unlink(current);
        current->prev = nullptr;
        current->next = first;
        linkFirst(current);
    }

    void removeCurrent() {
        if (current == nullptr) return;
        unlink(current);
        delete removedNode;
        count--;
        removedNode = current;
    }

    void clear() {
        delete removedNode;
        removedNode = nullptr;
        Node* node = first;
        while (node != nullptr) {
            Node* next = node->next;
            delete node;
            node = next;
        }
        first = last = current = nullptr;
        count = 0;
    }

    void goToFirst() { current = first; }
    void goToLast() { current = last; }
    void goToNext() { current = current->next; }
    void goToPrev() { current = current->prev; }

    T& getCurrent() { return current->value; }

private:
    // Links a node whose prev is null and whose next is `first` at the front.
    void linkFirst(Node* node) {
        if (first != nullptr)
            first->prev = node;
        else
            last = node;
        first = node;
    }

    // Takes the node out of the chain; its own links stay as they were.
    void unlink(Node* node) {
        if (node->prev != nullptr)
            node->prev->next = node->next;
        else
            first = node->next;
        if (node->next != nullptr)
            node->next->prev = node->prev;
        else
            last = node->prev;
    }
};
