#pragma once
// varenna-bench frames: the demo's whole frame (compression, copy, the
// picture's quad, the GUI pass with the options dialog shown, present) run
// for a fixed number of frames at 640 x 480 and 1280 x 1024 with each
// encoder; prints frames per second and the share of each pass.

int runFramesBench(int argc, char** argv);
