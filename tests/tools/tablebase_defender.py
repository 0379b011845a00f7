#!/usr/bin/env python3
"""Endgames against a perfect defender, refereed by the Syzygy tables.

The engine plays one side of a 3- to 5-man position through UCI; this tool
plays the other side from python-chess's own Syzygy reader:

- in a start the engine should win, the defender always plays the move that
  leaves the engine the worst result the tables allow and, among those, the
  longest way to the next capture or pawn move (distance to zeroing, counted
  from the halfmove clock after the move), so that the fifty-move rule comes
  as close as it can;
- in a drawn start, the opponent plays its best result and, among drawing
  moves, one that leaves the engine nothing to take and takes nothing
  itself (captures mostly trade down to a dead draw), after which the engine
  has the fewest replies that keep the draw.

The defender of a won start claims a draw whenever the rules allow
(threefold repetition, the fifty-move rule), so that a win must come within
the rule; a drawn start goes on until the fifty-move rule or a fivefold
repetition ends it. Among equal moves a generator seeded by the start
chooses, so that a game is the same in every run.
A start is a FEN with its halfmove clock; the engine is to move in it.

Starts come from a file (one "FEN ; expected  # label" per line, expected
"win" or "draw") or are generated: --generate N random won starts per material of
--materials, N more for each number of plies in --spare with the halfmove
clock set so that the win needs all but that many plies of what is left of
the fifty-move count, and N drawn starts per material of --drawn.
--write-starts keeps them.

    PYTHONPATH=../shared/tools/vendor/python-chess python3 \\
      tests/tools/tablebase_defender.py --engine build/vesk \\
      --tables ../shared/data/syzygy --generate 20 --movetime 100

Exit status 0 when every won start was won and no drawn start was lost, 1
otherwise, 2 on bad use.
"""

import argparse
import concurrent.futures
import os
import random
import sys

import chess
import chess.engine
import chess.syzygy

FIFTY_MOVE_PLIES = 100
MAX_PLIES = 600  # a game this long has gone wrong however it stands

WON_MATERIALS = "KQvKR,KRvKP,KQvKP,KBNvK,KPvK,KBBvK,KRPvK,KQvK,KRvK,KPvKP"
DRAWN_MATERIALS = "KRvKB,KQvKQ"

# Result of a position for the engine: the order the defender minimises.
LOSS, DRAW, WIN = -1, 0, 1


class Referee:
    """The tables' verdict on positions, counting the halfmove clock."""

    def __init__(self, directory):
        self.tables = chess.syzygy.open_tablebase(directory)

    def close(self):
        self.tables.close()

    def outcome(self, board):
        """(result, plies) for the side to move: plies to the zeroing move,
        or 0 for a draw; a win or loss the clock cannot reach is a draw."""
        if board.is_checkmate():
            return LOSS, 0
        if board.is_stalemate() or board.is_insufficient_material():
            return DRAW, 0
        wdl = self.tables.probe_wdl(board)
        if wdl == 0 or abs(wdl) == 1:
            return DRAW, 0
        plies = abs(self.tables.probe_dtz(board))
        if board.halfmove_clock + plies > FIFTY_MOVE_PLIES:
            return DRAW, 0
        return (WIN if wdl > 0 else LOSS), plies


def engine_result_after(referee, board, move, engine_colour):
    """The engine's result after move, as (result, plies), with plies counted
    from the halfmove clock so that a later end of the count is worse for the
    winner."""
    board.push(move)
    try:
        result, plies = referee.outcome(board)
        if board.turn != engine_colour:
            result = -result
        return result, board.halfmove_clock + plies
    finally:
        board.pop()


def drawing_replies(referee, board, engine_colour):
    """Moves of the engine (to move) that keep at least a draw."""
    count = 0
    for move in board.legal_moves:
        if engine_result_after(referee, board, move, engine_colour)[0] >= DRAW:
            count += 1
    return count


def defender_move(referee, board, engine_colour, rng):
    """The move that is worst for the engine (see the module's text); rng
    chooses among equals."""
    best_key, best_moves = None, []
    for move in sorted(board.legal_moves, key=lambda m: m.uci()):
        result, reach = engine_result_after(referee, board, move, engine_colour)
        if result == WIN:
            key = (result, -reach)  # the engine's zeroing as late as it can be
        elif result == LOSS:
            key = (result, reach)  # the defender's own win as soon as it can be
        else:
            # Captures mostly trade down to a dead draw: first the moves
            # that leave the engine nothing to take, then those that take
            # nothing, then the fewest replies that hold.
            capture = board.is_capture(move)
            board.push(move)
            hangs = any(board.is_capture(reply) for reply in board.legal_moves)
            key = (result, hangs, capture, drawing_replies(referee, board, engine_colour))
            board.pop()
        if best_key is None or key < best_key:
            best_key, best_moves = key, [move]
        elif key == best_key:
            best_moves.append(move)
    return rng.choice(best_moves)


