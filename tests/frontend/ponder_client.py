"""A bot's game against the engine with pondering, played by python-chess.

The script answers every move with the ponder move the engine predicted, so
that every play() after the first ends in a ponderhit; it waits a varying
while before answering, so that some ponder searches are already past their
limits when the ponderhit comes and end at once. python-chess builds each
result from the info lines it reads after its go or ponderhit: every result
must carry the score and the line of its search, and the engine must print
nothing python-chess does not understand.

Usage: ponder_client.py ENGINE   (python-chess on PYTHONPATH)
"""

import logging
import sys
import time

import chess
import chess.engine

PLIES = 24                      # the engine's moves in the game, at most
PAUSES = [0.0, 0.7, 0.2, 1.0]   # seconds before the script's answers, in turn
PONDERHITS_MIN = 6              # fewer would not test the ponderhit path


class Lines(logging.Handler):
    """Counts the ponderhits sent and the lines python-chess did not expect."""

    def __init__(self):
        super().__init__(logging.DEBUG)
        self.ponderhits = 0
        self.unexpected = []

    def emit(self, record):
        message = record.getMessage()
        if message.endswith("<< ponderhit"):
            self.ponderhits += 1
        if "Unexpected engine output" in message:
            self.unexpected.append(message)


def main():
    lines = Lines()
    logger = logging.getLogger("chess.engine")
    logger.setLevel(logging.DEBUG)
    logger.addHandler(lines)

    engine = chess.engine.SimpleEngine.popen_uci(sys.argv[1])
    engine.configure({"OwnBook": False})
    board = chess.Board()
    # A 10 s + 0.1 s game: a soft limit of about half a second a move.
    limit = chess.engine.Limit(white_clock=10, black_clock=10, white_inc=0.1, black_inc=0.1)
    failures = []
    for ply in range(PLIES):
        hits_before = lines.ponderhits
        result = engine.play(board, limit, ponder=True, info=chess.engine.INFO_ALL)
        after_ponderhit = lines.ponderhits > hits_before
        if "score" not in result.info or not result.info.get("pv"):
            failures.append("move %d (%s, after ponderhit: %s): no score or pv in %r"
                            % (ply + 1, result.move, after_ponderhit, result.info))
        if result.move is None:
            failures.append("move %d: no move" % (ply + 1))
            break
        board.push(result.move)
        if board.is_game_over() or result.ponder is None or result.ponder not in board.legal_moves:
            break
        time.sleep(PAUSES[ply % len(PAUSES)])
        board.push(result.ponder)
        if board.is_game_over():
            break
    engine.quit()

    print("%d moves, %d ponderhits" % (len(board.move_stack), lines.ponderhits))
    failures += ["unexpected engine output: " + line for line in lines.unexpected]
    if lines.ponderhits < PONDERHITS_MIN:
        failures.append("only %d ponderhits" % lines.ponderhits)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
