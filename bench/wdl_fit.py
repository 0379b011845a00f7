#!/usr/bin/env python3
"""The win/draw/loss model: summary of the self-play positions, the fit and
its check on held-out games.

    python3 bench/wdl_fit.py summarize /tmp/wdl_positions.txt > bench/wdl_data.txt
    python3 bench/wdl_fit.py fit bench/wdl_data.txt

summarize reads the lines of bench/wdl_selfplay.py (game ply score material
result), draws at most 16 positions of each game at random (so that a long
game does not outweigh short ones) and counts wins, draws and losses per
bin of 20 centipawns and 4 units of material (a bin is named by its
middle): every game whose number is 3 modulo 4 is held out of the fit. The
summary is what the tree keeps.

fit finds the model's constants on the fit set and prints them, with the
held-out table: per score bucket the predicted and the observed win and loss
rates.

The model, for the side to move with score s (centipawns) and material m
(pawns 1, minor pieces 3, rooks 5, queens 9; both sides, at most 78):

    x = min(m, 78) / 78
    k(m) = k0 + k1 x
    t = sign(s) |s|^k                the score on a scale that grows slower
                                     than the centipawns (k below 1)
    a(m) = a0 + a1 x + a2 x^2        t of an even chance to win
    b(m) = b0 + b1 x + b2 x^2        how fast the chance grows with t
    win  = 1 / (1 + exp(-(t - a) / b))
    loss = 1 / (1 + exp(-(-t - a) / b))
    draw = 1 - win - loss

A plain logistic in s (k = 1) rises too slowly around the midpoint and too
fast in the tails, the more so the fewer men are left: in the games, a
score of one to two pawns wins more often than it predicts, and large
scores win less often (long endings in which the stronger side makes no
progress).
"""

import math
import random
import sys

SCORE_BIN = 20        # centipawns per summary bin
MATERIAL_BIN = 4      # material units per summary bin
HELD_OUT_MODULO = 4   # games with number % 4 == 3 are held out
HELD_OUT_REST = 3
MATERIAL_MAX = 78
# At most this many positions of a game, drawn at random: a long game that
# shuffles for a hundred plies at one score would otherwise outweigh many
# short ones.
POSITIONS_PER_GAME = 16
BUCKET = 3 * SCORE_BIN  # centipawns per bucket of the held-out table
BUCKET_MIN_POSITIONS = 200
# Points where the engine's figures must equal the model's (its unit test).
CHECK_POINTS = [(0, 78), (35, 78), (100, 78), (-250, 60), (100, 30), (300, 12), (-60, 6)]


def score_bin(score):
    """The middle of the score's bin: bins are [m - 10, m + 10)."""
    return math.floor((score + SCORE_BIN / 2) / SCORE_BIN) * SCORE_BIN


def sampled_games(path):
    """Each game's positions, at most POSITIONS_PER_GAME of them."""
    games = {}
    with open(path) as f:
        for line in f:
            game, _ply, score, material, result = map(int, line.split())
            games.setdefault(game, []).append((score, material, result))
    for game in sorted(games):
        positions = games[game]
        if len(positions) > POSITIONS_PER_GAME:
            positions = random.Random(game).sample(positions, POSITIONS_PER_GAME)
        yield game, positions


