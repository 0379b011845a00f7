// Command-line mode "vesk perft DEPTH [FEN]": move-path counts per root move.
#pragma once

int perft_command(int argc, char** argv);
