#!/usr/bin/env node
// Protocol stress: random but well-formed command sequences sent to the engine
// through its pipes, some of them in the middle of a search. Checks that every
// "go" gets exactly one "bestmove", that every best move (and ponder move) is
// legal in the position searched, that every "isready" is answered promptly,
// and that the process neither hangs nor dies. Given the shared table
// directory (--tables), it also switches "Bitbases Path" between Syzygy,
// Gaviota and mixed directories and bad ones (no table file, a Syzygy file
// cut short, the default path), and starts some positions with five men or
// fewer, so that searches probe whatever was loaded.
//
// With --split every command line is written in pieces cut at random byte
// boundaries, with short pauses between them, and during some searches the
// first bytes of an "isready" are sent while its rest is held back until the
// bestmove has come: a search that waited for the end of a line would miss
// its bestmove deadline.
//
//   node stress.mjs ENGINE [--rounds N] [--seed S] [--patience F] [--log FILE]
//                          [--chess PATH_TO_CHESS_JS] [--split] [--tables SHARED_DATA_DIR]

import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { fileURLToPath, pathToFileURL } from 'node:url';
import path from 'node:path';
import os from 'node:os';
import {
  appendFileSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, symlinkSync, writeFileSync,
} from 'node:fs';

const args = process.argv.slice(2);
const engine = args[0];
const opt = (name, fallback) => {
  const i = args.indexOf('--' + name);
  return i >= 0 ? args[i + 1] : fallback;
};
const rounds = Number(opt('rounds', 300));
// Sanitizer builds run many times slower: every wait is multiplied by this.
const patience = Number(opt('patience', 1));
// The wait for a readyok. A hang is what it looks for, not speed: after
// "setoption name Hash value 2000" the isready that follows waits for a
// table of 1024 MB to be allocated and cleared, 2.3 s on a quiet machine
// and more than 5 s on a loaded one, where a shorter wait failed the test.
const readyokWaitMs = 30000;
const split = args.includes('--split');
const logFile = opt('log', null);  // every line both ways, for replaying a failure
const log = (text) => { if (logFile) appendFileSync(logFile, `${Date.now()} ${text}\n`); };
let seed = Number(opt('seed', 1)) >>> 0;
const here = path.dirname(fileURLToPath(import.meta.url));
const chessPath = opt('chess', path.join(here, '../../../shared/tools/vendor/chess.js'));
const { Chess } = await import(pathToFileURL(chessPath).href);

function random(n) {  // xorshift32: the same seed gives the same run
  seed ^= seed << 13; seed >>>= 0;
  seed ^= seed >>> 17;
  seed ^= seed << 5; seed >>>= 0;
  return seed % n;
}
const pick = (items) => items[random(items.length)];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const START_FENS = [
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
  'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1',
  '8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1',
  'r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1',
  '8/8/8/8/8/5k2/6q1/7K w - - 0 1',            // White has no legal move: stalemate
  '7k/5Q2/6K1/8/8/8/8/8 b - - 0 1',            // Black to move, stalemated
  '4k3/8/8/8/8/8/4P3/4K3 w - - 0 1',
  '6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1',     // mate in one
];

