#pragma once
// Devices that wrap another device (for tests: gpu/testing/recording_device.h) say
// which device they wrap, so that the swap chain can find the OpenGL device
// underneath.

#include "gpu/device.h"

class GLDevice;

class DeviceWrapper {
public:
    virtual ID3D10Device1* wrappedDevice() = 0;

protected:
    ~DeviceWrapper() = default;
};

// The OpenGL device behind a device or a chain of wrappers; null for
// anything else.
GLDevice* glDeviceOf(IUnknown* device);
