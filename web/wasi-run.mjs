#!/usr/bin/env node
// web/wasi-run.mjs PROGRAM.wasm [ARGUMENT...] runs a program of the
// WebAssembly build (build/wasm/bin/) under Node's WASI as the native program
// runs from a shell: with the arguments, this process's standard input,
// output and error, its environment, and the working directory, and with the
// program's exit status as this process's own.
//
// Local time follows TZ as the native program's does: the programs ask the
// host for the offset of local time (import exercices.utc_offset, as on the
// page, web/local-time.mjs), and the runner asks the C library.
//
// FIXED_CLOCK, as the native tests' preloaded clock reads it
// (testing/fixed_clock.cc), fixes the calendar clock: seconds since 1970
// separated by commas, the first for the program's first reading, the next
// for the next, the last from then on.
//
// A step module (bin/NAME.steps.wasm, web/steps/) imports four functions
// more: exercices.step before each statement, whose answer says what the
// program does there, exercices.variables, which receives the variables,
// exercices.pause, and exercices.first_site, which places a file's sites in
// the site table steps.json, beside the module's folder. By default every step goes on at once. EXERCICES_STEPS
// gives another answer at every step: "report" asks for the variables, which
// are then read and checked (web/steps/records.mjs); "pause" asks for them
// and for a pause, which suspends the program through asyncify as the page
// does, and resumes it at once. EXERCICES_STEPS_SHOW=FILE:LINE[:N] asks for
// the variables at the Nth step (the first by default) on that line of that
// source, which the site table steps.json, beside the module's folder, tells,
// and the files of the working directory then; EXERCICES_STEPS_SHOW=all asks
// for the variables at every step. EXERCICES_STEPS_LOG=PATH writes to PATH at
// the end, in JSON, how many steps, reports and pauses the run made, the
// snapshot shown (web/steps/records.mjs; for "all", the list of every
// step's) and the files then.
//
// The global process, not the module node:process: importing the module
// reads every property of process, standard input among them, which opens
// descriptor 0 as a stream and makes it non-blocking, so that a read of the
// program would find no input instead of waiting for it.
import { spawnSync } from 'node:child_process';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';

import { STEP_PAUSE, STEP_REPORT, Suspendable, firstSites } from './host-protocol.mjs';
import { utcOffset } from './local-time.mjs';
import { decodeRecords, snapshotOf } from './steps/records.mjs';

// Node warns on standard error that its WASI is experimental; the program's
// standard error must hold only what the program writes. The module is
// loaded once the warning has nowhere to go.
process.removeAllListeners('warning');
const { WASI } = await import('node:wasi');

const [path, ...args] = process.argv.slice(2);
if (path === undefined) {
    process.stderr.write('usage: wasi-run.mjs PROGRAM.wasm [ARGUMENT...]\n');
    process.exit(2);
}

const wasi = new WASI({
    version: 'preview1',
    args: [path, ...args],
    env: process.env,
    // Named "." so that the program's relative paths (triFus.f1) resolve in
    // the working directory.
    preopens: { '.': process.cwd() },
    returnOnExit: true,
});

// The offset of local time east of UTC at an instant, as the C library gives
// it to a native program: GNU date reads TZ (a zone name, a POSIX rule, a
// zone file by its path) and /etc/localtime as the native program's
// localtime_r does. Node's own dates follow only the zones its ICU knows;
// they serve where GNU date is missing.
function cLibraryUtcOffset(seconds) {
    const date = spawnSync('date', ['-d', `@${seconds}`, '+%::z'], { encoding: 'latin1' });
    const offset = /^([+-])(\d\d):(\d\d):(\d\d)\n$/.exec(date.stdout ?? '');
    if (date.status !== 0 || offset === null) return utcOffset(seconds);
    const [, sign, hours, minutes, secs] = offset;
    return (sign === '-' ? -1 : 1) * (Number(hours) * 3600 + Number(minutes) * 60 + Number(secs));
}

const stepAnswers = { '': 0, report: STEP_REPORT, pause: STEP_REPORT | STEP_PAUSE };
const stepAnswer = stepAnswers[process.env.EXERCICES_STEPS ?? ''];
if (stepAnswer === undefined) {
    process.stderr.write('wasi-run.mjs: EXERCICES_STEPS is report, pause or empty\n');
    process.exit(2);
}

