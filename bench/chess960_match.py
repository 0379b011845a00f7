#!/usr/bin/env python3
"""Games between two UCI engines from Chess960 start positions, refereed move
by move by python-chess (chess.Board(fen, chess960=True)), which knows
Chess960 castling. Each engine runs as a fresh process per game, is told
UCI_Chess960 true, and is driven as a chess interface drives it: "position
fen START moves ..." with castling written as the king taking its own rook,
then "go" with both clocks and increments.

The referee counts as a fault, and as a loss of the side at fault: a move
that is not legal (or is not written in Chess960 notation), a missing
"bestmove" (the engine died or went silent past its clock and a grace
period) and a clock that runs out (past the margin). A game ends on mate,
stalemate, insufficient material, threefold repetition, the fifty-move
rule, or after --max-plies plies (a draw). Castling moves are counted by
engine and by colour.

  bench/chess960_match.py --a 'build/vesk' --b '/usr/games/stockfish' \\
      --b-option UCI_LimitStrength=true --b-option UCI_Elo=2000 \\
      --games 100 --tc 10+0.1 --concurrency 4 --pgn /tmp/games.pgn

Start positions are drawn from the 960 numbering by --seed; each is played
twice, colours swapped. Engine options: --a-option/--b-option NAME=VALUE
(repeatable). The last line printed is a JSON summary.
"""
import argparse
import concurrent.futures
import json
import os
import queue
import random
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "shared", "tools", "vendor", "python-chess"))
import chess  # noqa: E402
import chess.pgn  # noqa: E402

GRACE_SECONDS = 5.0  # past a side's clock before a missing answer is a fault


class Engine:
    """One UCI engine process; lines are read by a thread into a queue so
    that a silent or dead engine cannot hang the referee."""

    def __init__(self, command, options, name):
        self.name = name
        self.process = subprocess.Popen(command, shell=True, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.send("uci")
        self.wait_for("uciok", 10.0)
        for option, value in options:
            self.send(f"setoption name {option} value {value}")
        self.send("setoption name UCI_Chess960 value true")
        self.send("isready")
        self.wait_for("readyok", 10.0)

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)  # end of output

    def send(self, text):
        try:
            self.process.stdin.write(text + "\n")
            self.process.stdin.flush()
        except (BrokenPipeError, OSError):
            pass

    def wait_for(self, prefix, seconds):
        """The first line starting with prefix, or None when the engine ends
        or the time passes."""
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                return None
            if line is None:
                return None
            if line.startswith(prefix):
                return line

    def close(self):
        self.send("quit")
        try:
            self.process.wait(timeout=3)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def play_game(number, start_fen, white, black, args):
    """Plays one game; white and black are (name, command, options)."""
    base, increment = args.tc
    board = chess.Board(start_fen, chess960=True)
    clocks = {chess.WHITE: base, chess.BLACK: base}
    engines = {}
    record = {"number": number, "start": start_fen, "white": white[0], "black": black[0], "fault": None,
              "castles": {white[0]: 0, black[0]: 0}, "castles_by_colour": {"white": 0, "black": 0}}
    try:
        engines[chess.WHITE] = Engine(white[1], white[2], white[0])
        engines[chess.BLACK] = Engine(black[1], black[2], black[0])
        for engine in engines.values():
            engine.send("ucinewgame")
            engine.send("isready")
            engine.wait_for("readyok", 10.0)
        moves = []
        result, reason = None, None
        while result is None:
            side = board.turn
            engine = engines[side]
            position = f"position fen {start_fen}" + (" moves " + " ".join(moves) if moves else "")
            engine.send(position)
            wtime, btime = int(clocks[chess.WHITE] * 1000), int(clocks[chess.BLACK] * 1000)
            inc = int(increment * 1000)
            start = time.monotonic()
            engine.send(f"go wtime {wtime} btime {btime} winc {inc} binc {inc}")
            line = engine.wait_for("bestmove", clocks[side] + GRACE_SECONDS)
            elapsed = time.monotonic() - start
            colour = "white" if side == chess.WHITE else "black"
            if line is None:
                record["fault"] = f"{engine.name} ({colour}) gave no bestmove (crash or hang)"
                result, reason = ("0-1" if side == chess.WHITE else "1-0"), "no move"
                break
            clocks[side] -= elapsed
            if clocks[side] < -args.margin / 1000.0:
                record["fault"] = f"{engine.name} ({colour}) lost on time ({clocks[side]:.3f} s)"
                result, reason = ("0-1" if side == chess.WHITE else "1-0"), "time"
                break
            clocks[side] += increment
            text = line.split()[1] if len(line.split()) > 1 else ""
            try:
                move = chess.Move.from_uci(text)
            except ValueError:
                move = None
            if move is None or move not in board.legal_moves:
                record["fault"] = f"{engine.name} ({colour}) played an illegal move {text!r} at ply {len(moves)}"
                result, reason = ("0-1" if side == chess.WHITE else "1-0"), "illegal move"
                break
            if board.is_castling(move):
                record["castles"][engine.name] += 1
                record["castles_by_colour"][colour] += 1
            board.push(move)
            moves.append(text)
            outcome = board.outcome(claim_draw=True)
            if outcome is not None:
                result, reason = outcome.result(), outcome.termination.name.lower()
            elif len(moves) >= args.max_plies:
                result, reason = "1/2-1/2", "move limit"
        record["result"], record["reason"], record["plies"] = result, reason, len(moves)
        record["moves"] = moves
    finally:
        for engine in engines.values():
            engine.close()
    game = chess.pgn.Game.from_board(board)
    game.headers["Event"] = "Chess960 match"
    game.headers["Round"] = str(number)
    game.headers["White"], game.headers["Black"] = white[0], black[0]
    game.headers["Result"] = record["result"]
    game.headers["Termination"] = record["reason"]
    record["pgn"] = str(game)
    return record


