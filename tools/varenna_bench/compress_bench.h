#pragma once
// varenna-bench compress FOLDER [--csv FILE] [--chart FILE] [--passes N] [--shader FILE] [--gpu-only]
//
// Every picture of FOLDER that the image library reads, fitted to
// 1024 x 1024 as the demo's pass sees it, compressed by the demo's two GPU
// encoders (the real pass on a headless device, timed over N passes, 50 by
// default, with the event query after the last) and, on the same CPU in the
// same run, by libsquish's range, cluster and iterative cluster fits and
// stb_dxt's normal and high-quality modes, each on one thread and on all.
// Prints one table of RGB PSNR (reference decoder against the source) and
// throughput in megapixels per second, then the mean PSNR per encoder.
// --csv writes the rows as image,encoder,psnr_db,mpix_per_s,threads;
// --chart draws PSNR against throughput as a PNG. --shader measures another
// file in place of the program's compress.shd (to compare a change with the
// original, alternate runs of both); --gpu-only leaves out the CPU encoders.
// A picture that cannot be read is skipped with a message; a folder without
// any readable picture is an error (exit status 1).

int runCompressBench(int argc, char** argv);
