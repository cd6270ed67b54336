#pragma once
// The key dialog: ten buttons that each wait for a key and bind it, arranged
// with the four movement keys as a cross on the right. Modal, deleted on
// close (Escape or its close button), centred in the client area of the
// moment. The benchmark key has no button; only the settings store changes it.

class BaseApp;
class Dialog;

// A new dialog editing app's key bindings; the caller puts it in the widget list.
Dialog* createKeyDialog(BaseApp& app);