def parse_tc(text):
    base, _, increment = text.partition("+")
    return float(base), float(increment or 0)


def parse_options(pairs):
    options = []
    for pair in pairs or []:
        name, _, value = pair.partition("=")
        options.append((name, value))
    return options


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--a", required=True, help="command of engine a")
    parser.add_argument("--b", required=True, help="command of engine b")
    parser.add_argument("--a-name", default="a")
    parser.add_argument("--b-name", default="b")
    parser.add_argument("--a-option", action="append")
    parser.add_argument("--b-option", action="append")
    parser.add_argument("--games", type=int, default=100)
    parser.add_argument("--tc", type=parse_tc, default=(10.0, 0.1), help="BASE+INC in seconds")
    parser.add_argument("--concurrency", type=int, default=4)
    parser.add_argument("--margin", type=float, default=50.0, help="clock tolerance in milliseconds")
    parser.add_argument("--max-plies", type=int, default=400)
    parser.add_argument("--seed", type=int, default=960)
    parser.add_argument("--pgn", help="write the games here")
    args = parser.parse_args()

    a = (args.a_name, args.a, parse_options(args.a_option))
    b = (args.b_name, args.b, parse_options(args.b_option))
    numbers = random.Random(args.seed).sample(range(960), (args.games + 1) // 2)
    schedule = []
    for i, n in enumerate(numbers):
        fen = chess.Board.from_chess960_pos(n).fen(shredder=True)
        schedule.append((2 * i + 1, fen, a, b))
        if 2 * i + 2 <= args.games:
            schedule.append((2 * i + 2, fen, b, a))

    records = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.concurrency) as pool:
        futures = [pool.submit(play_game, number, fen, white, black, args) for number, fen, white, black in schedule]
        for future in concurrent.futures.as_completed(futures):
            record = future.result()
            records.append(record)
            print(f"game {record['number']:3}: {record['white']} - {record['black']} {record['result']} "
                  f"({record['reason']}, {record['plies']} plies, castles {record['castles']})"
                  + (f" FAULT: {record['fault']}" if record["fault"] else ""), flush=True)

    records.sort(key=lambda r: r["number"])
    if args.pgn:
        with open(args.pgn, "w") as pgn:
            for record in records:
                pgn.write(record["pgn"] + "\n\n")
    score = {"wins": 0, "losses": 0, "draws": 0}
    castles = {a[0]: 0, b[0]: 0}
    castles_by_colour = {"white": 0, "black": 0}
    games_with_castling = {a[0]: 0, b[0]: 0}
    for record in records:
        a_white = record["white"] == a[0]
        if record["result"] == "1/2-1/2":
            score["draws"] += 1
        elif (record["result"] == "1-0") == a_white:
            score["wins"] += 1
        else:
            score["losses"] += 1
        for name, count in record["castles"].items():
            castles[name] += count
            games_with_castling[name] += count > 0
        for colour, count in record["castles_by_colour"].items():
            castles_by_colour[colour] += count
    summary = {"engine_a": a[0], "engine_b": b[0], "games": len(records), "score_of_a": score,
               "faults": [r["fault"] for r in records if r["fault"]], "castles": castles,
               "games_with_castling": games_with_castling, "castles_by_colour": castles_by_colour,
               "terminations": {reason: sum(r["reason"] == reason for r in records)
                                for reason in sorted({r["reason"] for r in records})}}
    print(json.dumps(summary))
    return 1 if summary["faults"] else 0


if __name__ == "__main__":
    sys.exit(main())
