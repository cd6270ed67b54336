#pragma once
// varenna-bench metrics [PICTURE] [--rounds N]: the device time of one
// measurement of the demo's live metrics (its passes, drained, and the read
// back of the one texel) beside the compression pass with each encoder, on
// one picture (the demo's Image.jpg unless named), in interleaved rounds.

int runMetricsBench(int argc, char** argv);
