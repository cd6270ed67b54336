#pragma once
// The bases of every object a device creates. A device child keeps its
// device alive (it holds a reference) and tells the device when it dies, so
// that no binding or cache of the device outlives the object.

#include "gpu/d3d10_types.h"

class ID3D10Device;
class GLDevice;

class ID3D10DeviceChild : public IUnknown {
public:
    // Gives the creating device, with a reference the caller releases.
    virtual void GetDevice(ID3D10Device** device) = 0;
};

class ID3D10Resource : public ID3D10DeviceChild {
public:
    virtual void GetType(D3D10_RESOURCE_DIMENSION* dimension) = 0;
};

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
