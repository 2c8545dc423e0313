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
// The global process, not the module node:process: importing the module
// reads every property of process, standard input among them, which opens
// descriptor 0 as a stream and makes it non-blocking, so that a read of the
// program would find no input instead of waiting for it.
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';

import { utcOffset } from './local-time.mjs';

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

const imports = { ...wasi.getImportObject(), exercices: { utc_offset: cLibraryUtcOffset } };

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
try {
    process.exitCode = wasi.start(instance);
} catch (error) {
    // A trap (abort(), an unreachable instruction) ends the program as a
    // signal ends a native one: abort's SIGABRT gives 128 + 6.
    process.stderr.write(`wasi-run.mjs: ${path}: ${error.message}\n`);
    process.exitCode = 134;
}
