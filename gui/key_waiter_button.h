#pragma once
// KeyWaiterButton: rebinds a key. Clicked (or Enter/Space on it), it shows
// "<Press key>" and the next key press becomes the binding (releases are
// swallowed while it waits, so the release of a key pressed before the wait
// binds nothing): Escape cancels, Delete clears a set binding to 0, any other
// key (and Delete on a binding already 0) is bound, unless the guard refuses
// it. The button shows the action's name over the bound key's name; the
// colour shows the binding's state.

#include "gui/push_button.h"

#include <cstddef>

class KeyWaiterButton;

// The name a key button shows for a binding: the key's name
// (host/key_names.h), "none" for 0 (unbound), else "#<code>" written into
// `buffer`.
const char* boundKeyName(int key, char* buffer, size_t size);

// Asked by a waiting key button before it changes its binding, so that the
// owner of all the bindings can keep them consistent (one action per key,
// an action that must keep a key).
class KeyBindingGuard {
public:
    virtual ~KeyBindingGuard() {}
    // True lets `button` bind `key` (0: Delete clears the binding). False
    // refuses: the wait ends with the binding as it was, and the guard tells
    // the user why.
    virtual bool acceptBinding(KeyWaiterButton* button, int key) = 0;
};

class KeyWaiterButton : public PushButton {
public:
    // Dark grey when the binding is 0 (unbound).
    KeyWaiterButton(float x, float y, float width, float height, const char* caption, int* targetKey);

    bool onMouseButton(int px, int py, MouseButton button, bool pressed) override;
    bool onKey(unsigned int key, bool pressed) override;
    bool waitingForKey() override { return waiting; }
    // Waiting: the prompt. Otherwise the caption in the upper 55% of the
    // button and the bound key's name (host/key_names.h; "none" when
    // unbound, the code's number for a key without a name) in the rest.
    void draw(Renderer* renderer, FontID font, SamplerStateID sampler, BlendStateID blend, DepthStateID depth) override;

    int* targetKey;  // the application's binding; 0 = unbound
    bool waiting;
    KeyBindingGuard* guard;  // null: every key is accepted
};
