#!/usr/bin/env python3
"""Move-path counts of Chess960 positions ("vesk perft --chess960"), checked
against fixed figures and, on request, against two independent move
generators:

  --stockfish PATH   Stockfish with UCI_Chess960 on answers "go perft N" with
                     one line per root move; every line must agree, castling
                     written as the king taking its own rook in both.
  --python DEPTH     python-chess (chess.Board(fen, chess960=True)) counts the
                     paths itself, to at most DEPTH plies (it is slow: depth 5
                     of a start position takes it seconds, of a middle game a
                     minute).

The table holds start positions of the 960 numbering (518 is the standard
one), double-form starts whose back ranks differ, middle games with all four
rights still held, and small positions built to break a castling generator
that assumes the standard squares. Usage:

  bench/chess960_perft.py [--vesk build/vesk] [--stockfish /usr/games/stockfish]
                          [--python 4] [--quick]

--quick limits every depth to 4. The exit status is 1 when a count differs.
"""
import argparse
import os
import subprocess
import sys
import time

# name | FEN (Shredder or X-FEN castling field) | depth | move paths
POSITIONS = [
    # Start positions, by their number in the 960 numbering.
    ("start 0", "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1", 6, 121983565),
    ("start 1", "bqnbnrkr/pppppppp/8/8/8/8/PPPPPPPP/BQNBNRKR w HFhf - 0 1", 6, 118108315),
    ("start 100", "qbbnrnkr/pppppppp/8/8/8/8/PPPPPPPP/QBBNRNKR w HEhe - 0 1", 6, 120817204),
    ("start 212", "nbbqrknr/pppppppp/8/8/8/8/PPPPPPPP/NBBQRKNR w HEhe - 0 1", 6, 97340275),
    ("start 359", "nrbkrqnb/pppppppp/8/8/8/8/PPPPPPPP/NRBKRQNB w EBeb - 0 1", 6, 91904552),
    ("start 518", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", 6, 119060324),
    ("start 612", "rbbnqkrn/pppppppp/8/8/8/8/PPPPPPPP/RBBNQKRN w GAga - 0 1", 6, 121811028),
    ("start 777", "qrkbbnrn/pppppppp/8/8/8/8/PPPPPPPP/QRKBBNRN w GBgb - 0 1", 6, 92606318),
    ("start 888", "rbqkbrnn/pppppppp/8/8/8/8/PPPPPPPP/RBQKBRNN w FAfa - 0 1", 6, 93183614),
    ("start 959", "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0 1", 6, 121872948),
    # The same starts in X-FEN: KQkq names the outermost rooks.
    ("start 0 X-FEN", "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1", 5, 4975808),
    ("start 959 X-FEN", "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w KQkq - 0 1", 5, 4973573),
    # Double form: White's back rank from one start, Black's from another.
    ("double 0/959", "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFca - 0 1", 5, 5023155),
    ("double 518/0", "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAhf - 0 1", 5, 4938650),
    ("double 105/733", "rknbqnbr/pppppppp/8/8/8/8/PPPPPPPP/QNRBBNKR w HCha - 0 1", 5, 5006987),
    ("double 300/21", "nqbbnrkr/pppppppp/8/8/8/8/PPPPPPPP/QBNRKRBN w FDhf - 0 1", 5, 3943680),
    # Middle games with every right held and castling open to both sides.
    ("middle 1", "br2knrb/1qpp2p1/p1n1p2p/1pQ2p2/8/PP4P1/1NPPPP1P/BR2KNR1 w GBgb - 0 8", 5, 37072817),
    ("middle 2", "nnrkq2r/1pp1p1bp/3p4/3b1p2/2P3p1/N4P1Q/PP1PPBPP/N1RK1B1R b HChc - 4 7", 5, 91146632),
    ("middle 3", "1n1r1krb/p1n1p1pp/2ppq1b1/1p6/1PPP1p1P/NN3P2/P3PBP1/2QR1KRB b GDgd - 2 11", 5, 55744371),
    ("middle 4", "b1r1krnq/bpp1p3/4nppp/p2PB1N1/7P/1P2N3/P1PP1PP1/1BR1KR1Q w FCfc - 2 9", 5, 54161575),
    ("middle 5", "1r1kbb1r/pqp1ppp1/1pp2n1P/8/4n3/7N/PPPPPP1P/QR1KBB1R w HBhb - 1 8", 5, 13408157),
    ("middle 6", "qrnbbkr1/pppp1n2/6p1/4pp1B/3PP2P/5P2/PPP3P1/QRN1BKRN b GBgb - 0 6", 5, 19882846),
    ("middle 7", "q1brnkrb/p1p1p1p1/2n5/1pNp1p1p/8/PP6/2PPPPPP/Q1BRNKRB w GDgd - 0 6", 5, 22486339),
    ("middle 8", "1qrkr1bn/1pn1p3/2pp2pb/Q4p2/2PP1PPp/1N5P/PP2P3/2RKRBBN b ECec - 3 10", 5, 21891493),
    # Castling where naive code goes wrong.
    ("king stays, h side", "4k3/8/8/8/8/8/8/6KR w H - 0 1", 6, 583228),
    ("king stays, rook on a", "4k3/8/8/8/8/8/8/R1K5 w A - 0 1", 6, 731966),
    ("king stays, rook on b", "4k3/8/8/8/8/8/8/1RK5 w B - 0 1", 6, 652973),
    ("rook stays, adjacent", "4k3/8/8/8/8/8/8/4KR2 w F - 0 1", 6, 459256),
    ("king and rook swap", "4k3/8/8/8/8/8/8/5KR1 w G - 0 1", 6, 601693),
    ("rook passes the king's square", "4k3/8/8/8/8/8/8/RK6 w A - 0 1", 6, 590581),
    ("queen behind the rook", "4k3/8/8/8/8/8/8/qR1K4 w B - 0 1", 6, 10861779),
    ("rook behind the rook", "k7/8/8/8/8/8/8/rRK5 w B - 0 1", 6, 1295807),
    ("rook next to the destination", "4k3/8/8/8/8/8/8/5KRr w G - 0 1", 6, 3191684),
    ("both sides, a and e rooks", "rk2r3/8/8/8/8/8/8/RK2R3 w AEae - 0 1", 5, 4879473),
    ("both sides, b and g rooks", "1r1k2r1/8/8/8/8/8/8/1R1K2R1 w GBgb - 0 1", 5, 6175595),
    ("both sides, c and f rooks", "2r1kr2/8/8/8/8/8/8/2R1KR2 w FCfc - 0 1", 5, 4166799),
    ("bishop eyes the king's path", "r3k1r1/8/8/8/2b5/8/8/R3K1R1 w GAga - 0 1", 5, 10670321),
]


def vesk_divide(vesk, fen, depth):
    out = subprocess.run([vesk, "perft", "--chess960", str(depth), fen], capture_output=True, text=True)
    if out.returncode != 0:
        raise RuntimeError(f"vesk perft failed: {out.stderr.strip()}")
    divide, total = {}, None
    for line in out.stdout.splitlines():
        word, _, count = line.partition(": ")
        if word == "Nodes searched":
            total = int(count)
        elif count.isdigit():
            divide[word] = int(count)
    return divide, total


def stockfish_divide(stockfish, fen, depth):
    commands = f"uci\nsetoption name UCI_Chess960 value true\nposition fen {fen}\ngo perft {depth}\nisready\nquit\n"
    out = subprocess.run([stockfish], input=commands, capture_output=True, text=True).stdout
    divide, total = {}, None
    for line in out.splitlines():
        word, _, count = line.partition(": ")
        if word == "Nodes searched":
            total = int(count)
        elif count.isdigit() and len(word) in (4, 5):
            divide[word] = int(count)
    return divide, total


def python_count(fen, depth):
    import chess

    board = chess.Board(fen, chess960=True)

    def walk(plies):
        if plies == 1:
            return board.legal_moves.count()
        paths = 0
        for move in board.legal_moves:
            board.push(move)
            paths += walk(plies - 1)
            board.pop()
        return paths

    return walk(depth)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--vesk", default=os.path.join(here, "..", "build", "vesk"))
    parser.add_argument("--stockfish", help="a Stockfish binary to compare every divide line with")
    parser.add_argument("--python", type=int, default=0, metavar="DEPTH",
                        help="compare with python-chess's count at min(depth, DEPTH)")
    parser.add_argument("--quick", action="store_true", help="depth 4 at most")
    args = parser.parse_args()
    if args.python:
        sys.path.insert(0, os.path.join(here, "..", "..", "shared", "tools", "vendor", "python-chess"))

    failures = 0
    for name, fen, depth, expected in POSITIONS:
        if args.quick and depth > 4:
            depth, expected = 4, None
        start = time.time()
        divide, total = vesk_divide(args.vesk, fen, depth)
        seconds = time.time() - start
        verdict = "ok" if expected is None or total == expected else f"FAIL (expected {expected})"
        if expected is not None and total != expected:
            failures += 1
        notes = []
        if args.stockfish:
            peer, peer_total = stockfish_divide(args.stockfish, fen, depth)
            differ = sorted(m for m in set(divide) | set(peer) if divide.get(m) != peer.get(m))
            if differ or peer_total != total:
                failures += 1
                notes.append(f"stockfish differs: {peer_total} total, lines {differ[:6]}")
            else:
                notes.append(f"stockfish agrees ({len(peer)} lines)")
        if args.python:
            plies = min(depth, args.python)
            ours = total if plies == depth else vesk_divide(args.vesk, fen, plies)[1]
            theirs = python_count(fen, plies)
            if theirs != ours:
                failures += 1
                notes.append(f"python-chess differs at depth {plies}: {theirs} against {ours}")
            else:
                notes.append(f"python-chess agrees at depth {plies}")
        print(f"{verdict:4} {name:30} depth {depth} {total:>11} {seconds:6.2f} s  {'; '.join(notes)}", flush=True)
    if failures:
        print(f"{failures} disagreement(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