def game_end(board, claimer, claims_repetition):
    """The game's end, or None: mate, stalemate, dead material, a fivefold
    repetition; the side claimer (the one a draw helps) claims the fifty-move
    rule on its turn, and threefold repetitions when claims_repetition is
    set (in a drawn start the game goes on, for more chances to go wrong)."""
    outcome = board.outcome(claim_draw=False)
    if outcome is not None:
        return outcome
    if board.halfmove_clock >= FIFTY_MOVE_PLIES:
        return chess.Outcome(chess.Termination.FIFTY_MOVES, None)
    if board.turn == claimer:
        if board.can_claim_fifty_moves():
            return chess.Outcome(chess.Termination.FIFTY_MOVES, None)
        if claims_repetition and board.can_claim_threefold_repetition():
            return chess.Outcome(chess.Termination.THREEFOLD_REPETITION, None)
    return None


def play(start, expected, engine_path, options, limit, referee):
    """One game; returns (score for the engine 1/0.5/0, plies, termination)."""
    board = chess.Board(start)
    engine_colour = board.turn
    claimer = (not engine_colour) if expected == "win" else engine_colour
    rng = random.Random(start)
    engine = chess.engine.SimpleEngine.popen_uci(engine_path)
    try:
        engine.configure(options)
        while True:
            outcome = game_end(board, claimer, expected == "win")
            if outcome is not None:
                break
            if len(board.move_stack) >= MAX_PLIES:
                outcome = chess.Outcome(chess.Termination.FIFTY_MOVES, None)
                break
            if board.turn == engine_colour:
                move = engine.play(board, limit, game=start).move
                if move is None or move not in board.legal_moves:
                    return 0.0, len(board.move_stack), "illegal move %s" % move
            else:
                move = defender_move(referee, board, engine_colour, rng)
            board.push(move)
    finally:
        engine.quit()
    if outcome.winner is None:
        score = 0.5
    else:
        score = 1.0 if outcome.winner == engine_colour else 0.0
    moves = " ".join(m.uci() for m in board.move_stack)
    return score, len(board.move_stack), "%s: %s" % (outcome.termination.name.lower(), moves)


# Start positions.

def random_position(material, rng, turn=chess.WHITE):
    """A legal position of the material (e.g. "KQvKR", White the first side),
    turn to move, clock 0; None when the draw found none."""
    white, black = material.split("v")
    for _ in range(1000):
        board = chess.Board(None)
        squares = list(chess.SQUARES)
        rng.shuffle(squares)
        ok = True
        for colour, pieces in ((chess.WHITE, white), (chess.BLACK, black)):
            for letter in pieces:
                square = squares.pop()
                piece_type = chess.Piece.from_symbol(letter).piece_type
                if piece_type == chess.PAWN and chess.square_rank(square) in (0, 7):
                    ok = False
                board.set_piece_at(square, chess.Piece(piece_type, colour))
        board.turn = turn
        if ok and board.is_valid() and not board.is_game_over():
            return board
    return None


def oriented(board, rng):
    """The position, or half the time its colour mirror (Black the stronger
    side), so that the engine plays both colours."""
    return board.mirror() if rng.random() < 0.5 else board


def generate(referee, won, drawn, count, spares, rng):
    starts = []
    for material in won:
        found = 0
        tight = {spare: 0 for spare in spares}
        while found < count or min(tight.values()) < count:
            board = random_position(material, rng)
            if board is None:
                break
            result, plies = referee.outcome(board)
            if result != WIN:
                continue
            board = oriented(board, rng)
            if found < count:
                starts.append((board.fen(), "win", material, "free"))
                found += 1
            # The clock leaves the win `spare` plies more than the zeroing
            # needs (the tables' distance may itself be one ply short).
            spare = min(spares, key=lambda s: tight[s])
            clock = FIFTY_MOVE_PLIES - plies - spare
            if tight[spare] < count and clock > 0 and plies > 1:
                board.halfmove_clock = clock
                if referee.outcome(board)[0] == WIN:
                    starts.append((board.fen(), "win", material, "spare %d" % spare))
                    tight[spare] += 1
    # In a drawn start the engine may be either side: mostly the weaker side
    # has the moves that lose.
    for material in drawn:
        found = 0
        while found < count:
            board = random_position(material, rng, rng.choice((chess.WHITE, chess.BLACK)))
            if board is None:
                break
            if referee.outcome(board)[0] != DRAW or not any(
                    engine_result_after(referee, board, m, board.turn)[0] == LOSS
                    for m in board.legal_moves):
                continue  # only draws that can be thrown away
            board = oriented(board, rng)
            starts.append((board.fen(), "draw", material_of(board), "drawn"))
            found += 1
    return starts


