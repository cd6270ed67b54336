#pragma once
// The bases of every object a device creates. A device child keeps its
// device alive (it holds a reference) and tells the device when it dies, so
// that no binding or cache of the device outlives the object.

#include "gpu/d3d10_types.h"

class ID3D10Device;

class ID3D10DeviceChild : public IUnknown {
public:
    // Gives the creating device, with a reference the caller releases.
    virtual void GetDevice(ID3D10Device** device) = 0;
};

class ID3D10Resource : public ID3D10DeviceChild {
public:
    virtual void GetType(D3D10_RESOURCE_DIMENSION* dimension) = 0;
};