// Table directories to switch between, built from the shared files.
const tables = opt('tables', null);
const bitbaseDirs = [];
let tableWork = null;
if (tables) {
  tableWork = mkdtempSync(path.join(os.tmpdir(), 'vesk_stress_tables_'));
  const linked = (name, sources, skip = []) => {
    const dir = path.join(tableWork, name);
    mkdirSync(dir);
    for (const source of sources) {
      for (const file of readdirSync(source)) {
        if (!skip.includes(file)) symlinkSync(path.join(source, file), path.join(dir, file));
      }
    }
    return dir + '/';
  };
  const syzygy = path.join(tables, 'syzygy'), gaviota = path.join(tables, 'gaviota');
  const cut = linked('truncated', [syzygy], ['KQvKR.rtbw']);
  // 1040 bytes: a length libfathom's own size check lets through.
  writeFileSync(path.join(cut, 'KQvKR.rtbw'), readFileSync(path.join(syzygy, 'KQvKR.rtbw')).subarray(0, 1040));
  bitbaseDirs.push(syzygy + '/', gaviota + '/', linked('both', [syzygy, gaviota]), cut,
                   linked('empty', []), 'c:/egbb/');
  START_FENS.push(
    '8/8/8/4k3/8/8/8/K6R w - - 0 1',            // K+R vs K
    '8/8/3k4/8/8/8/r7/KQ6 w - - 0 1',           // K+Q vs K+R
    '8/5k2/8/2p5/8/8/5P2/4K3 w - - 0 1',        // K+P vs K+P
    '4k3/8/8/8/3r4/8/4P3/4K2R w - - 0 1',       // five men
  );
}

const proc = spawn(engine, [], { stdio: ['pipe', 'pipe', 'inherit'] });
const lines = [];
let waiter = null;
let exited = null;
createInterface({ input: proc.stdout }).on('line', (line) => {
  log('> ' + line);
  lines.push(line);
  if (waiter) waiter();
});
proc.on('exit', (code, signal) => { exited = { code, signal }; if (waiter) waiter(); });

const failures = [];
function fail(message) {
  failures.push(message);
  console.error('FAIL: ' + message);
}
function write(text) { proc.stdin.write(text); }

// One command line; with --split in one to four pieces, 0 to 15 ms apart.
async function send(line) {
  log('< ' + line);
  const text = line + '\n';
  if (!split) { write(text); return; }
  const cuts = [];
  for (let n = random(4); n > 0; n--) cuts.push(1 + random(text.length - 1));
  cuts.sort((a, b) => a - b);
  let at = 0;
  for (const cut of cuts) {
    write(text.slice(at, cut));
    at = cut;
    await sleep(random(16));
  }
  write(text.slice(at));
}

// Waits until a line matching the test arrives; returns it, or null on timeout.
// Only the matched line is taken: a "bestmove" that came before an awaited
// "readyok" must still be there for the bestmove check.
async function expect(test, ms) {
  const deadline = Date.now() + ms;
  for (;;) {
    const i = lines.findIndex(test);
    if (i >= 0) return lines.splice(i, 1)[0];
    if (exited) return null;
    const left = deadline - Date.now();
    if (left <= 0) return null;
    await new Promise((resolve) => {
      waiter = resolve;
      setTimeout(resolve, Math.min(left, 50));
    });
    waiter = null;
  }
}

function legalLans(chess) { return chess.moves({ verbose: true }).map((m) => m.lan); }

function checkBestmove(line, chess, where) {
  const words = line.split(' ');
  const best = words[1];
  const legal = legalLans(chess);
  if (legal.length === 0) {
    if (best !== '0000') fail(`${where}: "${line}" with no legal move in ${chess.fen()}`);
    return;
  }
  if (!legal.includes(best)) { fail(`${where}: illegal best move "${line}" in ${chess.fen()}`); return; }
  if (words[2] === 'ponder') {
    const after = new Chess(chess.fen());
    after.move(best);
    if (!legalLans(after).includes(words[3])) fail(`${where}: illegal ponder move "${line}" in ${chess.fen()}`);
  }
}

async function isready(where) {
  await send('isready');
  if (!(await expect((l) => l === 'readyok', readyokWaitMs * patience))) {
    fail(`${where}: no readyok within ${(readyokWaitMs / 1000) * patience} s`);
  }
}

function randomPosition() {
  const chess = new Chess(pick(START_FENS));
  const plies = random(12);
  let text = `position fen ${chess.fen()}`;
  const played = [];
  for (let i = 0; i < plies; i++) {
    const legal = chess.moves({ verbose: true });
    if (legal.length === 0) break;
    const move = pick(legal);
    chess.move(move.lan);
    played.push(move.lan);
  }
  if (played.length > 0) text += ' moves ' + played.join(' ');
  return { chess, text };
}

