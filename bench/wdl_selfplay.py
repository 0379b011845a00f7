#!/usr/bin/env python3
"""Self-play games of the engine for the win/draw/loss model.

Each game starts from the start position with a few random legal moves, so
that the openings differ, then both sides search a fixed number of nodes per
move. For every searched position the score of the search (side to move's
view, centipawns), the material on the board and the game's result (for the
side to move) are written as one line:

    game ply score material result

result is 1 (the side to move won), 0 (draw) or -1 (lost). Positions whose
score is a mate or a known win are left out: their outcome is exact and the
model does not cover them.

    PYTHONPATH=../shared/tools/vendor/python-chess \\
      python3 bench/wdl_selfplay.py --engine build/vesk --games 2000 --workers 2 \\
      --nodes 30000 --out /tmp/wdl_positions.txt

Games are numbered from --first; the same number always gives the same
random opening, so a run can be split or repeated.
"""

import argparse
import multiprocessing
import random
import subprocess
import sys

import chess

# Material as the model counts it: pawns 1, minor pieces 3, rooks 5, queens 9.
MATERIAL = {chess.PAWN: 1, chess.KNIGHT: 3, chess.BISHOP: 3, chess.ROOK: 5, chess.QUEEN: 9}
# Scores beyond this are mates or known wins.
DECISIVE_SCORE = 3000
# A game that reaches this many plies is not used: its result says little
# about the scores seen on the way.
MAX_PLIES = 500


def material(board):
    return sum(MATERIAL.get(p.piece_type, 0) for p in board.piece_map().values())


class Engine:
    def __init__(self, command, hash_mb):
        self.proc = subprocess.Popen([command], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     universal_newlines=True, bufsize=1)
        self.send("uci")
        self.wait_for("uciok")
        self.send(f"setoption name Hash value {hash_mb}")
        self.send("setoption name Number of Threads value 1")
        self.send("setoption name OwnBook value false")
        self.send("isready")
        self.wait_for("readyok")

    def send(self, line):
        self.proc.stdin.write(line + "\n")

    def wait_for(self, word):
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("engine ended")
            if line.split()[:1] == [word]:
                return line

    def new_game(self):
        self.send("ucinewgame")
        self.send("isready")
        self.wait_for("readyok")

    def search(self, moves, nodes):
        """The best move and the last score of line 1 (None for a mate score)."""
        self.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))
        self.send(f"go nodes {nodes}")
        score = None
        while True:
            words = self.proc.stdout.readline().split()
            if not words:
                continue
            if words[0] == "bestmove":
                return words[1], score
            if words[0] == "info" and "score" in words and "pv" in words:
                if "multipv" in words and words[words.index("multipv") + 1] != "1":
                    continue
                at = words.index("score")
                score = int(words[at + 2]) if words[at + 1] == "cp" else None

    def quit(self):
        self.send("quit")
        self.proc.wait()


def play_game(engine, game, nodes, random_plies):
    rng = random.Random(game)
    board = chess.Board()
    moves = []
    for _ in range(random_plies):
        legal = list(board.legal_moves)
        if not legal or board.is_game_over():
            break
        move = rng.choice(legal)
        board.push(move)
        moves.append(move.uci())
    if board.is_game_over(claim_draw=True):
        return []
    engine.new_game()
    seen = []  # (ply, side to move, score, material)
    while not board.is_game_over(claim_draw=True) and len(moves) < MAX_PLIES:
        best, score = engine.search(moves, nodes)
        if score is not None and abs(score) <= DECISIVE_SCORE:
            seen.append((len(moves), board.turn, score, material(board)))
        move = chess.Move.from_uci(best)
        if move not in board.legal_moves:
            raise RuntimeError(f"game {game}: illegal move {best}")
        board.push(move)
        moves.append(best)
    if len(moves) >= MAX_PLIES and not board.is_game_over(claim_draw=True):
        return []
    outcome = board.outcome(claim_draw=True)
    lines = []
    for ply, turn, score, mat in seen:
        result = 0 if outcome.winner is None else (1 if outcome.winner == turn else -1)
        lines.append(f"{game} {ply} {score} {mat} {result}\n")
    return lines


def worker(args):
    command, games, nodes, random_plies, hash_mb, out = args
    engine = Engine(command, hash_mb)
    with open(out, "w") as f:
        for game in games:
            f.writelines(play_game(engine, game, nodes, random_plies))
            f.flush()
    engine.quit()
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--engine", default="build/vesk")
    parser.add_argument("--games", type=int, default=1000)
    parser.add_argument("--first", type=int, default=0, help="number of the first game")
    parser.add_argument("--workers", type=int, default=2)
    parser.add_argument("--nodes", type=int, default=30000, help="nodes per move")
    parser.add_argument("--random-plies", type=int, default=8, help="random opening plies")
    parser.add_argument("--hash", type=int, default=16)
    parser.add_argument("--out", required=True)
    a = parser.parse_args()
    games = list(range(a.first, a.first + a.games))
    jobs = [(a.engine, games[w::a.workers], a.nodes, a.random_plies, a.hash, f"{a.out}.{w}")
            for w in range(a.workers)]
    with multiprocessing.Pool(a.workers) as pool:
        parts = pool.map(worker, jobs)
    with open(a.out, "w") as f:
        for part in parts:
            with open(part) as p:
                f.write(p.read())
    print(f"{a.out}: games {a.first}..{a.first + a.games - 1}", file=sys.stderr)


if __name__ == "__main__":
    main()
