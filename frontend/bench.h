// Command-line mode "vesk bench [DEPTH]": fixed-depth searches over a fixed
// set of positions; the total node count is the search's signature. Each
// search goes through the protocol's own "position" and "go" code, with the
// protocol output switched off and no input read.
#pragma once

constexpr int bench_depth_default = 9;
constexpr const char* bench_usage = "bench [DEPTH]  (DEPTH a whole number from 1 to 63, default 9)";

int bench_command(int argc, char** argv);
