// The program's application object (see platform/entry.h).

#include "demo/app.h"
#include "platform/entry.h"

BaseApp* createApp() { return new App; }
