#pragma once
// The key dialog: ten buttons that each wait for a key and bind it, arranged
// with the four movement keys as a cross on the right. Modal, deleted on
// close (Escape or its close button), centred in the client area of the
// moment. Each button shows its action and the bound key. The benchmark key
// has no button; only the settings store changes it.
//
// Bindings stay consistent: a key that another action (the benchmark's too)
// already has is refused, and so is clearing the options action's key
// (nothing would open the options again); a note in the dialog says which
// and why, and every binding stays as it was.

class BaseApp;
class Dialog;

// A new dialog editing app's key bindings; the caller puts it in the widget list.
Dialog* createKeyDialog(BaseApp& app);
