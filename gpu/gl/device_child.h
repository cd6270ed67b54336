#pragma once
// What every object of the OpenGL device shares with the others.

#include "gpu/resource.h"

class GLDevice;

// Whether a map of the type may be made of a staging resource with these
// CPU access flags.
inline bool stagingMapAllowed(UINT mapType, UINT cpuAccessFlags) {
    const bool reads = mapType == D3D10_MAP_READ || mapType == D3D10_MAP_READ_WRITE;
    const bool writes = mapType == D3D10_MAP_WRITE || mapType == D3D10_MAP_READ_WRITE;
    return (reads || writes) && (!reads || (cpuAccessFlags & D3D10_CPU_ACCESS_READ)) &&
           (!writes || (cpuAccessFlags & D3D10_CPU_ACCESS_WRITE));
}

// What every object of the OpenGL device shares: the reference to the
// device, taken at construction and dropped after the device has been told
// of the object's end.
class GLDeviceChild {
public:
    explicit GLDeviceChild(GLDevice* device);
    virtual ~GLDeviceChild();
    GLDeviceChild(const GLDeviceChild&) = delete;
    GLDeviceChild& operator=(const GLDeviceChild&) = delete;

    GLDevice* device() const { return owner; }
    void getDevice(ID3D10Device** out) const;

private:
    GLDevice* owner;
};
