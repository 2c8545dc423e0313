// repartition1, repartition2: the machines' time chart.

import { element, emptyPicture, enumeration, group, read, text, tickStep, width, within } from "./svg.js";

export const reads = [
  { name: "NBMACHINES", type: "integer" },
  { name: "NBTACHES", type: "integer" },
  { name: "DUREEMIN", type: "integer" },
  { name: "NBTACHE", type: "integer[]" },
  { name: "MACHINETACHENUMERO", type: "integer[][]" },
  { name: "MACHINETACHEDUREE", type: "integer[][]" },
];

// Each machine is a row; its portions, taken from NBTACHE,
// MACHINETACHENUMERO and MACHINETACHEDUREE, are laid end to end from time 0.
// A slot counted in NBTACHE whose task number and duration are not set yet
// is not drawn. A task found on two machines has its bars with a dashed
// outline as well. The time axis runs from 0 to DUREEMIN, or to the end of
// the longest row if one goes further, its hours labelled.
export function draw(snapshot) {
  const kind = "repartition";
  const v = read(snapshot, reads);
  if (!v.NBTACHE || !v.MACHINETACHENUMERO || !v.MACHINETACHEDUREE) {
    return emptyPicture(kind, "Les tableaux de la répartition ne sont pas encore là.");
  }
  const counts = v.NBTACHE.value;
  const numbers = v.MACHINETACHENUMERO.value;
  const durations = v.MACHINETACHEDUREE.value;
  const last = counts.length - 1;
  const machines = within(v.NBMACHINES?.value, 1, last);
  const tasks = within(v.NBTACHES?.value, 1, last);
  if (machines === undefined || tasks === undefined) {
    return emptyPicture(kind, "Le nombre de machines et de tâches n'est pas encore fixé.");
  }
  const bound = within(v.DUREEMIN?.value, 1, Infinity);
  if (bound === undefined) return emptyPicture(kind, "La durée minimale n'est pas encore calculée.");

  const rows = [];
  for (let m = 1; m <= machines; m++) {
    const portions = [];
    let time = 0;
    const count = within(counts[m], 0, last) ?? 0;
    for (let k = 1; k <= count; k++) {
      const task = within(numbers[m]?.[k], 1, tasks);
      const duration = within(durations[m]?.[k], 1, Infinity);
      if (task === undefined || duration === undefined) continue;
      portions.push({ task, start: time, end: time + duration });
      time += duration;
    }
    rows.push(portions);
  }
  const machinesOf = new Map();
  rows.forEach((portions, index) => {
    for (const { task } of portions) {
      const list = machinesOf.get(task) ?? [];
      if (!list.includes(index + 1)) list.push(index + 1);
      machinesOf.set(task, list);
    }
  });
  const cut = [...machinesOf].filter(([, list]) => list.length > 1);

  const left = 100;
  const right = width - 18;
  const top = 10;
  const rowHeight = 36;
  const barHeight = 26;
  const end = Math.max(bound, ...rows.map((portions) => portions.at(-1)?.end ?? 0));
  const x = (time) => left + ((right - left) * time) / end;
  const axis = top + rowHeight * machines + 4;

  const parts = [];
  rows.forEach((portions, index) => {
    const y = top + rowHeight * index;
    parts.push(text(8, y + barHeight / 2 + 5, `machine ${index + 1}`));
    parts.push(element("rect", { x: left, y, width: x(bound) - left, height: barHeight, class: "lane" }));
    for (const { task, start, end } of portions) {
      const isCut = machinesOf.get(task).length > 1;
      parts.push(
        group(
          {
            class: `portion task-${((task - 1) % 10) + 1}${isCut ? " cut" : ""}`,
            "data-machine": index + 1,
            "data-task": task,
            "data-start": start,
            "data-end": end,
          },
          element("rect", { x: x(start), y, width: x(end) - x(start), height: barHeight }),
          text((x(start) + x(end)) / 2, y + barHeight / 2 + 5, String(task), { "text-anchor": "middle" }),
        ),
      );
    }
  });
  parts.push(element("line", { x1: left, y1: axis, x2: right, y2: axis, class: "axis" }));
  const step = tickStep(end);
  for (let t = 0; t <= end; t += step) {
    parts.push(
      group(
        { class: "tick", "data-time": t },
        element("line", { x1: x(t), y1: axis, x2: x(t), y2: axis + 4, class: "axis" }),
        text(x(t), axis + 17, String(t), { "text-anchor": "middle", class: "small" }),
      ),
    );
  }
  parts.push(text(8, axis + 17, "heures", { class: "small muted" }));
  parts.push(
    group(
      { class: "bound", "data-time": bound },
      element("line", { x1: x(bound), y1: top - 6, x2: x(bound), y2: axis, class: "bound-line" }),
      text(x(bound), axis + 34, `DUREEMIN = ${bound}`, { "text-anchor": "end", class: "small" }),
    ),
  );

  const machineTexts = rows.map((portions, index) => {
    const name = index === 0 ? "Machine 1" : `machine ${index + 1}`;
    if (portions.length === 0) return `${name} : aucune tâche`;
    return `${name} : ${portions.map(({ task, start, end }) => `tâche ${task} de ${start} à ${end} h`).join(", ")}`;
  });
  let label = `Durée minimale : ${bound} h. ${machineTexts.join(" ; ")}.`;
  for (const [task, list] of cut) {
    label += ` La tâche ${task} est coupée : elle est sur les machines ${enumeration(list.map(String))}.`;
  }
  return { kind, height: axis + 42, label, body: parts.join("\n") + "\n" };
}