def summarize(path):
    counts = {}
    for game, positions in sampled_games(path):
        part = "held" if game % HELD_OUT_MODULO == HELD_OUT_REST else "fit"
        for score, material, result in positions:
            key = (part, score_bin(score), material // MATERIAL_BIN * MATERIAL_BIN + MATERIAL_BIN // 2)
            row = counts.setdefault(key, [0, 0, 0])
            row[1 - result] += 1  # result 1 -> wins, 0 -> draws, -1 -> losses
    print("# part score material wins draws losses")
    for key in sorted(counts):
        print(*key, *counts[key])


def read_summary(path):
    rows = {"fit": [], "held": []}
    with open(path) as f:
        for line in f:
            if line.startswith("#"):
                continue
            part, score, material, w, d, l = line.split()
            rows[part].append((int(score), int(material), int(w), int(d), int(l)))
    return rows


def sigmoid(z):
    if z < -60:
        return 0.0
    if z > 60:
        return 1.0
    return 1.0 / (1.0 + math.exp(-z))


def model(p, score, material):
    x = min(material, MATERIAL_MAX) / MATERIAL_MAX
    score = math.copysign(abs(score) ** (p[6] + p[7] * x), score)
    a = p[0] + p[1] * x + p[2] * x * x
    b = p[3] + p[4] * x + p[5] * x * x
    b = max(b, 1.0)
    win = sigmoid((score - a) / b)
    loss = sigmoid((-score - a) / b)
    return win, max(1.0 - win - loss, 0.0), loss


def neg_log_likelihood(p, rows):
    total = 0.0
    for score, material, w, d, l in rows:
        win, draw, loss = model(p, score, material)
        for n, q in ((w, win), (d, draw), (l, loss)):
            if n:
                total -= n * math.log(max(q, 1e-12))
    return total


def nelder_mead(f, start, step, iterations=3000, tolerance=1e-7):
    n = len(start)
    simplex = [list(start)]
    for i in range(n):
        point = list(start)
        point[i] += step[i]
        simplex.append(point)
    values = [f(p) for p in simplex]
    for _ in range(iterations):
        order = sorted(range(n + 1), key=lambda i: values[i])
        simplex = [simplex[i] for i in order]
        values = [values[i] for i in order]
        if abs(values[-1] - values[0]) <= tolerance * (abs(values[0]) + 1e-9):
            break
        centre = [sum(p[i] for p in simplex[:-1]) / n for i in range(n)]
        worst = simplex[-1]
        reflected = [c + (c - w) for c, w in zip(centre, worst)]
        fr = f(reflected)
        if fr < values[0]:
            expanded = [c + 2 * (c - w) for c, w in zip(centre, worst)]
            fe = f(expanded)
            simplex[-1], values[-1] = (expanded, fe) if fe < fr else (reflected, fr)
        elif fr < values[-2]:
            simplex[-1], values[-1] = reflected, fr
        else:
            contracted = [c + 0.5 * (w - c) for c, w in zip(centre, worst)]
            fc = f(contracted)
            if fc < values[-1]:
                simplex[-1], values[-1] = contracted, fc
            else:
                best = simplex[0]
                simplex = [best] + [[b + 0.5 * (q - b) for b, q in zip(best, p)] for p in simplex[1:]]
                values = [values[0]] + [f(p) for p in simplex[1:]]
    i = min(range(n + 1), key=lambda i: values[i])
    return simplex[i], values[i]


def held_out_table(p, rows):
    buckets = {}
    for score, material, w, d, l in rows:
        key = math.floor((score + BUCKET / 2) / BUCKET) * BUCKET  # bins never straddle buckets
        win, _draw, loss = model(p, score, material)
        n = w + d + l
        b = buckets.setdefault(key, [0, 0, 0, 0.0, 0.0])
        b[0] += n
        b[1] += w
        b[2] += l
        b[3] += n * win
        b[4] += n * loss
    lines = ["| score bucket | positions | predicted win | observed win | predicted loss | observed loss |",
             "|---|---|---|---|---|---|"]
    worst = 0.0
    for key in sorted(buckets):
        n, w, l, pw, pl = buckets[key]
        if n < BUCKET_MIN_POSITIONS:
            continue
        dw, dl = 100 * (pw / n - w / n), 100 * (pl / n - l / n)
        worst = max(worst, abs(dw), abs(dl))
        lines.append(f"| {key - BUCKET // 2} .. {key + BUCKET // 2 - 1} | {n} | {100 * pw / n:.1f} % | "
                     f"{100 * w / n:.1f} % | {100 * pl / n:.1f} % | {100 * l / n:.1f} % |")
    return lines, worst


def fit(path):
    rows = read_summary(path)
    positions = sum(w + d + l for _s, _m, w, d, l in rows["fit"])
    held = sum(w + d + l for _s, _m, w, d, l in rows["held"])
    start = [150.0, 0.0, 0.0, 100.0, 0.0, 0.0, 1.0, 0.0]
    step = [50.0, 50.0, 50.0, 30.0, 30.0, 30.0, 0.1, 0.1]
    p, nll = nelder_mead(lambda q: neg_log_likelihood(q, rows["fit"]), start, step)
    # A second start from the first result leaves a collapsed simplex behind.
    p, nll = nelder_mead(lambda q: neg_log_likelihood(q, rows["fit"]), p, [s / 4 for s in step])
    # The engine keeps the constants as printed: every figure below is theirs.
    p = [round(v, 4) for v in p]
    print(f"fit set: {positions} positions; held out: {held} positions")
    print(f"mean log loss on the fit set: {nll / positions:.4f}")
    print("constants: a0 a1 a2 b0 b1 b2 k0 k1 =", " ".join(f"{v:.4f}" for v in p))
    for score, material in CHECK_POINTS:
        win, draw, loss = model(p, score, material)
        w, l = round(1000 * win), round(1000 * loss)
        print(f"check: score {score} material {material} -> {w} {1000 - w - l} {l}")
    lines, worst = held_out_table(p, rows["held"])
    print("\n".join(lines))
    print(f"largest difference where a bucket holds >= {BUCKET_MIN_POSITIONS} positions: {worst:.1f} points")


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("summarize", "fit"):
        sys.exit(__doc__)
    summarize(sys.argv[2]) if sys.argv[1] == "summarize" else fit(sys.argv[2])


if __name__ == "__main__":
    main()
