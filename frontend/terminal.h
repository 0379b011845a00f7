// Commands for a person at a terminal, answered beside the protocol's own
// while no search runs: "d" (the game position as a diagram, its FEN, key,
// side to move and checkers), "eval" (its evaluation term by term),
// "bench [DEPTH]" (the benchmark) and "go perft DEPTH" (the move paths of
// the game position per root move). The last three print what the
// command-line modes print: they run the same code.
//
// The command loop asks terminal_command first about every line it reads
// while idle (the program installs it as the loop's terminal hook); the
// modes themselves run on the protocol's commands, so the protocol cannot
// call them directly.
#pragma once

// True when the line is one of these commands and has been answered; a
// malformed one ("bench x", "go perft", "go perft 0") is taken and ignored,
// so that it never starts a search. False for every other line.
bool terminal_command(char* line);
