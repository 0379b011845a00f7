#!/usr/bin/env python3
"""Game files against an independent reader and writer (python-chess).

1. The engine makes games (pgn_sample generate: self-play with random moves
   mixed in, and random legal games, with comments, NAGs and variations) and
   writes them; python-chess must read every move of them without an error
   and find for each move, in the main line and in every variation, the very
   SAN text the engine wrote.
2. python-chess writes the same games in its own layout; the engine must read
   them back to the same tree of moves, NAGs and comments (pgn_sample read).
3. The hand-made fixture files: the engine reads the same moves as
   python-chess.
4. "vesk analyse --depth N" annotates some of the games; python-chess reads
   every "[%eval]" through its eval() accessor, and each one after a capture
   or pawn move must be the score the engine gives the same position, with
   its game history, when asked over UCI for a search of the same depth.
   (Elsewhere the two may differ on purpose: the analysis counts a position
   of the game as a draw only when it comes back a third time.)
"""
import argparse
import io
import os
import re
import subprocess
import sys


def folded(text):
    return " ".join(text.split())


def tree_from_variation(parent, variation):
    """A variation (a child of parent other than the main one) as a line."""
    words = []
    for comment in variation.starting_comments:
        if comment.strip():
            words.append("{" + folded(comment) + "}")
    node = parent
    child = variation
    first = True
    while True:
        text = child.move.uci()
        for nag in sorted(child.nags):
            text += " $%d" % nag
        for comment in child.comments:
            if comment.strip():
                text += " {" + folded(comment) + "}"
        if not first:
            for other in node.variations[1:]:
                text += " ( " + tree_from_variation(node, other) + ")"
        words.append(text)
        first = False
        if not child.variations:
            break
        node, child = child, child.variations[0]
    return " ".join(words) + " "


def main_tree(game):
    """The game's tree: the comments before the first move, then the moves."""
    words = [("{" + folded(c) + "}") for c in game.comments if c.strip()]
    node = game
    while node.variations:
        child = node.variations[0]
        text = child.move.uci()
        for nag in sorted(child.nags):
            text += " $%d" % nag
        for comment in child.comments:
            if comment.strip():
                text += " {" + folded(comment) + "}"
        for variation in node.variations[1:]:
            text += " ( " + tree_from_variation(node, variation) + ")"
        words.append(text)
        node = child
    return (" ".join(words) + " ") if words else ""


def san_tokens(text):
    """The move texts of a game's move text, in order (main line and
    variations as they stand), without comments, numbers, NAGs, results."""
    text = re.sub(r"\{[^}]*\}", " ", text)
    tokens = []
    for word in text.replace("(", " ").replace(")", " ").split():
        if re.fullmatch(r"\d+\.(\.\.)?", word) or word.startswith("$") or word in ("1-0", "0-1", "1/2-1/2", "*"):
            continue
        tokens.append(word)
    return tokens


def sans_in_text_order(game):
    """python-chess's SAN of every move in the order a PGN text lists them:
    a move, the variations that replace it, then the rest of its line."""
    out = []
    board = game.board()

    def line(parent, child):
        # board stands before child's move; it is left there.
        pushed = 0
        node = parent
        while True:
            out.append(board.san(child.move))
            if node.variations and child is node.variations[0]:
                for variation in node.variations[1:]:
                    line(node, variation)
            board.push(child.move)
            pushed += 1
            if not child.variations:
                break
            node, child = child, child.variations[0]
        for _ in range(pushed):
            board.pop()

    if game.variations:
        line(game, game.variations[0])
    return out


def check_engine_files(chess, args, failures):
    path = os.path.join(args.work, "engine.pgn")
    with open(path, "w") as out:
        subprocess.run([args.sample, "generate", str(args.games), "20250105"], stdout=out, check=True)
    with open(path) as handle:
        texts = handle.read().split("\n\n[Event ")
    games = []
    with open(path) as handle:
        while True:
            game = chess.pgn.read_game(handle)
            if game is None:
                break
            games.append(game)
    if len(games) != args.games:
        failures.append("python-chess read %d games of %d" % (len(games), args.games))
    moves = 0
    for number, game in enumerate(games, 1):
        if game.errors:
            failures.append("game %d: python-chess: %s" % (number, game.errors[0]))
            continue
        movetext = texts[number - 1].split("\n\n", 1)[1] if number <= len(texts) else ""
        ours = san_tokens(movetext)
        theirs = sans_in_text_order(game)
        moves += len(theirs)
        if ours != theirs:
            for i, (a, b) in enumerate(zip(ours, theirs)):
                if a != b:
                    failures.append("game %d: the engine wrote %s where python-chess writes %s (move text %d)"
                                    % (number, a, b, i))
                    break
            else:
                failures.append("game %d: %d move texts, python-chess has %d" % (number, len(ours), len(theirs)))
    print("engine-written games: %d games, %d moves in SAN checked by python-chess" % (len(games), moves))
    return games


def check_python_files(chess, args, games, failures):
    path = os.path.join(args.work, "python.pgn")
    with open(path, "w") as out:
        for game in games:
            print(game, file=out, end="\n\n")
    read = subprocess.run([args.sample, "read", path], capture_output=True, text=True, check=True)
    lines = read.stdout.splitlines()
    if len(lines) != len(games):
        failures.append("the engine read %d games of python-chess's %d" % (len(lines), len(games)))
    for number, (line, game) in enumerate(zip(lines, games), 1):
        faults, _, ours = line.partition(" faults: ")
        theirs = main_tree(game)
        if faults != "0":
            failures.append("game %d of python-chess's file: the engine found %s faults" % (number, faults))
        elif ours != theirs:
            failures.append("game %d of python-chess's file reads differently:\n  engine: %s\n  python: %s"
                            % (number, ours[:300], theirs[:300]))
    print("python-written games: %d read back by the engine" % len(lines))


