// Command-line mode "vesk eval [FEN]": the evaluation broken down by term.
#pragma once

int eval_command(int argc, char** argv);
