#!/usr/bin/env node
// Plays many fast games inside ONE engine process (the engine plays both
// sides, "ucinewgame" between games) and reports the resident size after the
// first and after the last game, so that memory growth across games shows.
//
//   node bench/soak_memory.mjs ENGINE [--games N] [--movetime MS] [--threads T] [--chess PATH]

import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { readFileSync } from 'node:fs';
import { fileURLToPath, pathToFileURL } from 'node:url';
import path from 'node:path';

const args = process.argv.slice(2);
const engine = args[0];
const opt = (name, fallback) => {
  const i = args.indexOf('--' + name);
  return i >= 0 ? args[i + 1] : fallback;
};
const games = Number(opt('games', 50));
const movetime = Number(opt('movetime', 10));
const threads = Number(opt('threads', 1));
const here = path.dirname(fileURLToPath(import.meta.url));
const chessPath = opt('chess', path.join(here, '../../shared/tools/vendor/chess.js'));
const { Chess } = await import(pathToFileURL(chessPath).href);

const proc = spawn(engine, [], { stdio: ['pipe', 'pipe', 'inherit'] });
const waiters = [];
let exited = null;
createInterface({ input: proc.stdout }).on('line', (line) => {
  const i = waiters.findIndex((w) => w.test(line));
  if (i >= 0) waiters.splice(i, 1)[0].resolve(line);
});
proc.on('exit', (code, signal) => { exited = code ?? signal; for (const w of waiters.splice(0)) w.resolve(null); });
const send = (line) => proc.stdin.write(line + '\n');
const wait = (test, ms) => new Promise((resolve) => {
  const w = { test, resolve };
  waiters.push(w);
  setTimeout(() => { const i = waiters.indexOf(w); if (i >= 0) { waiters.splice(i, 1); resolve(null); } }, ms);
});
const rssKb = () => Number(readFileSync(`/proc/${proc.pid}/status`, 'utf8').match(/VmRSS:\s+(\d+)/)[1]);

let faults = 0;
send('uci');
await wait((l) => l === 'uciok', 10000);
send(`setoption name Number of Threads value ${threads}`);
send('setoption name OwnBook value false');
let first = null;
for (let game = 0; game < games && exited === null; game++) {
  send('ucinewgame');
  send('isready');
  if (!(await wait((l) => l === 'readyok', 10000))) { faults++; break; }
  const chess = new Chess();
  const moves = [];
  while (!chess.isGameOver() && moves.length < 300) {
    send(`position startpos${moves.length ? ' moves ' + moves.join(' ') : ''}`);
    send(`go movetime ${movetime}`);
    const line = await wait((l) => l.startsWith('bestmove'), 10000);
    if (!line) { faults++; console.error(`game ${game}: no bestmove`); break; }
    const best = line.split(' ')[1];
    try { chess.move(best); } catch { faults++; console.error(`game ${game}: illegal ${best} in ${chess.fen()}`); break; }
    moves.push(best);
  }
  if (first === null) first = rssKb();
}
const last = exited === null ? rssKb() : null;
send('quit');
await new Promise((r) => setTimeout(r, 500));
if (exited !== null && exited !== 0) faults++;
console.log(JSON.stringify({ games, threads, movetime, rss_after_first_game_kb: first, rss_after_last_game_kb: last, faults }));
process.exit(faults === 0 ? 0 : 1);