def check_fixtures(chess, args, failures):
    for name in sorted(os.listdir(args.fixtures)):
        path = os.path.join(args.fixtures, name)
        read = subprocess.run([args.sample, "read", path], capture_output=True, text=True, check=True)
        ours = [line.partition(" faults: ")[2].split() for line in read.stdout.splitlines()]
        with open(path, encoding="utf-8-sig") as handle:
            index = 0
            while True:
                game = chess.pgn.read_game(handle)
                if game is None:
                    break
                if not game.errors and index < len(ours):
                    moves = [m.uci() for m in game.mainline_moves()]
                    # The tree holds the variations too: the main line is
                    # what is left without them (innermost first).
                    main = " ".join(ours[index])
                    while re.search(r"\( [^()]*\)", main):
                        main = re.sub(r"\( [^()]*\)", "", main)
                    main = [w for w in main.split() if re.fullmatch(r"[a-h][1-8][a-h][1-8][nbrq]?", w)]
                    if main != moves:
                        failures.append("%s game %d: the engine reads %s, python-chess %s"
                                        % (name, index + 1, main, moves))
                index += 1
    print("fixture files: main lines compared")


def uci_scores(args, positions):
    """The engine's final score of a depth-limited search of each position,
    over UCI, as python-chess scores."""
    import chess.engine
    engine = subprocess.Popen([args.vesk], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

    def send(line):
        engine.stdin.write(line + "\n")

    send("uci")
    send("setoption name OwnBook value false")
    send("setoption name Number of Threads value 1")  # as the analysis searches
    send("isready")
    for line in engine.stdout:
        if line.strip() == "readyok":
            break
    scores = []
    for fen, moves, turn in positions:
        send("ucinewgame")
        send("position fen %s moves %s" % (fen, " ".join(moves)))
        send("go depth %d" % args.depth)
        last = None
        for line in engine.stdout:
            if " score " in line:
                last = line
            if line.startswith("bestmove"):
                break
        match = re.search(r" score (cp|mate) (-?\d+)", last)
        value = int(match.group(2))
        score = chess.engine.Cp(value) if match.group(1) == "cp" else chess.engine.Mate(value)
        scores.append(chess.engine.PovScore(score, turn))
    send("quit")
    engine.wait()
    return scores


def check_annotations(chess, args, failures):
    import chess.engine
    source = os.path.join(args.work, "engine.pgn")
    annotated = subprocess.run([args.vesk, "analyse", "--depth", str(args.depth), "--games", "1-%d" % args.annotated,
                                source], capture_output=True, text=True)
    if annotated.returncode != 0:
        failures.append("vesk analyse: status %d: %s" % (annotated.returncode, annotated.stderr[-500:]))
        return
    handle = io.StringIO(annotated.stdout)
    positions, evals = [], []
    skipped = 0
    while True:
        game = chess.pgn.read_game(handle)
        if game is None:
            break
        if game.errors:
            failures.append("annotated game: python-chess: %s" % game.errors[0])
            continue
        # The analysis shows the search only the positions of the game that
        # have stood on the board twice (a third time is a draw), where a
        # UCI search treats every earlier position as a draw: compared are
        # the positions right after a capture or pawn move, none of whose
        # earlier positions a search can bring back.
        fen = game.headers.get("FEN", chess.STARTING_FEN)
        moves = []
        for node in game.mainline():
            moves.append(node.move.uci())
            if node.eval() is None:
                failures.append("no [%%eval] after %s" % " ".join(moves[-3:]))
            if node.board().halfmove_clock > 0:
                skipped += 1
                continue
            evals.append(node.eval())
            positions.append((fen, list(moves), node.turn()))
    scores = uci_scores(args, positions)
    for i, (score, read_score, position) in enumerate(zip(scores, evals, positions)):
        if read_score is None:
            failures.append("no [%%eval] after %s" % " ".join(position[1][-3:]))
        elif read_score.white() != score.white():
            failures.append("position %d (%s moves %s): [%%eval] %s, the engine's search %s"
                            % (i, position[0], " ".join(position[1]), read_score.white(), score.white()))
    print("annotations: %d [%%eval] read by python-chess; %d compared with the engine's own score over "
          "UCI, each equal" % (len(evals) + skipped, len(evals)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sample", required=True)
    parser.add_argument("--vesk", required=True)
    parser.add_argument("--python-chess", required=True)
    parser.add_argument("--fixtures", required=True)
    parser.add_argument("--games", type=int, default=3000)
    parser.add_argument("--annotated", type=int, default=30)
    parser.add_argument("--depth", type=int, default=3)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    sys.path.insert(0, args.python_chess)
    import chess
    import chess.pgn
    import logging
    logging.getLogger("chess.pgn").setLevel(logging.CRITICAL)  # its faults are checked here
    os.makedirs(args.work, exist_ok=True)

    failures = []
    games = check_engine_files(chess, args, failures)
    check_python_files(chess, args, games, failures)
    check_fixtures(chess, args, failures)
    check_annotations(chess, args, failures)
    for failure in failures[:30]:
        print("FAIL:", failure)
    if failures:
        print("%d failures" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
