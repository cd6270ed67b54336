#pragma once
// The joystick dialog: five buttons that each wait for an axis (binding it
// with its direction) and one that waits for a joystick button (the options
// toggle). Modal, deleted on close, centred in the client area of the moment.

class BaseApp;
class Dialog;

// A new dialog editing app's joystick bindings; the caller puts it in the
// widget list.
Dialog* createJoystickDialog(BaseApp& app);