// The sites of the step asked for by EXERCICES_STEPS_SHOW, and which of their
// steps it is.
function shownSites(request, table) {
    if (request === 'all') return null;
    const [, file, line, occurrence = '1'] = /^(.*?):(\d+)(?::(\d+))?$/.exec(request) ?? [];
    if (file === undefined) {
        process.stderr.write('wasi-run.mjs: EXERCICES_STEPS_SHOW is FILE:LINE[:N]\n');
        process.exit(2);
    }
    const sites = new Set();
    table.sites.forEach(([index, first], site) => {
        if (table.files[index] === file && first === Number(line)) sites.add(site);
    });
    return { sites, occurrence: Number(occurrence), seen: 0 };
}
const showAll = process.env.EXERCICES_STEPS_SHOW === 'all';
// The site table of the step modules, beside the module's folder, which
// places the steps and the snapshots shown; read by a step module only.
let table = null;
const siteTable = () => (table ??= JSON.parse(readFileSync(join(dirname(path), '..', 'steps.json'), 'utf8')));
const shown = process.env.EXERCICES_STEPS_SHOW ? shownSites(process.env.EXERCICES_STEPS_SHOW, siteTable()) : null;
let firstSite = null;

const tally = { steps: 0, reports: 0, pauses: 0, shown: showAll ? [] : null };
let showing = false;
let site = -1;
let program;
const steps = {
    step(at) {
        tally.steps++;
        site = at;
        if (showAll) return stepAnswer | STEP_REPORT;
        if (shown !== null && shown.sites.has(site) && ++shown.seen === shown.occurrence) {
            showing = true;
            return stepAnswer | STEP_REPORT;
        }
        return stepAnswer;
    },
    variables(records, count) {
        tally.reports++;
        const snapshot = snapshotOf({ step: tally.steps, site, table, frames: decodeRecords(memory, records, count) });
        if (showAll) tally.shown.push(snapshot);
        if (showing) {
            tally.shown = snapshot;
            tally.files = Object.fromEntries(readdirSync('.').sort().map((name) => [name, readFileSync(name, 'latin1')]));
        }
        showing = false;
    },
    first_site(file, length) {
        firstSite ??= firstSites(siteTable());
        return firstSite(memory, file, length);
    },
    // Suspends the program, as the page does, or on the rewind that resumes
    // it, lets it go on.
    pause() {
        if (program.resuming()) return;
        tally.pauses++;
        program.suspend('pause');
    },
};

const imports = { ...wasi.getImportObject(), exercices: { utc_offset: cLibraryUtcOffset, ...steps } };

let memory;
if (process.env.FIXED_CLOCK !== undefined) {
    const readings = process.env.FIXED_CLOCK.split(',').filter((s) => s !== '').map((s) => BigInt(parseInt(s, 10) || 0));
    const realClock = imports.wasi_snapshot_preview1.clock_time_get;
    let next = 0;
    let now = 0n;
    const realtime = 0;
    imports.wasi_snapshot_preview1.clock_time_get = (id, precision, result) => {
        if (id !== realtime) return realClock(id, precision, result);
        if (next < readings.length) now = readings[next++];
        new DataView(memory.buffer).setBigUint64(result, BigInt.asUintN(64, now * 1000000000n), true);
        return 0;
    };
}

let module;
try {
    module = new WebAssembly.Module(readFileSync(path));
} catch (error) {
    process.stderr.write(`wasi-run.mjs: ${path}: ${error.message}\n`);
    process.exit(127);
}
const instance = new WebAssembly.Instance(module, imports);
memory = instance.exports.memory;
program = new Suspendable(instance.exports);
// A pause resumes at once.
const start = () => {
    while (program.run() !== null);
};
try {
    process.exitCode = wasi.start({ exports: { memory, _start: start } });
} catch (error) {
    // A trap (abort(), an unreachable instruction) ends the program as a
    // signal ends a native one: abort's SIGABRT gives 128 + 6.
    process.stderr.write(`wasi-run.mjs: ${path}: ${error.message}\n`);
    process.exitCode = 134;
}
if (process.env.EXERCICES_STEPS_LOG) {
    const json = JSON.stringify(tally, (key, value) => (typeof value === 'bigint' ? String(value) : value));
    writeFileSync(process.env.EXERCICES_STEPS_LOG, json + '\n');
}
