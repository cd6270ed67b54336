#pragma once
// ProbeWidget: a widget that logs every event and draw it receives under its
// name, answers with `answer`, can mark itself dead when it handles an
// event, and counts its own deletion.

#include "gui/widget.h"

#include <string>
#include <vector>

class ProbeWidget : public Widget {
public:
    ProbeWidget(std::string probeName, std::vector<std::string>* eventLog, float left = 0, float top = 0, float w = 10,
                float h = 10)
        : Widget(left, top, w, h), name(std::move(probeName)), log(eventLog) {}
    ~ProbeWidget() override {
        if (deletions != nullptr) (*deletions)++;
    }

    bool onMouseMove(int, int) override { return note("move"); }
    bool onMouseButton(int, int, MouseButton, bool) override { return note("button"); }
    bool onMouseWheel(int, int, int) override { return note("wheel"); }
    bool onKey(unsigned int, bool) override { return note("key"); }
    bool onJoystickAxis(int, float) override { return note("axis"); }
    bool onJoystickButton(int, bool) override { return note("joybutton"); }
    void onFocus(bool focused) override { note(focused ? "focus" : "blur"); }
    void draw(Renderer*, FontID, SamplerStateID, BlendStateID, DepthStateID) override { note("draw"); }

    std::string name;
    std::vector<std::string>* log;
    bool answer = true;
    bool dieOnEvent = false;
    int* deletions = nullptr;

private:
    bool note(const char* what) {
        log->push_back(name + ":" + what);
        if (dieOnEvent) dead = true;
        return answer;
    }
};