def material_of(board):
    """"KQvKR" with the side to move (the engine's) first."""
    order = "KQRBNP"
    sides = []
    for colour in (board.turn, not board.turn):
        letters = [board.piece_at(s).symbol().upper() for s in chess.SquareSet(board.occupied_co[colour])]
        sides.append("".join(sorted(letters, key=order.index)))
    return "v".join(sides)


def read_starts(path):
    """Starts from a file of "FEN ; win|draw  # label" lines; the label
    (what --write-starts writes: material and kind) names the start's row in
    the summary, which otherwise says its material and halfmove clock."""
    starts = []
    with open(path) as lines:
        for line in lines:
            line, _, label = line.partition("#")
            line, label = line.strip(), label.split()
            if not line:
                continue
            fen, expected = (part.strip() for part in line.split(";"))
            if expected not in ("win", "draw"):
                raise ValueError("expected 'win' or 'draw': " + line)
            board = chess.Board(fen)
            if len(label) >= 2:
                material, kind = label[0], " ".join(label[1:])
            else:
                material = material_of(board)
                kind = "drawn" if expected == "draw" else "clock %d" % board.halfmove_clock
            starts.append((fen, expected, material, kind))
    return starts


# The run.

def run_one(args, start):
    fen, expected, material, kind = start
    referee = Referee(args.tables)
    try:
        options = {"Bitbases Path": args.bitbases, "Number of Threads": args.threads}
        limit = chess.engine.Limit(nodes=args.nodes) if args.nodes else chess.engine.Limit(
            time=args.movetime / 1000.0)
        score, plies, how = play(fen, expected, args.engine, options, limit, referee)
    finally:
        referee.close()
    passed = score == 1.0 if expected == "win" else score >= 0.5
    return start, score, plies, how, passed


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--engine", required=True)
    parser.add_argument("--tables", required=True, help="Syzygy directory for the referee")
    parser.add_argument("--bitbases", help="the engine's \"Bitbases Path\" (default: --tables)")
    parser.add_argument("--threads", type=int, default=1)
    parser.add_argument("--nodes", type=int, help="nodes per engine move")
    parser.add_argument("--movetime", type=int, default=100, help="ms per engine move")
    parser.add_argument("--starts", help="file of 'FEN ; win|draw' lines")
    parser.add_argument("--generate", type=int, default=0, help="starts per material and kind")
    parser.add_argument("--materials", default=WON_MATERIALS)
    parser.add_argument("--drawn", default=DRAWN_MATERIALS)
    parser.add_argument("--spare", default="1,2",
                        help="plies the clock leaves to spare in the tight starts, e.g. 1,2")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--write-starts", help="write the generated starts to this file")
    parser.add_argument("--jobs", type=int, default=1, help="games at once")
    parser.add_argument("--verbose", action="store_true", help="print every game's moves")
    args = parser.parse_args()
    if args.bitbases is None:
        args.bitbases = args.tables
    if not args.bitbases.endswith("/"):
        args.bitbases += "/"
    if bool(args.starts) == bool(args.generate):
        parser.error("give either --starts or --generate")
    if not os.access(args.engine, os.X_OK):
        parser.error("no engine at " + args.engine)

    if args.starts:
        starts = read_starts(args.starts)
    else:
        referee = Referee(args.tables)
        rng = random.Random(args.seed)
        won = [m for m in args.materials.split(",") if m]
        drawn = [m for m in args.drawn.split(",") if m]
        spares = [int(spare) for spare in args.spare.split(",") if spare]
        starts = generate(referee, won, drawn, args.generate, spares, rng)
        referee.close()
        if args.write_starts:
            with open(args.write_starts, "w") as out:
                for fen, expected, material, kind in starts:
                    out.write("%s ; %s  # %s %s\n" % (fen, expected, material, kind))

    totals = {}
    failures = 0
    with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for start, score, plies, how, passed in pool.map(run_one, [args] * len(starts), starts):
            fen, expected, material, kind = start
            row = totals.setdefault((material, kind), [0, 0, 0])
            row[0] += 1
            row[1] += passed
            row[2] += plies
            failures += not passed
            if args.verbose or not passed:
                print("%s %-6s %-8s %-9s score %.1f after %d plies, %s" %
                      ("ok  " if passed else "FAIL", material, kind, expected, score, plies, how))
                print("     start", fen)
            sys.stdout.flush()
    print("%-8s %-9s %6s %6s %10s" % ("material", "start", "games", "kept", "mean plies"))
    for (material, kind), (games, kept, plies) in sorted(totals.items()):
        print("%-8s %-9s %6d %6d %10.1f" % (material, kind, games, kept, plies / games))
    print("%d of %d starts kept their result" % (len(starts) - failures, len(starts)))
    return 0 if failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