function randomGo(chess) {
  const side = chess.turn() === 'w' ? 'wtime' : 'btime';
  switch (random(7)) {
    case 0: return { text: `go depth ${1 + random(4)}`, kind: 'normal' };
    case 1: return { text: `go movetime ${5 + random(60)}`, kind: 'normal' };
    case 2: return { text: `go ${side} ${200 + random(3000)} winc ${random(50)} binc ${random(50)}`, kind: 'normal' };
    case 3: return { text: `go wtime ${500 + random(2000)} btime ${500 + random(2000)} movestogo ${1 + random(40)}`, kind: 'normal' };
    case 4: return { text: 'go infinite', kind: 'infinite' };
    case 5: return { text: `go ponder ${side} ${1000 + random(2000)}`, kind: 'ponder' };
    default: return { text: `go depth ${1 + random(3)} searchmoves e2e4`, kind: 'normal' };
  }
}

await send('uci');
if (!(await expect((l) => l === 'uciok', 5000 * patience))) fail('no uciok');
await isready('start');

let searches = 0;
for (let round = 0; round < rounds && !exited; round++) {
  const where = `round ${round}`;
  // Between searches: options, position, the odd isready.
  if (random(4) === 0) {
    await send(pick([
      `setoption name Hash value ${pick([1, 4, 8, 16, 2000])}`,
      `setoption name MultiPV value ${pick([0, 1, 2, 3, 11])}`,
      `setoption name Number of Threads value ${pick([1, 2, 3, 4, 17])}`,
      'ucinewgame',
    ]));
  }
  if (bitbaseDirs.length > 0 && random(3) === 0) {
    await send(`setoption name Bitbases Path value ${pick(bitbaseDirs)}`);
  }
  const { chess, text } = randomPosition();
  await send(text);
  if (random(3) === 0) await isready(where);
  const go = randomGo(chess);
  await send(go.text);
  searches++;
  // Mid-search traffic at a random moment.
  await sleep(random(30));
  if (random(3) === 0) await isready(`${where} mid-search`);
  if (go.kind === 'infinite') {
    if (await expect((l) => l.startsWith('bestmove'), random(40))) fail(`${where}: bestmove before stop in infinite search`);
    await send('stop');
  } else if (go.kind === 'ponder') {
    await send(random(2) === 0 ? 'ponderhit' : 'stop');
  } else if (random(4) === 0) {
    await send('stop');
  }
  // The first bytes of a line whose rest comes only after the bestmove.
  let held = null;
  if (split && random(2) === 0) {
    const cut = 1 + random(6);
    log(`< (part) ${'isready'.slice(0, cut)}`);
    write('isready'.slice(0, cut));
    held = 'isready'.slice(cut) + '\n';
  }
  const best = await expect((l) => l.startsWith('bestmove'), 20000 * patience);
  if (!best) {
    fail(`${where}: no bestmove for "${go.text}" after "${text}"${held ? ' while part of a line waited' : ''}`);
    break;
  }
  checkBestmove(best, chess, where);
  if (held) {
    write(held);
    if (!(await expect((l) => l === 'readyok', readyokWaitMs * patience))) fail(`${where}: no readyok for the completed line`);
  }
  // A stray stop or ponderhit when idle must not produce a second bestmove.
  if (random(5) === 0) await send(pick(['stop', 'ponderhit']));
}

await isready('end');
if (lines.some((l) => l.startsWith('bestmove'))) fail('a bestmove arrived that no go asked for');
await send('quit');
await expect(() => false, 3000 * patience);
if (!exited) { fail('engine did not exit after quit'); proc.kill('SIGKILL'); }
else if (exited.code !== 0) fail(`engine exited with ${exited.code ?? exited.signal}`);

if (tableWork) rmSync(tableWork, { recursive: true, force: true });
console.log(`${searches} searches, ${failures.length} failures`);
process.exit(failures.length === 0 ? 0 : 1);
