// Command-line mode "vesk bench [DEPTH]": fixed-depth searches over a fixed
// set of positions; the total node count is the search's signature.
#pragma once

int bench_command(int argc, char** argv);
