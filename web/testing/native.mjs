// Runs the native programs for the browser test, in a temporary directory
// holding the given files, two ways: at a terminal, to see the screen a user
// sees, and with standard input from a pipe, to get standard output byte for
// byte.

import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

function workDirectory(files) {
  const directory = fs.mkdtempSync(path.join(os.tmpdir(), "exercices-native-"));
  for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(directory, name), text, "latin1");
  return directory;
}

function filesOf(directory) {
  const files = {};
  for (const name of fs.readdirSync(directory)) files[name] = fs.readFileSync(path.join(directory, name), "latin1");
  return files;
}

// The number of the read system call, by processor.
const readCall = { x64: "0", arm64: "63", s390x: "3", arm: "3" }[process.arch];

// Whether process pid is blocked reading its descriptor 0.
function readingInput(pid) {
  try {
    const [call, fd] = fs.readFileSync(`/proc/${pid}/syscall`, "latin1").split(" ");
    return call === readCall && fd === "0x0";
  } catch {
    return false;
  }
}

// How many read requests process pid has completed.
function readsDone(pid) {
  try {
    return Number(fs.readFileSync(`/proc/${pid}/io`, "latin1").match(/^syscr: (\d+)/m)[1]);
  } catch {
    return -1;
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Runs program at a terminal (a pseudo-terminal that script(1) opens, in its
// usual mode: echo, line editing, Ctrl-D for the end of input), standard
// error to a file. Each step's bytes are typed once the program waits for
// input, that is once it is blocked reading descriptor 0, has completed a
// read since the previous step was typed, and its output has reached the
// terminal. Resolves to { screen, error, status, files }: the
// terminal's bytes as ISO 8859-1 text, standard error, the exit status, the
// working directory's files afterwards, and the interval of time, in
// milliseconds since 1970, from the last step typed (or the start) to the
// end.
export async function atTerminal(program, { args = [], steps = [], files = {}, env = {} }) {
  const directory = workDirectory(files);
  const quote = (word) => `'${word.replace(/'/g, "'\\''")}'`;
  const command = `exec ${[program, ...args].map(quote).join(" ")} 2>${quote(path.join(directory, ".stderr"))}`;
  const child = spawn("script", ["--quiet", "--return", "--echo", "always", "--command", command, "/dev/null"], {
    cwd: directory,
    env: { ...process.env, ...env },
  });
  const chunks = [];
  let lastOutput = Date.now();
  child.stdout.on("data", (chunk) => {
    chunks.push(chunk);
    lastOutput = Date.now();
  });
  child.stderr.on("data", (chunk) => process.stderr.write(chunk));
  const exited = new Promise((resolve) => child.on("exit", (code) => resolve(code)));
  let running = true;
  exited.then(() => (running = false));

  const deadline = Date.now() + 10000;
  let reads = -1;
  let lastStep = Date.now();
  try {
    for (const step of steps) {
      for (;;) {
        if (!running) throw new Error(`${path.basename(program)} ended before it read ${JSON.stringify(step)}`);
        if (Date.now() > deadline) throw new Error(`${path.basename(program)} did not ask for ${JSON.stringify(step)}`);
        const pid = fs.readFileSync(`/proc/${child.pid}/task/${child.pid}/children`, "latin1").trim();
        if (pid && readingInput(pid) && readsDone(pid) > reads && Date.now() - lastOutput > 50) {
          reads = readsDone(pid);
          break;
        }
        await sleep(10);
      }
      lastStep = Date.now();
      child.stdin.write(Buffer.from(step, "latin1"));
    }
  } catch (e) {
    child.kill();
    throw e;
  }
  const timer = setTimeout(() => child.kill(), Math.max(deadline - Date.now(), 1000));
  const status = await exited;
  const end = Date.now();
  clearTimeout(timer);
  child.stdin.end();
  const error = fs.readFileSync(path.join(directory, ".stderr"), "latin1");
  fs.rmSync(path.join(directory, ".stderr"));
  const result = {
    screen: Buffer.concat(chunks).toString("latin1"),
    error,
    status,
    files: filesOf(directory),
    interval: [lastStep, end],
  };
  fs.rmSync(directory, { recursive: true, force: true });
  return result;
}

// Runs program with input, a string of ISO 8859-1 characters, on a pipe.
// Returns { output, error, status, files, interval }.
export function throughPipes(program, { args = [], input = "", files = {}, env = {} }) {
  const directory = workDirectory(files);
  const start = Date.now();
  const run = spawnSync(program, args, {
    cwd: directory,
    input: Buffer.from(input, "latin1"),
    env: { ...process.env, ...env },
    timeout: 10000,
  });
  if (run.error) throw run.error;
  const result = {
    output: run.stdout.toString("latin1"),
    error: run.stderr.toString("latin1"),
    status: run.status,
    files: filesOf(directory),
    interval: [start, Date.now()],
  };
  fs.rmSync(directory, { recursive: true, force: true });
  return result;
}

// The lines a terminal shows after receiving text: a carriage return goes
// back to the start of the line, a backspace one column left, other
// characters overwrite what is under the cursor. Blanks at the ends of lines
// and empty lines at the end are left out, as the page's screenText() does.
export function screenLines(text) {
  const lines = [[]];
  let column = 0;
  for (const character of text) {
    const line = lines[lines.length - 1];
    if (character === "\n") {
      lines.push([]);
      column = 0;
    } else if (character === "\r") {
      column = 0;
    } else if (character === "\b") {
      column = Math.max(column - 1, 0);
    } else {
      while (line.length < column) line.push(" ");
      line[column++] = character;
    }
  }
  const result = lines.map((line) => line.join("").trimEnd());
  while (result.length > 0 && result[result.length - 1] === "") result.pop();
  return result;
}
