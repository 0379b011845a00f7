// Command-line mode "vesk eval [FEN]": the evaluation of one position (the
// start position when no FEN is given) broken down by term, opening and
// endgame, White minus Black, ending with the line
// "Evaluation: N (side to move)". The hidden form "vesk eval --speed [N]"
// times the evaluation over a fixed set of positions (N rounds, default 2000)
// and prints evaluations per second.
#pragma once

int eval_command(int argc, char** argv);
