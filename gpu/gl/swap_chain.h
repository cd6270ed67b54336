#pragma once
// The swap chain of the OpenGL device and the formats its back buffer may have.

#include "gpu/swap_chain.h"

// The formats a back buffer, and so a display mode, can have.
bool backBufferFormat(UINT format);

// Made by IDXGIFactory::CreateSwapChain.
HRESULT createSwapChain(IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** swapChain);
