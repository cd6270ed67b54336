#pragma once
// Devices that wrap another device (for tests: gpu/testing/recording_device.h) say
// which device they wrap, so that the swap chain can find the device
// underneath.

#include "gpu/device.h"

class DeviceWrapper {
public:
    virtual ID3D10Device1* wrappedDevice() = 0;

protected:
    ~DeviceWrapper() = default;
};
